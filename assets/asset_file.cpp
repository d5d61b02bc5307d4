// Shared pieces of the asset loaders and savers (see asset_file.h).
#include "assets/asset_file.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/bgload.h"
#include "files/file.h"
#include "graphics/bitmap.h"
#include "graphics/grlib.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"

// Matches and writes signatures, moves pixel rows and palettes between files and graphs, words
// load errors and registers finished graphs. Helpers that take a FileHandle work at its current
// position and advance it, so the order of calls has to follow the layout of the file.
// gr_asset_min_row_bytes states as a byte count what gr_asset_read_rows accepts, so a change to
// one must be carried into the other. The state shared beyond the arguments is the system pixel
// format and the system library.
static const uint8_t SIGNATURE_TAIL[4] = {0x1a, 0x0d, 0x0a, 0x00};

int gr_asset_match(const uint8_t sig[ASSET_SIGNATURE_SIZE], const AssetSignature *table) {
    if (memcmp(sig + 3, SIGNATURE_TAIL, sizeof SIGNATURE_TAIL) != 0) return 0;
    for (; table->letters; table++)
        if (memcmp(sig, table->letters, 3) == 0) return table->depth;
    return 0;
}

int gr_asset_write_signature(FileHandle *f, const char *letters) {
    // The letters fill bytes 0 to 2 and the tail bytes 3 to 6, so byte 7 keeps the 0 set here.
    uint8_t sig[ASSET_SIGNATURE_SIZE] = {0};
    memcpy(sig, letters, 3);
    memcpy(sig + 3, SIGNATURE_TAIL, sizeof SIGNATURE_TAIL);
    return file_write(f, sig, sizeof sig) == (int)sizeof sig;
}

int64_t gr_asset_remaining(FileHandle *f) {
    // A position past the end makes this negative, which the return turns into 0.
    const int64_t left = (int64_t)file_size(f) - file_pos(f);
    return left > 0 ? left : 0;
}

void gr_asset_error(const char *what, const char *path, const char *why) {
    char tried[FILE_PATH_MAX];
    file_explain(path, tried, sizeof tried, nullptr);
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s '%s': %s (tried %s)\n", what, path ? path : "", why, tried);
}

void gr_asset_open_error(const char *what, const char *path) {
    const char *why = "no file name";
    char tried[FILE_PATH_MAX] = "";
    // Without a usable path there is nothing to explain, so the initial values of why and tried
    // are what gets logged.
    if (path && *path) file_explain(path, tried, sizeof tried, &why);
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s '%s': %s (tried %s)\n", what, path ? path : "", why, tried);
}

const char *gr_asset_truncated(char (&why)[ASSET_WHY_SIZE], const char *part, FileHandle *f, int64_t start,
                               int64_t needed) {
    const int64_t size = file_size(f);
    // For 768 bytes needed at offset 8 of a 100-byte file the text says the file has 92; a start
    // past the end is reported as 0 rather than as a negative count.
    if (needed > 0)
        snprintf(why, sizeof why, "truncated %s: needs %lld bytes at offset %lld, the file has %lld", part,
                 (long long)needed, (long long)start, (long long)std::max<int64_t>(size - start, 0));
    else
        snprintf(why, sizeof why, "truncated %s from offset %lld: the file ends at offset %lld", part,
                 (long long)start, (long long)size);
    return why;
}

void gr_asset_set_name(Graph *g, const char field[ASSET_NAME_SIZE]) {
    memset(g->name, 0, sizeof g->name);
    memcpy(g->name, field, ASSET_NAME_SIZE);
    // A field may use all 32 bytes without a terminator; its last character is then given up for
    // one.
    g->name[ASSET_NAME_SIZE - 1] = 0;
}

void gr_asset_name_field(const Graph *g, char field[ASSET_NAME_SIZE]) {
    memset(field, 0, ASSET_NAME_SIZE);
    memcpy(field, g->name, strnlen(g->name, ASSET_NAME_SIZE));
}

// The pitch is in bytes, so the offset is added before any cast to a pixel type, and the size_t
// product keeps large graphs from overflowing 32 bits.
static uint8_t *row_of(const Graph *g, uint32_t y) { return (uint8_t *)g->data + (size_t)y * g->pitch; }

// Pixel word size of a depth as rows are transferred (1 and 8 bits: bytes).
static int word_size(int depth) { return depth >= 16 ? depth / 8 : 1; }

bool gr_asset_read_rows(FileHandle *f, Graph *g, bool whole_small_rows) {
    const int depth = g->format->depth;
    const int word = word_size(depth);
    const bool whole = whole_small_rows && depth <= 8;
    for (uint32_t y = 0; y < g->height; y++) {
        uint8_t *row = row_of(g, y);
        const int got = file_read(f, row, g->row_bytes);
        // Rounds down to whole pixels: 7 bytes read at 32 bits keep one pixel, and the clearing
        // starts at byte 4, over the torn second one.
        const int words = got / word;
        if (whole ? got < g->row_bytes : words == 0) return false;
        memset(row + (size_t)words * word, 0, (size_t)(g->row_bytes - words * word));
    }
    return true;
}

bool gr_asset_write_rows(FileHandle *f, const Graph *g) {
    for (uint32_t y = 0; y < g->height; y++)
        if (file_write(f, row_of(g, y), g->row_bytes) <= 0) return false;
    return true;
}

int64_t gr_asset_min_row_bytes(int64_t width, int64_t height, int depth) {
    if (width <= 0 || height <= 0) return 0;
    // Sizes come from files: saturate far above any graph that can exist.
    constexpr int64_t beyond_any_file = (int64_t)1 << 50;
    // Bounding both sides first keeps the products below small enough for 64 bits.
    if (width > ASSET_GRAPH_SIDE_MAX || height > ASSET_GRAPH_SIDE_MAX) return beyond_any_file;
    // Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
    const int64_t row_bytes = (width * depth + 7) / 8;
    if (row_bytes > beyond_any_file / height) return beyond_any_file;
    // A 10 x 3 graph at 16 bits has rows of 20 bytes, so it needs at least 2 * 20 + 2 = 42.
    return (height - 1) * row_bytes + std::min<int64_t>(row_bytes, word_size(depth));
}

const uint8_t *gr_asset_palette_rgb(const Graph *g) {
    if (g && g->format->palette) return g->format->palette->rgb;
    return gr_system_rgb();
}

int gr_asset_write_palette(FileHandle *f, const uint8_t rgb[ASSET_PALETTE_SIZE]) {
    uint8_t section[ASSET_PALETTE_SIZE + ASSET_GAMMA_SIZE] = {0};
    // The shift brings 0..255 down to 0..63; the 576 bytes after the colours stay zero and form
    // the gamma block.
    for (int i = 0; i < ASSET_PALETTE_SIZE; i++) section[i] = rgb[i] >> 2;
    return file_write(f, section, sizeof section) == (int)sizeof section;
}

void gr_asset_offer_system_palette(const Palette *p) {
    if (!p) return;
    // Held from the test to the assignment, so two loading threads cannot both find the palette
    // missing and both install one.
    RegistryLock lock;
    if (!sys_pixel_format) gr_formats_init();
    if (!sys_pixel_format || sys_pixel_format->palette) return;
    sys_pixel_format->palette = pal_new(p);
    palette_changed = 1;
}

void gr_asset_attach_palette(Graph *g, Palette *p) {
    // Without this test the graph's use of p would be released before the new one is taken on the
    // same palette.
    if (g->format->palette == p) return;
    pal_destroy(g->format->palette);
    g->format->palette = pal_use(p);
}

int gr_asset_register(Graph *g) {
    g->code = bitmap_next_code();
    if (g->code < 0) {
        // The negative code is replaced before the graph is handed to bitmap_destroy.
        g->code = 0;
        bitmap_destroy(g);
        return 0;
    }
    if (grlib_add_map(0, g) < 0) {
        bitmap_destroy(g);
        return 0;
    }
    return g->code;
}

// The caller owns the returned buffer and releases it with free; *size is written only on success.
uint8_t *gr_asset_read_whole(const char *path, int *size) {
    FileHandle *f = file_open(path, "rb");
    if (!f) {
        gr_asset_open_error("Could not open", path);
        return nullptr;
    }
    const int want = file_size(f);
    if (want == 0) {
        file_close(f);
        gr_asset_error("Could not load", path, "empty file");
        return nullptr;
    }
    // A negative size still gets a one-byte buffer, so that it runs on to the common read error
    // below.
    uint8_t *data = (uint8_t *)malloc(want > 0 ? (size_t)want : 1);
    if (!data) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not allocate memory for '%s'\n", path);
        file_close(f);
        return nullptr;
    }
    const int got = want > 0 ? file_read(f, data, want) : 0;
    file_close(f);
    // The second test catches a negative size: got is then 0, which is not less than want.
    if (got < want || want <= 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Error reading data from '%s'\n", path);
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "expected to read %d bytes and got %d\n", want, got);
        free(data);
        return nullptr;
    }
    *size = want;
    return data;
}

// Allows 64 KiB of image per file byte plus 1 MiB, so a 100-byte file may claim 7602176 bytes.
int64_t gr_asset_plausible_bytes(int64_t bytes) { return bytes * 65536 + (1 << 20); }
