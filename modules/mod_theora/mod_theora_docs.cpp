// Reference descriptions of mod_theora (see modules/docs.h).
#include "modules/docs.h"

extern const char mod_theora_summary[] = "Ogg Theora video playback";

extern const FunctionDoc mod_theora_function_docs[] = {
    {"VIDEO_PLAY", "S", "path",
     "code of the graph showing the video, or -1",
     "code of the graph showing the video, or -1"},
    {"VIDEO_STOP", "", "",
     "0",
     ""},
    {"VIDEO_PAUSE", "", "",
     "0; does nothing",
     ""},
    {"VIDEO_IS_PLAYING", "", "",
     "1 while a video plays",
     ""},
    {"VIDEO_SET_VOLUME", "I", "0...255",
     "0, or -1 on an OpenAL error",
     "0, or -1 on an OpenAL error"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_theora_variable_docs[] = {
    {nullptr, nullptr},
};
