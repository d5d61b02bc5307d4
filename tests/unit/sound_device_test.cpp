// The audio device: rate steps, output channels, mixing channels written
// back, opening on demand, closed-device answers and a device that cannot
// open; the handle tables' numbering; the module's function table.
#include <set>

#include "media/sound_handles.h"
#include "modules/mod_sound/mod_sound.h"
#include "modules/modules.h"
#include "sound_test_support.h"

using namespace soundtest;

namespace {

// Calls the sound module as a program would, then asks SDL_mixer what the device really got. The
// device tests set the fixture's rate, mode and channel variables before an init, because an open
// device does not read them again, and close it between cases. The last two tests use no device:
// one fills, frees and refills a handle table, the other compares the exported functions with a
// full list.
class SoundDevice : public SoundTest {};

TEST_F(SoundDevice, OpensAtTheRateStepWithTheChunkSizeOfThatRate) {
    // Both sides of each step are tried: 22051 goes up to 44100 while 22050 stays, and 11026 goes
    // up to 22050 while 11025 stays. Requests beyond either end get the nearest step, even -5.
    const struct {
        int requested, rate, chunk;
    } cases[] = {{30000, 44100, 2048}, {22051, 44100, 2048}, {96000, 44100, 2048},
                 {22050, 22050, 1024}, {11026, 22050, 1024}, {11025, 11025, 512},
                 {8000, 11025, 512},   {-5, 11025, 512}};
    for (const auto &c : cases) {
        freq() = c.requested;
        ASSERT_EQ(call(modsound_sound_init), 0) << c.requested;
        int rate = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
        EXPECT_EQ(rate, c.rate) << c.requested;
        EXPECT_EQ(format, AUDIO_S16LSB);
        EXPECT_EQ(channels, 2);
        // Mix_QuerySpec() does not report the chunk size, so the function that computes it is
        // asked. The chunk halves with the rate, which keeps it at about 46 ms: 2048 / 44100 = 512
        // / 11025.
        EXPECT_EQ(sound_chunk_for_rate(sound_rate_for(c.requested)), c.chunk) << c.requested;
        // Without this close the next init would find the device open and ignore the new rate.
        EXPECT_EQ(call(modsound_sound_close), 0);
        EXPECT_FALSE(sound_active());
    }
    mode() = SOUND_MODE_MONO;
    ASSERT_EQ(sound_init(), 0);
    int rate = 0, outputs = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &outputs);
    EXPECT_EQ(outputs, 1);
}

TEST_F(SoundDevice, MixingChannelsAreCappedAt32AndWrittenBack) {
    // Counts outside 0 to 32 become 32, so -1 gives as many as 100 does, while 0 is kept.
    for (auto [wanted, allocated] : {std::pair{100, 32}, {-1, 32}, {32, 32}, {4, 4}, {0, 0}}) {
        channels() = wanted;
        ASSERT_EQ(sound_init(), 0);
        EXPECT_EQ(channels(), allocated) << wanted;
        // With -1 SDL_mixer only reports the number of channels and changes nothing.
        EXPECT_EQ(Mix_AllocateChannels(-1), allocated);
        sound_close();
    }
}

TEST_F(SoundDevice, InitWhileOpenLeavesTheDeviceAsItIs) {
    channels() = 4;
    ASSERT_EQ(call(modsound_sound_init), 0);
    channels() = 16;
    EXPECT_EQ(call(modsound_sound_init), 0);
    EXPECT_EQ(Mix_AllocateChannels(-1), 4);
    EXPECT_EQ(channels(), 16);  // not read again: the device stayed open
}

TEST_F(SoundDevice, ClosedDeviceAnswersItsClosedValuesAndOpensOnDemand) {
    const std::string path = wav("a.wav");
    const int sound = call_path(modsound_sound_load, path);  // a loader opens the device
    ASSERT_EQ(sound, 1);
    ASSERT_TRUE(sound_active());
    ASSERT_GE(call(modsound_sound_play, {sound, -1}), 0);
    EXPECT_EQ(call(modsound_sound_close), 0);
    EXPECT_EQ(call(modsound_sound_close), 0);

    // Acting on a sound answers -1 while closed, but the is-playing questions and the song
    // functions answer 0. None of these calls reopens the device.
    EXPECT_EQ(call(modsound_sound_play, {sound, 0}), -1);
    EXPECT_EQ(call(modsound_sound_play_channel, {sound, 0, 0}), -1);
    EXPECT_EQ(call(modsound_sound_is_playing, {0}), 0);
    EXPECT_EQ(call(modsound_sound_is_playing, {-1}), 0);
    for (SysFunc f : {modsound_sound_stop, modsound_sound_pause, modsound_sound_resume})
        EXPECT_EQ(call(f, {0}), -1);
    EXPECT_EQ(call(modsound_song_is_playing), 0);
    EXPECT_EQ(call(modsound_music_fade_out, {100}), 0);
    for (SysFunc f : {modsound_song_stop, modsound_song_pause, modsound_song_resume})
        EXPECT_EQ(call(f), 0);
    EXPECT_FALSE(sound_active());

    // Closing kept the sound; a function that opens on demand reopens.
    EXPECT_EQ(call(modsound_channel_set_volume, {0, 64}), 128);
    // The 128 is SDL_mixer's full volume, which a channel starts with, not the 64 just set.
    EXPECT_TRUE(sound_active());
    EXPECT_GE(call(modsound_sound_play, {sound, 0}), 0);
}

TEST_F(SoundDevice, ADeviceThatCannotOpenFailsEveryOpeningFunction) {
    // Written first, so that the failed loads below are due to the device and not to a missing
    // file.
    const std::string path = wav("a.wav");
    // SDL chooses its driver when the audio subsystem starts, so the running one must end before
    // the variable can take effect.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const char *saved = getenv("SDL_AUDIODRIVER");
    // Copied, because setenv() may invalidate the pointer from getenv().
    const std::string driver = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        dcbtest::LogCapture log;
        EXPECT_EQ(call(modsound_sound_init), -1);
        EXPECT_TRUE(log.contains("[SOUND] Couldn't initialize sound: "));
        EXPECT_EQ(log.count(SDL_LOG_PRIORITY_ERROR), 1);
        EXPECT_FALSE(sound_active());
        // Loaders fail with 0, which is no handle since handles start at 1; the setters fail with
        // -1.
        EXPECT_EQ(call_path(modsound_sound_load, path), 0);
        EXPECT_EQ(call_path(modsound_song_load, path), 0);
        EXPECT_EQ(call(modsound_song_set_volume, {10}), -1);
        EXPECT_EQ(call(modsound_channel_set_volume, {0, 10}), -1);
        EXPECT_EQ(call(modsound_channels_reserve, {2}), -1);
        EXPECT_EQ(call(modsound_channel_set_panning, {0, 1, 2}), -1);
        EXPECT_FALSE(sound_active());
    }
    setenv("SDL_AUDIODRIVER", driver.empty() ? "dummy" : driver.c_str(), 1);
    EXPECT_EQ(call(modsound_sound_init), 0);
}

TEST(SoundHandles, HandlesStartAt1StayStableAndReuseTheLowestFreedEntry) {
    SoundHandleTable table;
    int objects[6];
    EXPECT_EQ(table.get(1), nullptr);  // created on first use
    for (int i = 0; i < 5; i++) EXPECT_EQ(table.put(&objects[i]), i + 1);
    EXPECT_EQ(table.take(2), &objects[1]);
    EXPECT_EQ(table.take(4), &objects[3]);
    EXPECT_EQ(table.take(4), nullptr);
    // 0 and -1 lie below the first handle, 2 and 4 were freed, 6 is one past the last entry and 1
    // << 30 far beyond.
    for (int bad : {0, -1, 2, 4, 6, 1 << 30}) EXPECT_EQ(table.get(bad), nullptr) << bad;
    EXPECT_EQ(table.get(5), &objects[4]);
    // The lowest free entry goes first, though 4 was freed last; with none left the table grows to
    // 6. One pointer put three times gets three handles.
    EXPECT_EQ(table.put(&objects[5]), 2);
    EXPECT_EQ(table.put(&objects[5]), 4);
    EXPECT_EQ(table.put(&objects[5]), 6);
    int released = 0;
    static int *counter;
    // The lambda captures nothing and reaches `released` through the static pointer. It is
    // assigned apart from its declaration, since a static initializer runs once and a repeated
    // test has a new local.
    counter = &released;
    table.clear([](void *) { (*counter)++; });
    EXPECT_EQ(released, 6);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.put(&objects[0]), 1);
    table.clear([](void *) {});
}

TEST(SoundModuleTable, EveryFunctionIsPresentOnceWithItsSignature) {
    const std::set<std::string> expected = {
        "SOUND_INIT/", "SOUND_CLOSE/", "SONG_LOAD/S", "SONG_LOAD/SP", "SONG_UNLOAD/I",
        "SONG_UNLOAD/P", "SONG_PLAY/II", "SONG_STOP/", "SONG_PAUSE/", "SONG_RESUME/",
        "SONG_SET_VOLUME/I", "SONG_IS_PLAYING/", "SOUND_LOAD/S", "SOUND_LOAD/SP",
        "SOUND_UNLOAD/I", "SOUND_UNLOAD/P", "SOUND_PLAY/II", "SOUND_PLAY/III", "SOUND_STOP/I",
        "SOUND_PAUSE/I", "SOUND_RESUME/I", "SOUND_IS_PLAYING/I", "MUSIC_FADE_IN/III",
        "MUSIC_FADE_OUT/I", "WAV_SET_VOLUME/II", "CHANNEL_SET_VOLUME/II", "CHANNELS_RESERVE/I",
        "CHANNEL_SET_PANNING/III", "CHANNEL_SET_POSITION/III", "CHANNEL_SET_DISTANCE/II",
        "STEREO_REVERSE/II", "MUSIC_SET_POSITION/F"};
    std::set<std::string> seen;
    std::set<SysFunc> natives;
    for (const ExportedFunction *f = mod_sound_exported_functions; f->name; f++) {
        EXPECT_TRUE(seen.insert(std::string(f->name) + "/" + f->paramtypes).second) << f->name;
        // insert().second is false for a function already seen, so two rows sharing one fail, as
        // does a null.
        EXPECT_TRUE(natives.insert(f->func).second && f->func) << f->name;
        EXPECT_EQ(f->type, TYPE_INT) << f->name;
    }
    // Comparing the sets finds missing and extra entries; repeated ones, which a set would hide,
    // fail at the insert above.
    EXPECT_EQ(seen, expected);
}

}  // namespace
