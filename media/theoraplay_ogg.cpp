// The decoding thread's work: Ogg pages in, Theora frames and Vorbis
// packets out.
//
// The first Theora and the first Vorbis stream whose beginning pages come
// before any data page are decoded; every other stream is skipped. Once
// their three header packets each are read the decoder is initialised, and
// from then on both streams are decoded from the pages read so far before
// another page is read, which keeps the two queues close in time for
// interleaved files. A damaged packet is skipped; damaged headers, an
// unsupported picture or a stream with no usable header end decoding with
// the error flag set.
#include <cstdlib>
#include <cstring>

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include "media/theoraplay_internal.h"

namespace {

constexpr long READ_CHUNK = 4096;
constexpr uint32_t MAX_PICTURE_SIDE = 4096;   // larger pictures are refused
constexpr uint32_t MAX_FRAME_SIDE = MAX_PICTURE_SIDE + 256 + 16;   // picture, offset, alignment

struct OggDecode {
    THEORAPLAY_Decoder *d;
    ogg_sync_state sync;
    ogg_page page;

    bool theora = false, vorbis = false;   // a stream of that kind is in use
    ogg_stream_state tstream, vstream;
    int theora_headers = 0, vorbis_headers = 0;
    th_info tinfo;
    th_comment tcomment;
    th_setup_info *tsetup = nullptr;
    th_dec_ctx *tdec = nullptr;
    vorbis_info vinfo;
    vorbis_comment vcomment;
    vorbis_dsp_state vdsp;
    vorbis_block vblock;
    bool vorbis_ready = false;            // vdsp and vblock were initialised

    double fps = 0;
    ogg_int64_t next_frame = 0;           // frame number when a packet gives none
    uint64_t audio_frames = 0;            // sample frames decoded so far

    explicit OggDecode(THEORAPLAY_Decoder *decoder) : d(decoder) {
        ogg_sync_init(&sync);
        th_info_init(&tinfo);
        th_comment_init(&tcomment);
        vorbis_info_init(&vinfo);
        vorbis_comment_init(&vcomment);
    }
    ~OggDecode() {
        if (tdec) th_decode_free(tdec);
        th_setup_free(tsetup);
        th_comment_clear(&tcomment);
        th_info_clear(&tinfo);
        if (theora) ogg_stream_clear(&tstream);
        if (vorbis_ready) {
            vorbis_block_clear(&vblock);
            vorbis_dsp_clear(&vdsp);
        }
        vorbis_comment_clear(&vcomment);
        vorbis_info_clear(&vinfo);
        if (vorbis) ogg_stream_clear(&vstream);
        ogg_sync_clear(&sync);
    }
    OggDecode(const OggDecode &) = delete;
    OggDecode &operator=(const OggDecode &) = delete;
};

bool halting(const OggDecode &o) { return o.d->halting.load(std::memory_order_relaxed); }

// Feeds one more chunk of the file to the page reader; false at the end.
bool read_chunk(OggDecode &o) {
    char *buffer = ogg_sync_buffer(&o.sync, READ_CHUNK);
    if (!buffer) return false;
    long n = o.d->io->read(o.d->io, buffer, READ_CHUNK);
    if (n <= 0 || n > READ_CHUNK) return false;
    ogg_sync_wrote(&o.sync, n);
    return true;
}

// The next complete page into o.page; false at the end of the file.
bool next_page(OggDecode &o) {
    for (;;) {
        if (halting(o)) return false;
        int r = ogg_sync_pageout(&o.sync, &o.page);
        if (r == 1) return true;
        if (r == 0 && !read_chunk(o)) return false;
        // r < 0: bytes skipped to the next page boundary.
    }
}

// Takes a beginning page's stream when it is the first of its kind.
void claim_stream(OggDecode &o) {
    ogg_stream_state s;
    if (ogg_stream_init(&s, ogg_page_serialno(&o.page)) != 0) return;
    ogg_packet p;
    if (ogg_stream_pagein(&s, &o.page) == 0 && ogg_stream_packetout(&s, &p) == 1) {
        if (!o.theora && th_decode_headerin(&o.tinfo, &o.tcomment, &o.tsetup, &p) > 0) {
            o.tstream = s, o.theora = true, o.theora_headers = 1;
            return;
        }
        if (!o.vorbis && vorbis_synthesis_idheader(&p) == 1 &&
            vorbis_synthesis_headerin(&o.vinfo, &o.vcomment, &p) == 0) {
            o.vstream = s, o.vorbis = true, o.vorbis_headers = 1;
            return;
        }
    }
    ogg_stream_clear(&s);
}

void page_in(OggDecode &o) {
    int serial = ogg_page_serialno(&o.page);
    if (o.theora && serial == o.tstream.serialno) ogg_stream_pagein(&o.tstream, &o.page);
    if (o.vorbis && serial == o.vstream.serialno) ogg_stream_pagein(&o.vstream, &o.page);
}

// Reads the header packets waiting in the streams; false on a damaged one.
bool take_headers(OggDecode &o) {
    ogg_packet p;
    while (o.theora && o.theora_headers < 3 && ogg_stream_packetpeek(&o.tstream, &p) == 1) {
        if (th_decode_headerin(&o.tinfo, &o.tcomment, &o.tsetup, &p) <= 0) return false;
        ogg_stream_packetout(&o.tstream, &p);
        o.theora_headers++;
    }
    while (o.vorbis && o.vorbis_headers < 3 && ogg_stream_packetpeek(&o.vstream, &p) == 1) {
        if (vorbis_synthesis_headerin(&o.vinfo, &o.vcomment, &p) != 0) return false;
        ogg_stream_packetout(&o.vstream, &p);
        o.vorbis_headers++;
    }
    return true;
}

bool headers_complete(const OggDecode &o) {
    return (o.theora || o.vorbis) && (!o.theora || o.theora_headers == 3) && (!o.vorbis || o.vorbis_headers == 3);
}

bool picture_supported(const th_info &i) {
    return i.pic_width > 0 && i.pic_height > 0 && i.pic_width <= MAX_PICTURE_SIDE &&
           i.pic_height <= MAX_PICTURE_SIDE && i.frame_width <= MAX_FRAME_SIDE && i.frame_height <= MAX_FRAME_SIDE &&
           i.pic_x + i.pic_width <= i.frame_width &&
           i.pic_y + i.pic_height <= i.frame_height &&
           (i.pixel_fmt == TH_PF_420 || i.pixel_fmt == TH_PF_422 || i.pixel_fmt == TH_PF_444);
}

// Reads pages until every stream in use has its headers, then sets up
// the codecs; false when the file ends first or a header is bad.
bool read_headers(OggDecode &o) {
    while (!headers_complete(o)) {
        if (!next_page(o)) return false;
        if (ogg_page_bos(&o.page)) {
            claim_stream(o);
            continue;
        }
        page_in(o);
        if (!take_headers(o)) return false;
    }
    if (o.theora) {
        if (!picture_supported(o.tinfo) || !(o.tdec = th_decode_alloc(&o.tinfo, o.tsetup))) return false;
        if (o.tinfo.fps_numerator && o.tinfo.fps_denominator)
            o.fps = (double)o.tinfo.fps_numerator / o.tinfo.fps_denominator;
    }
    if (o.vorbis) {
        if (o.vinfo.channels < 1 || o.vinfo.rate < 1 || vorbis_synthesis_init(&o.vdsp, &o.vinfo) != 0)
            return false;
        vorbis_block_init(&o.vdsp, &o.vblock);
        o.vorbis_ready = true;
    }
    o.d->has_video = o.theora;
    o.d->has_audio = o.vorbis;
    o.d->initialized = true;
    return true;
}

// Copies a w x h window of a plane, starting at (x, y), into dst; (x, y)
// are in the plane's own coordinates and step (1 or 2) subsamples it.
void copy_plane(uint8_t *dst, const th_img_plane &plane, int x, int y, int w, int h, int step_x, int step_y) {
    for (int row = 0; row < h; row++) {
        int sy = y + row * step_y;
        if (sy >= plane.height) sy = plane.height - 1;
        const uint8_t *src = plane.data + (ptrdiff_t)sy * plane.stride;
        if (step_x == 1) {
            memcpy(dst + (size_t)row * w, src + x, (size_t)w);
            continue;
        }
        for (int col = 0; col < w; col++) {
            int sx = x + col * step_x;
            dst[(size_t)row * w + col] = src[sx < plane.width ? sx : plane.width - 1];
        }
    }
}

// The decoded picture as an I420 frame; none when out of memory.
THEORAPLAY_VideoFrame *make_frame(OggDecode &o, th_ycbcr_buffer buffer, ogg_int64_t number) {
    const th_info &i = o.tinfo;
    const int w = (int)i.pic_width, h = (int)i.pic_height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    auto *f = new (std::nothrow) THEORAPLAY_VideoFrame{};
    if (!f) return nullptr;
    f->pixels = (uint8_t *)malloc((size_t)w * h + 2 * (size_t)cw * ch);
    if (!f->pixels) return delete f, nullptr;
    f->width = (uint32_t)w, f->height = (uint32_t)h;
    f->format = THEORAPLAY_VIDFMT_IYUV;
    f->fps = o.fps;
    if (i.fps_numerator && i.fps_denominator)
        f->playms = (uint32_t)((uint64_t)number * 1000u * i.fps_denominator / i.fps_numerator);
    copy_plane(f->pixels, buffer[0], (int)i.pic_x, (int)i.pic_y, w, h, 1, 1);
    // Chroma planes: full width (4:4:4) is sampled every other column,
    // full height (4:2:2, 4:4:4) every other row.
    const int step_x = buffer[1].width == buffer[0].width ? 2 : 1;
    const int step_y = buffer[1].height == buffer[0].height ? 2 : 1;
    const int cx = (int)i.pic_x / 2 * step_x, cy = (int)i.pic_y / 2 * step_y;
    uint8_t *u = f->pixels + (size_t)w * h;
    copy_plane(u, buffer[1], cx, cy, cw, ch, step_x, step_y);
    copy_plane(u + (size_t)cw * ch, buffer[2], cx, cy, cw, ch, step_x, step_y);
    return f;
}

// Decodes one Theora packet; 1 when a packet was used, 0 when none is
// waiting, -1 when stopping or out of memory.
int decode_video(OggDecode &o) {
    ogg_packet p;
    int r = ogg_stream_packetout(&o.tstream, &p);
    if (r <= 0) return r < 0 ? 1 : 0;   // < 0: a gap in the data; go on
    ogg_int64_t granule = -1;
    r = th_decode_packetin(o.tdec, &p, &granule);
    if (r != 0 && r != TH_DUPFRAME) return 1;   // damaged packet: skipped
    ogg_int64_t number = granule >= 0 ? th_granule_frame(o.tdec, granule) : o.next_frame;
    if (number < o.next_frame) number = o.next_frame;   // keep presentation order
    o.next_frame = number + 1;
    th_ycbcr_buffer buffer;
    if (th_decode_ycbcr_out(o.tdec, buffer) != 0) return 1;
    THEORAPLAY_VideoFrame *f = make_frame(o, buffer, number);
    if (!f) return -1;
    return theoraplay_push_video(o.d, f) ? 1 : -1;
}

// Hands out decoded sound, or decodes one Vorbis packet; as decode_video.
int decode_audio(OggDecode &o) {
    float **pcm = nullptr;
    int frames = vorbis_synthesis_pcmout(&o.vdsp, &pcm);
    if (frames > 0) {
        const int channels = o.vinfo.channels;
        auto *a = new (std::nothrow) THEORAPLAY_AudioPacket{};
        float *samples = (float *)malloc((size_t)frames * channels * sizeof(float));
        if (!a || !samples) return delete a, free(samples), -1;
        for (int s = 0; s < frames; s++)
            for (int c = 0; c < channels; c++) samples[(size_t)s * channels + c] = pcm[c][s];
        vorbis_synthesis_read(&o.vdsp, frames);
        a->playms = (uint32_t)(o.audio_frames * 1000 / (uint64_t)o.vinfo.rate);
        a->channels = channels, a->freq = (int)o.vinfo.rate, a->frames = frames, a->samples = samples;
        o.audio_frames += (uint64_t)frames;
        return theoraplay_push_audio(o.d, a) ? 1 : -1;
    }
    ogg_packet p;
    int r = ogg_stream_packetout(&o.vstream, &p);
    if (r <= 0) return r < 0 ? 1 : 0;
    if (vorbis_synthesis(&o.vblock, &p) == 0) vorbis_synthesis_blockin(&o.vdsp, &o.vblock);
    return 1;
}

// Decodes until the file ends; false when stopped or out of memory.
bool decode_streams(OggDecode &o) {
    for (;;) {
        if (halting(o)) return false;
        int audio = o.vorbis ? decode_audio(o) : 0;
        int video = o.theora ? decode_video(o) : 0;
        if (audio < 0 || video < 0) return false;
        if (audio || video) continue;
        if (!next_page(o)) return !halting(o);
        page_in(o);
    }
}

} // namespace

void theoraplay_decode(THEORAPLAY_Decoder *d) {
    OggDecode o(d);
    if (!read_headers(o)) {
        if (!halting(o)) d->error = true;
        return;
    }
    if (!decode_streams(o) && !halting(o)) d->error = true;
}
