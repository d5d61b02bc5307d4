// Reference descriptions of mod_theora (see modules/docs.h).
#include "modules/docs.h"

// Holds the reference texts for the video functions, in tables closed by null rows.
extern const char mod_theora_summary[] = "Ogg Theora video playback";

// A row gives name, signature, parameter names, effect with result, and the failure case, left
// empty where there is none to describe. Name and signature repeat those in
// mod_theora_exported_functions, so change both together.
extern const FunctionDoc mod_theora_function_docs[] = {
    {"VIDEO_PLAY", "S", "path",
     "starts playing the Ogg Theora video; the code of the graph showing it",
     "-1 while a video plays, before a video mode, for a file that is no Theora video with Vorbis sound or gives no first picture in time, or without OpenAL (failures after opening the file are logged)"},
    {"VIDEO_STOP", "", "",
     "stops the video and removes its graph; 0",
     ""},
    {"VIDEO_PAUSE", "", "",
     "0; does nothing",
     ""},
    {"VIDEO_IS_PLAYING", "", "",
     "1 while a video plays",
     ""},
    {"VIDEO_SET_VOLUME", "I", "0...255",
     "sets the video's sound volume (255 full, 0 silent); 0",
     "-1 on an OpenAL error (logged)"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_theora_variable_docs[] = {
    {nullptr, nullptr},
};
