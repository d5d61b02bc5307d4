// Makes the Star Catcher demo's sounds: short synthesized effects and a
// looping tune, written as 16-bit mono WAV files into the given folder.
//
//   starcatch_sounds FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each generator returns samples as doubles, nominally between -1 and 1, and write_wav converts
// them to integers on the way to disk. RATE links the two halves: generators use it to turn
// seconds into sample counts, and the header states it as the playback speed. main builds all the
// sounds before it writes the first one.
constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;

using Samples = std::vector<double>;

bool write_wav(const std::string &path, const Samples &s) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, f); };
    uint32_t bytes = (uint32_t)s.size() * 2;
    fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8 leading bytes, so the 44-byte header counts as 36: 1000
    // samples give 2000 data bytes and 2036 here.
    u32(36 + bytes);
    fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);          // PCM
    u16(1);          // mono
    u32(RATE);
    u32(RATE * 2);
    u16(2);
    u16(16);
    fwrite("data", 1, 4, f);
    u32(bytes);
    for (double v : s) {
        // Clamping keeps the scaled value within 16 bits, where a larger one would wrap into a
        // loud click. 1.5 becomes 1 and is stored as 32000.
        double c = v < -1 ? -1 : v > 1 ? 1 : v;
        u16((uint16_t)(int16_t)lround(c * 32000));
    }
    return fclose(f) == 0;
}

// A tone sliding from f0 to f1 Hz with a falling envelope.
Samples sweep(double seconds, double f0, double f1, double square) {
    Samples s;
    double phase = 0;
    int n = (int)(seconds * RATE);
    for (int i = 0; i < n; i++) {
        double t = (double)i / n;
        // Adding up the phase step by step keeps the wave continuous while the frequency changes.
        phase += 2 * PI * (f0 + (f1 - f0) * t) / RATE;
        double sine = sin(phase);
        // `square` mixes the two shapes: 0.3 gives 30% square wave and 70% sine.
        double wave = square > 0 ? (sine >= 0 ? 1 : -1) * square + sine * (1 - square) : sine;
        s.push_back(0.6 * wave * (1 - t) * (1 - t));
    }
    return s;
}

// Noise through a falling low-pass: a rumbling crash.
Samples crash(double seconds) {
    Samples s;
    // The fixed seed makes every run produce the same noise.
    uint32_t seed = 12345;
    double low = 0;
    int n = (int)(seconds * RATE);
    for (int i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        double noise = ((seed >> 9) & 0xFFFF) / 32768.0 - 1;
        double t = (double)i / n;
        // The filter moves `low` a fraction of the way to the noise, from 0.37 at the start down
        // to about 0.02, so the sound grows duller as it fades.
        low += (noise - low) * (0.35 * (1 - t) + 0.02);
        s.push_back(0.9 * low * (1 - t));
    }
    return s;
}

// A two-voice loop: a bass line and a melody, eight bars in A minor.
Samples tune() {
    const int melody[] = {69, 72, 76, 72, 74, 72, 71, 67, 69, 72, 76, 79, 77, 76, 74, 71,
                          72, 76, 81, 76, 79, 77, 76, 74, 72, 71, 69, 71, 72, 74, 76, 69};
    const int bass[] = {45, 45, 41, 41, 43, 43, 40, 40};
    double beat = 0.25;
    int steps = sizeof melody / sizeof melody[0];
    Samples s((size_t)(steps * beat * RATE), 0.0);
    for (int k = 0; k < steps; k++) {
        // Notes count semitones with 69 at 440 Hz, so 81 gives 880 Hz and 45 gives 110 Hz.
        double fm = 440 * pow(2, (melody[k] - 69) / 12.0);
        double fb = 440 * pow(2, (bass[k / 4] - 69) / 12.0);
        // Both values round down, so the last step ends at 170887 + 5512 = 176399, inside the
        // 176400 samples.
        int start = (int)(k * beat * RATE), len = (int)(beat * RATE);
        for (int i = 0; i < len; i++) {
            double t = (double)i / RATE, env = exp(-6 * t);
            double m = (sin(2 * PI * fm * t) >= 0 ? 1 : -1) * 0.18 * env;
            // A triangle wave without decay; with the melody's square wave the sum peaks at 0.48,
            // below the clamp.
            double b = (2 * fabs(2 * fmod(fb * t, 1.0) - 1) - 1) * 0.3;
            s[start + i] += m + b;
        }
    }
    return s;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: starcatch_sounds FOLDER\n");
        return 2;
    }
    std::string dir = argv[1];
    struct Out {
        const char *name;
        Samples samples;
    } outs[] = {
        {"catch.wav", sweep(0.18, 660, 1320, 0.3)},
        {"crash.wav", crash(0.6)},
        {"start.wav", sweep(0.4, 220, 880, 0.6)},
        {"over.wav", sweep(0.9, 440, 110, 0.5)},
        {"music.wav", tune()},
    };
    // The folder must already exist. The first failure stops the loop, and files written before it
    // remain.
    for (const Out &o : outs)
        if (!write_wav(dir + "/" + o.name, o.samples)) {
            perror(o.name);
            return 1;
        }
    return 0;
}
