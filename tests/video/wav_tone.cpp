// wav_tone: checks the sound OpenAL's wave writer recorded.
//
//   wav_tone FILE.wav tone|silence
//
// Reads the first channel of a 16-bit PCM or 32-bit float WAV (plain or
// extensible) and prints its RMS level, the share of its energy at 440 Hz
// and the share of its 50 ms windows that sound (RMS > 0.05). "tone": at
// least half the energy is the 440 Hz tone and three quarters of the
// windows sound (so the sound did not stop early); "silence": RMS below
// 1e-4. Exit status 0 when
// the expectation holds, 1 when not, 2 when the file cannot be read.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

uint32_t u32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t u16(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    bool is_float = false;
    std::vector<double> first;   // samples of channel 0, -1 .. 1
};

bool read_wav(const char *path, Wav &w) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || memcmp(b.data(), "RIFF", 4) || memcmp(b.data() + 8, "WAVE", 4)) return false;
    const uint8_t *data = nullptr;
    size_t data_size = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint8_t *chunk = b.data() + at;
        size_t size = u32(chunk + 4);
        if (size > b.size() - at - 8) size = b.size() - at - 8;
        if (!memcmp(chunk, "fmt ", 4) && size >= 16) {
            uint16_t tag = u16(chunk + 8);
            w.channels = u16(chunk + 10), w.rate = (int)u32(chunk + 12), w.bits = u16(chunk + 22);
            if (tag == 0xfffe && size >= 26) tag = u16(chunk + 32);   // extensible: the sub-format
            w.is_float = tag == 3;
        } else if (!memcmp(chunk, "data", 4)) {
            data = chunk + 8, data_size = size;
        }
        at += 8 + size + (size & 1);
    }
    if (!data || w.channels < 1 || w.rate < 1 || !(w.bits == 16 || (w.bits == 32 && w.is_float))) return false;
    const size_t frame = (size_t)w.channels * w.bits / 8;
    for (size_t i = 0; i + frame <= data_size; i += frame) {
        if (w.bits == 16) {
            w.first.push_back((int16_t)u16(data + i) / 32768.0);
        } else {
            float f;
            memcpy(&f, data + i, 4);
            w.first.push_back(f);
        }
    }
    return true;
}

// Share of the signal's energy at `hz` (Goertzel over the whole signal).
double tone_share(const std::vector<double> &x, int rate, double hz) {
    const double k = 2 * cos(2 * M_PI * hz / rate);
    double s1 = 0, s2 = 0, energy = 0;
    for (double v : x) {
        double s = v + k * s1 - s2;
        s2 = s1, s1 = s;
        energy += v * v;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return energy > 0 ? 2 * power / ((double)x.size() * energy) : 0;
}

// Share of the 50 ms windows whose RMS level is above `level`.
double sounding_share(const std::vector<double> &x, int rate, double level) {
    const size_t window = (size_t)rate / 20;
    size_t windows = 0, sounding = 0;
    for (size_t at = 0; at + window <= x.size(); at += window, windows++) {
        double sum = 0;
        for (size_t i = at; i < at + window; i++) sum += x[i] * x[i];
        sounding += sqrt(sum / (double)window) > level;
    }
    return windows ? (double)sounding / (double)windows : 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3 || (strcmp(argv[2], "tone") && strcmp(argv[2], "silence"))) {
        fprintf(stderr, "Usage: wav_tone FILE.wav tone|silence\n");
        return 2;
    }
    Wav w;
    if (!read_wav(argv[1], w) || w.first.empty()) {
        fprintf(stderr, "wav_tone: %s: no readable sound\n", argv[1]);
        return 2;
    }
    double sum = 0;
    for (double v : w.first) sum += v * v;
    const double rms = sqrt(sum / (double)w.first.size());
    const double share = tone_share(w.first, w.rate, 440.0);
    const double sounding = sounding_share(w.first, w.rate, 0.05);
    printf("%s: %d Hz, %d channels, %.2f s, rms %.5f, 440 Hz share %.3f, sounding %.2f\n", argv[1], w.rate,
           w.channels, (double)w.first.size() / w.rate, rms, share, sounding);
    const bool ok = !strcmp(argv[2], "tone") ? share > 0.5 && sounding > 0.75 : rms < 1e-4;
    return ok ? 0 : 1;
}
