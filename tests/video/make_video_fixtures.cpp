// make_video_fixtures: writes the Ogg Theora / Vorbis files the video tests
// play, so no video file is kept in the repository.
//
//   make_video_fixtures DIR           the test clips below, into DIR
//   make_video_fixtures --bench FILE  a 640x360 25 fps 10 s clip with stereo sound
//
// Test clips (64x48, 25 fps, 50 frames = 2 s, mono 44100 Hz 440 Hz tone):
//   clip.ogv        video and sound; frame i is one solid colour:
//                   Y = 16 + 4 i, U = 100, V = 160 (so colours differ per
//                   frame and red dominates blue only with U and V in order)
//   clip_gz.ogv     clip.ogv gzip-compressed
//   video_only.ogv  the same pictures, no sound stream
//   audio_only.ogv  the same sound, no video stream
//   truncated.ogv   clip.ogv cut half-way through the data after its headers
//   headers_cut.ogv clip.ogv cut inside its header pages
//   garbage.ogv     clip.ogv's header pages followed by bytes that are no Ogg data
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>
#include <zlib.h>

namespace {

struct ClipShape {
    int width = 64, height = 48;
    int frames = 50;
    int fps = 25;
    int channels = 1;
    bool video = true, audio = true;
    bool pattern = false;   // a moving gradient instead of solid colours
};

struct Picture {
    int w, h, cw, ch;
    std::vector<uint8_t> y, u, v;
    Picture(int width, int height) : w(width), h(height), cw(width / 2), ch(height / 2) {
        y.resize((size_t)w * h);
        u.resize((size_t)cw * ch);
        v.resize((size_t)cw * ch);
    }
};

void paint(Picture &p, const ClipShape &shape, int frame) {
    if (!shape.pattern) {
        memset(p.y.data(), 16 + 4 * frame, p.y.size());
        memset(p.u.data(), 100, p.u.size());
        memset(p.v.data(), 160, p.v.size());
        return;
    }
    for (int row = 0; row < p.h; row++)
        for (int col = 0; col < p.w; col++)
            p.y[(size_t)row * p.w + col] = (uint8_t)((col + row * 2 + frame * 6) ^ (row * col >> 7));
    for (int row = 0; row < p.ch; row++)
        for (int col = 0; col < p.cw; col++) {
            p.u[(size_t)row * p.cw + col] = (uint8_t)(col + frame * 3);
            p.v[(size_t)row * p.cw + col] = (uint8_t)(row * 2 - frame * 2);
        }
}

// Collects pages in the order they are written.
struct OggOut {
    std::vector<uint8_t> bytes;
    void page(const ogg_page &pg) {
        bytes.insert(bytes.end(), pg.header, pg.header + pg.header_len);
        bytes.insert(bytes.end(), pg.body, pg.body + pg.body_len);
    }
    void pages(ogg_stream_state *s, bool flush) {
        ogg_page pg;
        while (flush ? ogg_stream_flush(s, &pg) : ogg_stream_pageout(s, &pg)) page(pg);
    }
};

struct VideoEncoder {
    th_enc_ctx *enc = nullptr;
    ogg_stream_state stream;
    explicit VideoEncoder(const ClipShape &shape) {
        th_info info;
        th_info_init(&info);
        info.frame_width = (uint32_t)(shape.width + 15) & ~15u;
        info.frame_height = (uint32_t)(shape.height + 15) & ~15u;
        info.pic_width = (uint32_t)shape.width;
        info.pic_height = (uint32_t)shape.height;
        info.fps_numerator = (uint32_t)shape.fps;
        info.fps_denominator = 1;
        info.aspect_numerator = info.aspect_denominator = 1;
        info.pixel_fmt = TH_PF_420;
        info.quality = 48;
        enc = th_encode_alloc(&info);
        th_info_clear(&info);
        ogg_stream_init(&stream, 1);
    }
    ~VideoEncoder() {
        th_encode_free(enc);
        ogg_stream_clear(&stream);
    }
    // The first header packet alone (its own page), or all the others.
    void headers(OggOut &out, bool first_only) {
        th_comment tc;
        th_comment_init(&tc);
        ogg_packet op;
        while (th_encode_flushheader(enc, &tc, &op) > 0) {
            ogg_stream_packetin(&stream, &op);
            if (first_only) break;
        }
        th_comment_clear(&tc);
        out.pages(&stream, true);
    }
    void frame(Picture &p, int frame_width, int frame_height, bool last) {
        // The encoder reads whole 16-aligned frames: pad the picture.
        std::vector<uint8_t> y((size_t)frame_width * frame_height), u(y.size() / 4), v(y.size() / 4);
        for (int row = 0; row < p.h; row++) memcpy(&y[(size_t)row * frame_width], &p.y[(size_t)row * p.w], (size_t)p.w);
        for (int row = 0; row < p.ch; row++) {
            memcpy(&u[(size_t)row * frame_width / 2], &p.u[(size_t)row * p.cw], (size_t)p.cw);
            memcpy(&v[(size_t)row * frame_width / 2], &p.v[(size_t)row * p.cw], (size_t)p.cw);
        }
        th_ycbcr_buffer buf = {{frame_width, frame_height, frame_width, y.data()},
                               {frame_width / 2, frame_height / 2, frame_width / 2, u.data()},
                               {frame_width / 2, frame_height / 2, frame_width / 2, v.data()}};
        th_encode_ycbcr_in(enc, buf);
        ogg_packet op;
        while (th_encode_packetout(enc, last, &op) > 0) ogg_stream_packetin(&stream, &op);
    }
};

struct AudioEncoder {
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state stream;
    int channels;
    long written = 0;
    static constexpr int RATE = 44100;
    explicit AudioEncoder(int ch) : channels(ch) {
        vorbis_info_init(&vi);
        vorbis_encode_init_vbr(&vi, channels, RATE, 0.4f);
        vorbis_comment_init(&vc);
        vorbis_analysis_init(&vd, &vi);
        vorbis_block_init(&vd, &vb);
        ogg_stream_init(&stream, 2);
    }
    ~AudioEncoder() {
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
        ogg_stream_clear(&stream);
    }
    ogg_packet h[3];   // header packets, made once (they live in vd)
    void headers(OggOut &out, bool first_only) {
        if (first_only) vorbis_analysis_headerout(&vd, &vc, &h[0], &h[1], &h[2]);
        if (first_only) ogg_stream_packetin(&stream, &h[0]);
        else ogg_stream_packetin(&stream, &h[1]), ogg_stream_packetin(&stream, &h[2]);
        out.pages(&stream, true);
    }
    void drain() {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) ogg_stream_packetin(&stream, &op);
        }
    }
    // The tone up to sample frame `until`.
    void tone_until(long until) {
        long n = until - written;
        if (n <= 0) return;
        float **buf = vorbis_analysis_buffer(&vd, (int)n);
        for (long i = 0; i < n; i++) {
            float s = 0.5f * (float)std::sin(2 * M_PI * 440.0 * (double)(written + i) / RATE);
            for (int c = 0; c < channels; c++) buf[c][i] = s;
        }
        vorbis_analysis_wrote(&vd, (int)n);
        written = until;
        drain();
    }
    void finish() {
        vorbis_analysis_wrote(&vd, 0);
        drain();
    }
};

// The whole clip; header_end receives the byte count of its header pages.
std::vector<uint8_t> encode(const ClipShape &shape, size_t *header_end = nullptr) {
    OggOut out;
    VideoEncoder *video = shape.video ? new VideoEncoder(shape) : nullptr;
    AudioEncoder *audio = shape.audio ? new AudioEncoder(shape.channels) : nullptr;
    if (video) video->headers(out, true);
    if (audio) audio->headers(out, true);
    if (video) video->headers(out, false);
    if (audio) audio->headers(out, false);
    if (header_end) *header_end = out.bytes.size();
    Picture picture(shape.width, shape.height);
    const int fw = (shape.width + 15) & ~15, fh = (shape.height + 15) & ~15;
    for (int i = 0; i < shape.frames; i++) {
        const bool last = i + 1 == shape.frames;
        if (audio) {
            audio->tone_until((long)(i + 1) * AudioEncoder::RATE / shape.fps);
            if (last) audio->finish();
            out.pages(&audio->stream, true);   // a page per frame: interleaved by time
        }
        if (video) {
            paint(picture, shape, i);
            video->frame(picture, fw, fh, last);
            out.pages(&video->stream, true);
        }
    }
    delete video;
    delete audio;
    return out.bytes;
}

bool write_file(const std::string &path, const uint8_t *data, size_t size) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return perror(path.c_str()), false;
    bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

bool write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    return write_file(path, bytes.data(), bytes.size());
}

bool write_gzip(const std::string &path, const std::vector<uint8_t> &bytes) {
    gzFile gz = gzopen(path.c_str(), "wb9");
    if (!gz) return false;
    bool ok = gzwrite(gz, bytes.data(), (unsigned)bytes.size()) == (int)bytes.size();
    return gzclose(gz) == Z_OK && ok;
}

bool write_test_clips(const std::string &dir) {
    ClipShape shape;
    size_t header_end = 0;
    std::vector<uint8_t> clip = encode(shape, &header_end);
    ClipShape video_only = shape, audio_only = shape;
    video_only.audio = false;
    audio_only.video = false;
    std::vector<uint8_t> garbage(clip.begin(), clip.begin() + (long)header_end);
    uint32_t state = 12345;
    for (int i = 0; i < 20000; i++) {
        state = state * 1103515245u + 12345u;
        garbage.push_back((uint8_t)(state >> 16) & 0xfe);   // even bytes: never an 'O' (0x4f), so never "OggS"
    }
    return write_file(dir + "/clip.ogv", clip) && write_gzip(dir + "/clip_gz.ogv", clip) &&
           write_file(dir + "/video_only.ogv", encode(video_only)) &&
           write_file(dir + "/audio_only.ogv", encode(audio_only)) &&
           write_file(dir + "/truncated.ogv", clip.data(), header_end + (clip.size() - header_end) / 2) &&
           write_file(dir + "/headers_cut.ogv", clip.data(), header_end / 2) &&
           write_file(dir + "/garbage.ogv", garbage);
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && strcmp(argv[1], "--bench") == 0) {
        ClipShape shape;
        shape.width = 640, shape.height = 360, shape.frames = 250, shape.channels = 2, shape.pattern = true;
        return write_file(argv[2], encode(shape)) ? 0 : 1;
    }
    if (argc != 2) {
        fprintf(stderr, "Usage: make_video_fixtures DIR | --bench FILE\n");
        return 2;
    }
    return write_test_clips(argv[1]) ? 0 : 1;
}
