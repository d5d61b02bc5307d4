// Sounds and songs through the module's natives: handle numbering and
// unloading, damaged and missing files, playing on channels, volumes,
// channel effects heard in the mixed output, songs, background loads,
// files packed in the program image, and module end.
#include <algorithm>
#include <cstring>
#include <limits>

#include "modules/mod_sound/mod_sound.h"
#include "modules/modules.h"
#include "sound_test_support.h"

using namespace soundtest;
using libtest::at;

namespace {

// Drives the sound module's natives with raw integer parameter words and checks their return
// values against the mixer's own state, the count of open files and the samples that reach the
// output. Sounds and songs have separate tables with separate handle numbers, while the device,
// its channels and the packed-file list are shared global state. The device settings are program
// variables, so a test that changes them does so before its first load. Tests that alter the
// module's fixups or the packed-file list put them back at their end, since neither belongs to the
// fixture.
class SoundPlay : public SoundTest {
protected:
    // Both loaders return a positive handle, or 0 when the file can't be loaded.
    int load_sound(const std::string &path) { return call_path(modsound_sound_load, path); }
    int load_song(const std::string &path) { return call_path(modsound_song_load, path); }
    // Makes a program variable holding `value` and returns its address in the program's memory,
    // which is what the natives take; read it back through `at<int>`.
    int var(int value) {
        const int addr = libtest::vm_block(4);
        *at<int>(addr) = value;
        return addr;
    }
    // Parameters are int words, so a float travels as its bit pattern. A cast would turn 1.5 into
    // 1, and memcpy copies the bits without breaking the aliasing rules.
    static int float_word(float f) {
        int w;
        memcpy(&w, &f, sizeof w);
        return w;
    }
};

TEST_F(SoundPlay, SoundHandlesCountFrom1AndFreedOnesAreReused) {
    const std::string path = wav("a.wav");
    EXPECT_EQ(load_sound(path), 1);
    EXPECT_EQ(load_sound(path), 2);
    EXPECT_EQ(load_sound(path), 3);
    // Unloading a positive handle that holds nothing still returns 0, whether it was freed before
    // (2) or never given out (99); only the negative one is refused here.
    EXPECT_EQ(call(modsound_sound_unload, {2}), 0);
    EXPECT_EQ(call(modsound_sound_unload, {2}), 0);     // already freed: ignored
    EXPECT_EQ(call(modsound_sound_unload, {99}), 0);
    EXPECT_EQ(call(modsound_sound_unload, {-1}), -1);
    for (int bad : {0, -1, 2, 99}) EXPECT_EQ(call(modsound_sound_play, {bad, 0}), -1) << bad;
    // Handles 1 and 3 are still loaded, so the gap left by 2 is filled before the table goes on to
    // 4.
    EXPECT_EQ(load_sound(path), 2);

    // The variable forms clear the variable; null and a stored -1 are refused.
    const int v = var(3);
    EXPECT_EQ(call(modsound_sound_unload_var, {v}), 0);
    EXPECT_EQ(*at<int>(v), 0);
    EXPECT_EQ(call(modsound_sound_play, {3, 0}), -1);
    EXPECT_EQ(call(modsound_sound_unload_var, {var(-1)}), -1);
    // Address 0 is null; 16 and -4 are not usable variable addresses and must be refused without
    // being read.
    for (int addr : {0, 16, -4}) EXPECT_EQ(call(modsound_sound_unload_var, {addr}), -1) << addr;
}

TEST_F(SoundPlay, SongHandlesAndTheirUnloadForms) {
    const std::string path = wav("song.wav");
    EXPECT_EQ(load_song(path), 1);
    EXPECT_EQ(load_song(path), 2);
    EXPECT_EQ(opened_files, files_at_start_ + 2);   // songs keep their stream open
    // Handle 0 is refused like a negative one, because 0 is what a failed load returns.
    for (int bad : {0, -1, -7}) EXPECT_EQ(call(modsound_song_unload, {bad}), -1) << bad;
    EXPECT_EQ(call(modsound_song_unload, {1}), 0);
    EXPECT_EQ(call(modsound_song_unload, {1}), 0);
    EXPECT_EQ(call(modsound_song_unload, {50}), 0);
    // Two songs were open and handle 1 was unloaded twice, yet the count drops by just one: the
    // second unload must not close the stream again.
    EXPECT_EQ(opened_files, files_at_start_ + 1);
    EXPECT_EQ(load_song(path), 1);

    const int v = var(2);
    EXPECT_EQ(call(modsound_song_unload_var, {v}), 0);
    EXPECT_EQ(*at<int>(v), 0);
    // The first call cleared the variable, which makes repeating the variable form an error,
    // whereas repeating the plain form with the same handle returns 0.
    EXPECT_EQ(call(modsound_song_unload_var, {v}), -1);  // now holds 0
    EXPECT_EQ(call(modsound_song_unload_var, {var(-2)}), -1);
    EXPECT_EQ(call(modsound_song_unload_var, {0}), -1);
}

TEST_F(SoundPlay, MissingAndDamagedFilesAreLoggedAndClosed) {
    const std::string garbage = write("bad.wav", dcbtest::bytes_of("this is not a sound at all"));
    std::vector<uint8_t> cut = wav_bytes(2000);
    // The RIFF header takes 12 bytes and the format chunk's own header 8, so 30 bytes leave 10 of
    // the 16 format bytes.
    cut.resize(30);  // a WAV header cut short
    const std::string truncated = write("cut.wav", cut);
    const std::string tiny = write("tiny.wav", dcbtest::bytes_of("RIFF"));
    std::vector<uint8_t> silent = wav_bytes(0, 22050, 0);   // a bare header with no channels
    const std::string no_channels = write("none.wav", silent);
    // Bytes 24 to 27 hold the sample rate, just after the channel count at 22. The channel count
    // stays 0 here too.
    silent[24] = silent[25] = silent[26] = silent[27] = 0;  // and a rate of 0
    const std::string no_rate = write("norate.wav", silent);
    std::vector<uint8_t> overrun = wav_bytes(10);
    // Bytes 40 to 43 are the data chunk's length, low byte first: 0x7FFFFF80, or 2147483520 bytes,
    // where only 20 follow. A loader that believed it would allocate or read far too much.
    overrun[40] = 0x80, overrun[41] = overrun[42] = 0xFF, overrun[43] = 0x7F;   // data: 2 GB claimed
    const std::string too_long = write("overrun.wav", overrun);
    // A second format chunk, after the data, names no channels.
    std::vector<uint8_t> second = wav_bytes(10), format(silent.begin() + 12, silent.begin() + 36);
    // Bytes 12 to 35 of the bare header are a whole format chunk, 8 bytes of header and 16 of
    // fields. The first format chunk is valid, so checking that one alone would let this file
    // through.
    second.insert(second.end(), format.begin(), format.end());
    const std::string second_format = write("second.wav", second);
    // SDL keeps the channel count in 8 bits, where 256 would become 0.
    const std::string many_channels = write("many.wav", wav_bytes(4, 22050, 256));   // 256: none for SDL
    for (SysFunc load : {modsound_sound_load, modsound_song_load}) {
        {
            dcbtest::LogCapture log;
            const std::string missing = dir_ + "/missing.wav";
            EXPECT_EQ(call_path(load, missing), 0);
            // The path appears twice, as the name asked for and as the place that was tried.
            EXPECT_TRUE(log.contains("Couldn't load " + missing + ": not found (tried " + missing + ")"));
            EXPECT_EQ(call_path(load, ""), 0);
            EXPECT_EQ(log.count(SDL_LOG_PRIORITY_ERROR), 2);
        }
        for (const std::string &bad : {garbage, truncated, tiny, no_channels, no_rate, too_long, second_format, many_channels}) {
            // A fresh capture per file makes the count below exact: one error for one bad file,
            // not a running total.
            dcbtest::LogCapture log;
            EXPECT_EQ(call_path(load, bad), 0) << bad;
            EXPECT_TRUE(log.contains("Couldn't load " + bad + ": ")) << bad;
            EXPECT_EQ(log.count(SDL_LOG_PRIORITY_ERROR), 1);
        }
        // Checked once per loader. A leaked stream would leave the count above its starting value,
        // and a double close would leave it below.
        EXPECT_EQ(opened_files, files_at_start_);   // each stream closed exactly once
    }
    EXPECT_EQ(load_sound(wav("good.wav")), 1);      // failures took no handle
}

TEST_F(SoundPlay, SoundsPlayOnFreeOrGivenChannelsAndStopPauseAndResume) {
    const int s = load_sound(wav("a.wav"));
    EXPECT_EQ(opened_files, files_at_start_);   // a sound's stream closes once decoded
    // The second word is the loop count, and -1 repeats forever, so these channels stay busy
    // however slowly the test runs.
    EXPECT_EQ(call(modsound_sound_play, {s, -1}), 0);
    EXPECT_EQ(call(modsound_sound_play, {s, -1}), 1);
    EXPECT_EQ(call(modsound_sound_play_channel, {s, -1, 5}), 5);
    // Channel -1 asks for the first free one: 0 and 1 are taken by the plain plays and 5 by
    // request, which leaves 2.
    EXPECT_EQ(call(modsound_sound_play_channel, {s, -1, -1}), 2);
    // With 8 channels the valid numbers are 0 to 7, and -1 is the only negative with a meaning.
    for (int bad : {8, 99, -2, -100}) EXPECT_EQ(call(modsound_sound_play_channel, {s, 0, bad}), -1) << bad;
    EXPECT_EQ(call(modsound_sound_is_playing, {5}), 1);
    EXPECT_EQ(call(modsound_sound_is_playing, {4}), 0);
    // For -1 the result is a count, not a flag: channels 0, 1, 2 and 5 are playing.
    EXPECT_EQ(call(modsound_sound_is_playing, {-1}), 4);
    for (int bad : {8, -2}) EXPECT_EQ(call(modsound_sound_is_playing, {bad}), 0);

    EXPECT_EQ(call(modsound_sound_stop, {4}), -1);   // not playing
    EXPECT_EQ(call(modsound_sound_stop, {9}), -1);
    EXPECT_EQ(call(modsound_sound_pause, {5}), 0);
    // The natives' 0 says little by itself, so the mixer is asked whether the pause really took
    // hold.
    EXPECT_EQ(Mix_Paused(5), 1);
    EXPECT_EQ(call(modsound_sound_resume, {5}), 0);
    EXPECT_EQ(Mix_Paused(5), 0);
    EXPECT_EQ(call(modsound_sound_stop, {5}), 0);
    EXPECT_EQ(call(modsound_sound_is_playing, {5}), 0);
    EXPECT_EQ(call(modsound_sound_stop, {-1}), 0);   // ALL_SOUND halts the rest
    EXPECT_EQ(call(modsound_sound_is_playing, {-1}), 0);
    EXPECT_EQ(call(modsound_sound_stop, {-1}), -1);  // nothing left to halt

    // Unloading a playing sound stops its channel.
    EXPECT_EQ(call(modsound_sound_play, {s, -1}), 0);
    EXPECT_EQ(call(modsound_sound_unload, {s}), 0);
    EXPECT_EQ(call(modsound_sound_is_playing, {0}), 0);
}

TEST_F(SoundPlay, VolumesAreClampedAndReservedChannelsAreSkipped) {
    const int s = load_sound(wav("a.wav"));
    // A volume call returns the previous volume, so a clamped value shows up in the next call's
    // result: 300 is stored as 128, and -5 as 0.
    EXPECT_EQ(call(modsound_wav_set_volume, {s, 300}), 128);
    EXPECT_EQ(call(modsound_wav_set_volume, {s, -5}), 128);
    EXPECT_EQ(call(modsound_wav_set_volume, {s, 64}), 0);
    for (int bad : {0, -1, 7}) EXPECT_EQ(call(modsound_wav_set_volume, {bad, 10}), -1);

    EXPECT_EQ(call(modsound_channel_set_volume, {3, 500}), 128);
    EXPECT_EQ(call(modsound_channel_set_volume, {3, 20}), 128);
    // SDL_mixer reads a volume of -1 as a query that changes nothing. The native clamps it to 0
    // first, so the channel really falls silent, as the next line confirms.
    EXPECT_EQ(call(modsound_channel_set_volume, {3, -1}), 20);
    EXPECT_EQ(Mix_Volume(3, -1), 0);
    // Setting all channels returns the mean of their old volumes: seven at 128 and channel 3 at 0
    // give 896 / 8 = 112.
    EXPECT_EQ(call(modsound_channel_set_volume, {-1, 100}), (7 * 128 + 0) / 8);
    for (int bad : {8, -2}) EXPECT_EQ(call(modsound_channel_set_volume, {bad, 10}), -1);

    EXPECT_EQ(call(modsound_song_set_volume, {1000}), 0);
    // The song volume native returns 0 rather than the old volume, so the clamped value is read
    // from the mixer, where -1 does mean a query.
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    EXPECT_EQ(call(modsound_song_set_volume, {-3}), 0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);

    EXPECT_EQ(call(modsound_channels_reserve, {3}), 3);
    // Reserving 3 keeps channels 0 to 2 out of the automatic choice, which makes 3 the first
    // candidate.
    EXPECT_EQ(call(modsound_sound_play, {s, -1}), 3);
    EXPECT_EQ(call(modsound_channels_reserve, {100}), 8);
    EXPECT_EQ(call(modsound_sound_play, {s, -1}), -1);  // every channel reserved
    EXPECT_EQ(call(modsound_channels_reserve, {-4}), 0);
    // A negative count is taken as 0 and lifts the reservation. Channel 3 is still looping, but 0
    // is idle and open to the automatic choice again.
    EXPECT_EQ(call(modsound_sound_play, {s, -1}), 0);
}

TEST_F(SoundPlay, WithNoChannelsNothingPlaysAndAllChannelCallsAreHarmless) {
    // Set before the load, so that the sound is loaded and played with a mixer that has no
    // channels.
    channels() = 0;
    const int s = load_sound(wav("a.wav"));
    EXPECT_EQ(channels(), 0);
    EXPECT_EQ(call(modsound_sound_play, {s, 0}), -1);
    EXPECT_EQ(call(modsound_sound_play_channel, {s, 0, 0}), -1);
    EXPECT_EQ(call(modsound_sound_is_playing, {-1}), 0);
    // The mean of the old volumes has no channels to divide by here, and the result is 0.
    EXPECT_EQ(call(modsound_channel_set_volume, {-1, 50}), 0);
    EXPECT_EQ(call(modsound_sound_stop, {-1}), -1);
}

// Left and right levels of a steady sound, from the mixed output.
std::pair<int, int> levels(MixTap &tap) {
    std::vector<int16_t> out = tap.next();
    // The first buffer may have been partly mixed when the change was made, so it is thrown away.
    out = tap.next();  // a buffer mixed wholly after the last change
    // The tap returns an empty buffer when nothing arrives within its second of waiting, and the
    // indexing below needs at least one stereo frame.
    if (out.size() < 2) return {-1, -1};
    // Samples alternate left and right, so the last two are the newest frame.
    return {out[out.size() - 2], out[out.size() - 1]};
}

TEST_F(SoundPlay, ChannelEffectsApplyToPlayingChannelsWithNarrowedArguments) {
    // The rate equals the device's 44100, so no resampling disturbs the level, and a mono 10000
    // should reach both sides unchanged.
    const int s = load_sound(write("steady.wav", wav_bytes(44100, 44100, 1, 10000)));
    MixTap tap;
    const int c = call(modsound_sound_play, {s, -1});
    ASSERT_EQ(c, 0);
    auto [l0, r0] = levels(tap);
    EXPECT_EQ(l0, 10000);
    EXPECT_EQ(r0, 10000);

    // 300 uses its low 8 bits: 44 of 255 for the left.
    EXPECT_EQ(call(modsound_channel_set_panning, {c, 300, 255}), 0);
    auto [l1, r1] = levels(tap);
    // 10000 * 44 / 255 is 1725; the margin of 60 allows for rounding in the effect.
    EXPECT_NEAR(l1, 10000 * 44 / 255, 60);
    EXPECT_NEAR(r1, 10000, 60);

    // The swap acts on the already panned signal, so the reduced level moves from left to right.
    EXPECT_EQ(call(modsound_stereo_reverse, {c, 1}), 0);
    auto [l2, r2] = levels(tap);
    EXPECT_NEAR(l2, 10000, 60);
    EXPECT_NEAR(r2, 10000 * 44 / 255, 60);

    // Full volume on both sides and a flip of 0 undo the earlier effects, so that the distance is
    // measured alone.
    EXPECT_EQ(call(modsound_channel_set_panning, {c, 255, 255}), 0);
    EXPECT_EQ(call(modsound_stereo_reverse, {c, 0}), 0);
    EXPECT_EQ(call(modsound_channel_set_distance, {c, 256 + 255}), 0);  // low 8 bits: farthest
    auto [l3, r3] = levels(tap);
    EXPECT_LT(l3, 5000);
    EXPECT_NEAR(r3, l3, 60);

    // The angle keeps its low 16 bits, so 65536 + 90 becomes 90. The distance of 0 also replaces
    // the 255 set before, which is why the right side is loud again.
    EXPECT_EQ(call(modsound_channel_set_position, {c, 65536 + 90, 0}), 0);  // 90 degrees: right
    auto [l4, r4] = levels(tap);
    EXPECT_LT(l4, r4);
    EXPECT_GT(r4, 5000);

    // Only a single playing channel takes effects.
    for (int other : {1, 8, -1, -2}) {
        EXPECT_EQ(call(modsound_channel_set_panning, {other, 1, 1}), -1) << other;
        EXPECT_EQ(call(modsound_channel_set_position, {other, 0, 0}), -1) << other;
        EXPECT_EQ(call(modsound_channel_set_distance, {other, 0}), -1) << other;
        EXPECT_EQ(call(modsound_stereo_reverse, {other, 1}), -1) << other;
    }
}

TEST_F(SoundPlay, SongsPlayPauseFadeSeekAndStop) {
    // 88200 frames at 22050 a second last 4 seconds, which leaves room for the seek to 1.5.
    const int song = load_song(write("song.wav", wav_bytes(44100 * 2, 22050)));
    ASSERT_EQ(song, 1);
    {
        dcbtest::LogCapture log;
        // A handle of -1 is refused silently, while the other bad handles log one error each.
        EXPECT_EQ(call(modsound_song_play, {-1, 0}), -1);
        EXPECT_TRUE(log.lines.empty());
        for (int bad : {0, 99, -5}) EXPECT_EQ(call(modsound_song_play, {bad, 0}), -1) << bad;
        EXPECT_EQ(log.count(SDL_LOG_PRIORITY_ERROR), 3);
        EXPECT_TRUE(log.contains("Play song called with invalid handle"));
        for (int bad : {0, -1, 99}) EXPECT_EQ(call(modsound_music_fade_in, {bad, 0, 10}), -1) << bad;
        // Still 3: the fade-in refuses bad handles without logging.
        EXPECT_EQ(log.count(SDL_LOG_PRIORITY_ERROR), 3);
    }
    EXPECT_EQ(call(modsound_music_set_position, {float_word(0.5f)}), -1);  // nothing plays

    EXPECT_EQ(call(modsound_song_play, {song, -1}), 0);
    EXPECT_EQ(call(modsound_song_is_playing), 1);
    EXPECT_EQ(call(modsound_music_set_position, {float_word(1.5f)}), 0);
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(call(modsound_music_set_position, {float_word(bad)}), -1) << bad;
    EXPECT_EQ(call(modsound_song_pause), 0);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    EXPECT_EQ(call(modsound_song_resume), 0);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_EQ(call(modsound_song_stop), 0);
    EXPECT_EQ(call(modsound_song_is_playing), 0);

    EXPECT_EQ(call(modsound_music_fade_in, {song, 0, 200}), 0);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_IN);
    EXPECT_EQ(call(modsound_music_fade_out, {50}), 1);
    // The fade ends on the audio thread, so the test polls, for about a second at most, instead of
    // assuming it takes 50 ms.
    for (int i = 0; i < 100 && Mix_PlayingMusic(); i++) SDL_Delay(10);
    EXPECT_EQ(call(modsound_song_is_playing), 0);

    // Closed device: the handle is fine, the play is refused and logged.
    sound_close();
    dcbtest::LogCapture log;
    EXPECT_EQ(call(modsound_song_play, {song, 0}), -1);
    EXPECT_TRUE(log.contains("Play song called with invalid handle"));
    EXPECT_EQ(call(modsound_music_fade_in, {song, 0, 10}), -1);
}

TEST_F(SoundPlay, UnloadingASongHaltsTheMusicAndClosesItsStream) {
    const std::string path = write("song.wav", wav_bytes(44100, 22050));
    const int a = load_song(path), b = load_song(path);
    ASSERT_EQ(call(modsound_song_play, {a, -1}), 0);
    EXPECT_EQ(call(modsound_song_unload, {b}), 0);   // whichever song plays, the music halts
    EXPECT_EQ(call(modsound_song_is_playing), 0);
    // Playing `a` again shows that unloading `b` only halted it and left its handle valid.
    ASSERT_EQ(call(modsound_song_play, {a, -1}), 0);
    EXPECT_EQ(call(modsound_song_unload, {a}), 0);
    EXPECT_EQ(call(modsound_song_is_playing), 0);
    EXPECT_EQ(opened_files, files_at_start_);
    EXPECT_EQ(call(modsound_song_play, {a, 0}), -1);
}

TEST_F(SoundPlay, BackgroundLoadsOpenTheDeviceAndShareTheTablesWithTheMainThread) {
    const std::string path = wav("a.wav");
    const std::string song_path = wav("song.wav");
    constexpr int N = 6;
    int vars[N];
    // Even turns load sounds and odd ones songs, three of each, so both tables fill from the
    // background.
    for (int i = 0; i < N; i++) {
        vars[i] = var(0);
        SysFunc load = i % 2 ? modsound_song_load_bg : modsound_sound_load_bg;
        EXPECT_EQ(call(load, {libtest::arg((i % 2 ? song_path : path).c_str()), vars[i]}), 0);
        EXPECT_NE(*at<int>(vars[i]), 0);  // -2 until the load is done, then its handle
    }
    std::vector<int> main_sounds;
    // These loads run while background ones may still be pending, so both sides compete for the
    // same sound handles.
    for (int i = 0; i < 4; i++) main_sounds.push_back(load_sound(path));
    std::vector<int> sounds = main_sounds, songs;
    for (int i = 0; i < N; i++) (i % 2 ? songs : sounds).push_back(wait_result(vars[i]));
    std::sort(sounds.begin(), sounds.end());
    std::sort(songs.begin(), songs.end());
    // Which load gets which handle depends on timing, so the sorted sets are compared. Four main
    // and three background sounds must give 1 to 7; a lost update would show as a duplicate or a
    // gap.
    EXPECT_EQ(sounds, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(songs, (std::vector<int>{1, 2, 3}));
    for (int s : sounds) EXPECT_GE(call(modsound_sound_play, {s, 0}), 0) << s;
    EXPECT_EQ(call(modsound_song_play, {songs.back(), 0}), 0);

    const int missing = var(0);
    EXPECT_EQ(call(modsound_sound_load_bg, {libtest::arg("/nonexistent/x.wav"), missing}), 0);
    // The native returned 0 because the load was started; the failure appears only in the
    // variable, as 0 in place of -2.
    EXPECT_EQ(wait_result(missing), 0);
    EXPECT_EQ(call(modsound_sound_load_bg, {libtest::arg(path.c_str()), 16}), 0);  // bad address: not started
}

TEST_F(SoundPlay, SoundsAndSongsPackedInTheProgramImageLoadUnderTheirStoredNames) {
    const std::vector<uint8_t> sound = wav_bytes(300), song = wav_bytes(22050);
    std::vector<uint8_t> container = dcbtest::bytes_of("HEADER--");
    container.insert(container.end(), sound.begin(), sound.end());
    container.insert(container.end(), song.begin(), song.end());
    const std::string path = write("game.dcb", container);
    xfile_reset();
    xfile_init(2);
    // The sound starts after the 8 header bytes and is 644 bytes long (44 of header, 300 samples
    // of 2), so the song starts at 652.
    file_add_xfile(nullptr, path.c_str(), 8, "sfx/beep.wav", (int32_t)sound.size());
    file_add_xfile(nullptr, path.c_str(), 8 + (int32_t)sound.size(), "music/theme.wav", (int32_t)song.size());
    EXPECT_EQ(load_sound("sfx/beep.wav"), 1);
    EXPECT_EQ(load_song("music/theme.wav"), 1);
    EXPECT_EQ(call(modsound_song_play, {1, 0}), 0);
    EXPECT_EQ(call(modsound_sound_play, {1, 0}), 0);
    EXPECT_EQ(load_sound("sfx/other.wav"), 0);
    // A song keeps its stream open, here into the container, so it is unloaded before the
    // packed-file list is cleared.
    EXPECT_EQ(call(modsound_song_unload, {1}), 0);
    xfile_reset();
}

TEST_F(SoundPlay, ModuleStartBindsTheGlobalsAndModuleEndFreesEverything) {
    DlVarFixup saved[3];
    // The fixups are global to the program, so they are saved here and copied back at the end for
    // the tests that follow.
    memcpy(saved, mod_sound_globals_fixup, sizeof saved);
    for (int i = 0; i < 3; i++) {
        // The three settings are consecutive 4-byte variables: rate, mode and channel count.
        mod_sound_globals_fixup[i].data = settings_ + 4 * i;
        mod_sound_globals_fixup[i].size = 4;
        mod_sound_globals_fixup[i].elements = 1;
    }
    // Drops the pointers that SetUp installed, so the values below can reach the module only
    // through the fixups.
    sound_use_settings({nullptr, nullptr, nullptr});
    channels() = 100;
    freq() = 8000;
    mod_sound_module_initialize();
    const std::string path = wav("a.wav");
    EXPECT_EQ(load_sound(path), 1);
    EXPECT_EQ(load_sound(path), 2);
    EXPECT_EQ(load_song(path), 1);
    // The request for 100 channels is limited to 32 and the limit written back to the program's
    // variable; the rate of 8000 is likewise raised to 11025.
    EXPECT_EQ(channels(), 32);
    int rate = 0, outputs = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &outputs);
    EXPECT_EQ(rate, 11025);
    // Music and a sound are left looping so that module end has to stop both before it frees them.
    EXPECT_EQ(call(modsound_song_play, {1, -1}), 0);
    EXPECT_EQ(call(modsound_sound_play, {1, -1}), 0);

    mod_sound_module_finalize();
    EXPECT_FALSE(sound_active());
    EXPECT_EQ(opened_files, files_at_start_);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));

    // Unbound globals read their defaults; the tables start empty again.
    for (int i = 0; i < 3; i++) mod_sound_globals_fixup[i].size = -1;
    mod_sound_module_initialize();
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_AUDIO));
    EXPECT_EQ(load_sound(path), 1);
    // An argument of -1 only asks for the count. The default of 8 is in use while the variable
    // still holds 32, so the unbound variable is neither read nor written.
    EXPECT_EQ(Mix_AllocateChannels(-1), 8);
    EXPECT_EQ(channels(), 32);
    memcpy(mod_sound_globals_fixup, saved, sizeof saved);
}

}  // namespace
