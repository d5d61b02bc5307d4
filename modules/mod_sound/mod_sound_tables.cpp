// Definition tables of mod_sound: sound effects and music.
#include "core/dcb.h"
#include "modules/mod_sound/mod_sound.h"
#include "modules/modules.h"

// Describes to the runtime what the sound module adds to the program language: constants, three
// global settings with their defaults, and the native functions of mod_sound.h with their
// parameter signatures. The settings appear twice, as declaration text and as fixup rows, and the
// names must agree for a row to refer to its variable. The arrays carry no lengths, so a null
// entry marks where each one ends.
const char *mod_sound_module_dependencies[] = {nullptr};

const ConstantDef mod_sound_constants_def[] = {
    {"MODE_MONO", TYPE_INT, 0},
    {"MODE_STEREO", TYPE_INT, 1},
    {"ALL_SOUND", TYPE_INT, -1},
    {nullptr, 0, 0},
};

const char mod_sound_types_def[] = "";

// The literals join into one piece of source text, so each needs its own newline. Without the one
// after MODE_STEREO, the // comment would run on and swallow the declaration of sound_channels.
// The default mode 1 is the value of MODE_STEREO above.
const char mod_sound_globals_def[] =
    "INT sound_freq = 44100;\n"
    "INT sound_mode = 1;    // MODE_STEREO\n"
    "INT sound_channels = 8;\n";

const char mod_sound_locals_def[] = "";

// Overloads share a name and differ in signature: SOUND_PLAY with "II" reaches
// modsound_sound_play, with "III" modsound_sound_play_channel. A signature must match the
// parameter words its native unpacks, since the native receives a bare int pointer without a
// count.
const ExportedFunction mod_sound_exported_functions[] = {
    {"SOUND_INIT", "", TYPE_INT, modsound_sound_init},
    {"SOUND_CLOSE", "", TYPE_INT, modsound_sound_close},
    {"SONG_LOAD", "S", TYPE_INT, modsound_song_load},
    {"SONG_LOAD", "SP", TYPE_INT, modsound_song_load_bg},
    {"SONG_UNLOAD", "I", TYPE_INT, modsound_song_unload},
    {"SONG_UNLOAD", "P", TYPE_INT, modsound_song_unload_var},
    {"SONG_PLAY", "II", TYPE_INT, modsound_song_play},
    {"SONG_STOP", "", TYPE_INT, modsound_song_stop},
    {"SONG_PAUSE", "", TYPE_INT, modsound_song_pause},
    {"SONG_RESUME", "", TYPE_INT, modsound_song_resume},
    {"SONG_SET_VOLUME", "I", TYPE_INT, modsound_song_set_volume},
    {"SONG_IS_PLAYING", "", TYPE_INT, modsound_song_is_playing},
    {"SOUND_LOAD", "S", TYPE_INT, modsound_sound_load},
    {"SOUND_LOAD", "SP", TYPE_INT, modsound_sound_load_bg},
    {"SOUND_UNLOAD", "I", TYPE_INT, modsound_sound_unload},
    {"SOUND_UNLOAD", "P", TYPE_INT, modsound_sound_unload_var},
    {"SOUND_PLAY", "II", TYPE_INT, modsound_sound_play},
    {"SOUND_PLAY", "III", TYPE_INT, modsound_sound_play_channel},
    {"SOUND_STOP", "I", TYPE_INT, modsound_sound_stop},
    {"SOUND_PAUSE", "I", TYPE_INT, modsound_sound_pause},
    {"SOUND_RESUME", "I", TYPE_INT, modsound_sound_resume},
    {"SOUND_IS_PLAYING", "I", TYPE_INT, modsound_sound_is_playing},
    {"MUSIC_FADE_IN", "III", TYPE_INT, modsound_music_fade_in},
    {"MUSIC_FADE_OUT", "I", TYPE_INT, modsound_music_fade_out},
    {"WAV_SET_VOLUME", "II", TYPE_INT, modsound_wav_set_volume},
    {"CHANNEL_SET_VOLUME", "II", TYPE_INT, modsound_channel_set_volume},
    {"CHANNELS_RESERVE", "I", TYPE_INT, modsound_channels_reserve},
    {"CHANNEL_SET_PANNING", "III", TYPE_INT, modsound_channel_set_panning},
    {"CHANNEL_SET_POSITION", "III", TYPE_INT, modsound_channel_set_position},
    {"CHANNEL_SET_DISTANCE", "II", TYPE_INT, modsound_channel_set_distance},
    {"STEREO_REVERSE", "II", TYPE_INT, modsound_stereo_reverse},
    {"MUSIC_SET_POSITION", "F", TYPE_INT, modsound_music_set_position},
    {nullptr, nullptr, 0, nullptr},
};

// mod_sound.cpp reads these three by position: freq, mode, channels.
DlVarFixup mod_sound_globals_fixup[] = {
    {"sound_freq", 0, -1, -1},
    {"sound_mode", 0, -1, -1},
    {"sound_channels", 0, -1, -1},
    {nullptr, 0, -1, -1},
};

DlVarFixup mod_sound_locals_fixup[] = {
    {nullptr, 0, -1, -1},
};
