// JPEG images (see jpeg.h). The file is read whole and decoded from memory.
// The library's fatal errors long-jump back to decode(), whose frame holds
// only plain data; they never end the process.
#include "assets/jpeg.h"

#include <SDL.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "assets/asset_file.h"
#include "graphics/bitmap.h"

namespace {

// Decodes a JPEG with libjpeg into a 32-bit graph and can register the result. gr_read_jpg owns
// the file bytes, the decompressor and the error record, while decode() makes the decoding calls
// and hands the graph back through JpegRead. A fatal library error passes through error_exit to
// the setjmp in decode() and comes out as a plain false, so cleanup happens in one place.
struct JpegError {
    // Must stay the first member: error_exit casts the library's jpeg_error_mgr pointer back to
    // JpegError.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

void error_exit(j_common_ptr cinfo) { longjmp(((JpegError *)cinfo->err)->jump, 1); }
void output_message(j_common_ptr) {}

struct JpegRead {
    const char *path;
    const uint8_t *data;
    int size;
    // Kept outside decode()'s own locals so that gr_read_jpg can still destroy a half-filled graph
    // after a jump.
    Graph *graph;
};

bool decode(JpegRead *r, jpeg_decompress_struct *cinfo) {
    JpegError *err = (JpegError *)cinfo->err;
    if (setjmp(err->jump)) {   // the decoder's own reason ("Not a JPEG file ...")
        char why[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)((j_common_ptr)cinfo, why);
        gr_asset_error("Could not load JPEG", r->path, why);
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, (unsigned char *)r->data, (unsigned long)r->size);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
    // Set after the header is read, which fills in defaults, and before decompression starts. On a
    // little-endian machine the bytes B, G, R, A read as one ARGB word.
    cinfo->out_color_space = JCS_EXT_BGRA;
    // Widened before multiplying: 65500 x 65500 x 4 is about 17 billion and would overflow 32
    // bits.
    const int64_t bytes = (int64_t)cinfo->image_width * cinfo->image_height * 4;
    if (bytes > gr_asset_plausible_bytes(r->size)) {
        gr_asset_error("Could not load JPEG", r->path, "image size larger than the file can hold");
        return false;
    }
    jpeg_start_decompress(cinfo);
    r->graph = bitmap_new(0, (int)cinfo->output_width, (int)cinfo->output_height, 32);
    if (!r->graph) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not create bitmap for reading '%s'\n", r->path);
        return false;
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = (uint8_t *)r->graph->data + (size_t)cinfo->output_scanline * r->graph->pitch;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

Graph *gr_read_jpg(const char *path) {
    JpegRead r = {path, nullptr, 0, nullptr};
    uint8_t *data = gr_asset_read_whole(path, &r.size);
    if (!data) return nullptr;
    r.data = data;
    // Zeroed so that the destroy call below finds null pointers for whatever was never set up.
    jpeg_decompress_struct cinfo{};
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = error_exit;
    err.mgr.output_message = output_message;
    const bool ok = decode(&r, &cinfo);
    jpeg_destroy_decompress(&cinfo);
    free(data);
    if (!ok) {
        bitmap_destroy(r.graph);
        return nullptr;
    }
    r.graph->texture_stale = 1;
    return r.graph;
}

int gr_load_jpg(const char *path) {
    Graph *g = gr_read_jpg(path);
    return g ? gr_asset_register(g) : 0;
}
