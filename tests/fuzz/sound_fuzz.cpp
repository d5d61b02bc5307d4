// Fuzz target: the sound and song loaders (the mixer's decoders behind our
// stream and header checks) over arbitrary bytes, on SDL's dummy audio
// driver.
//
// The first byte picks a sound or a song; the rest is written to a file in a
// work folder of our own. What loads is played briefly and unloaded, so each
// input runs against the same state and every stream is closed again.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "media/sound.h"
#include "tests/fuzz/fuzz_work_dir.h"

namespace {

void init_once() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    fuzz::enter_work_dir("orv_sound_fuzz_", "in");
    sound_init();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    init_once();
    if (size < 1) return 0;
    fuzz::InWorkDir here;
    if (!here || !fuzz::write_work_file(data + 1, size - 1)) return 0;
    if (data[0] & 1) {
        if (int song = sound_song_load("in")) {
            sound_song_play(song, 0);
            sound_music_set_position(0.5);
            sound_song_unload(song);
        }
    } else if (int sound = sound_effect_load("in")) {
        sound_effect_play(sound, 0, -1);
        sound_effect_unload(sound);
    }
    return 0;
}
