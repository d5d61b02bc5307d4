// Reference descriptions of mod_dir (see modules/docs.h).
#include "modules/docs.h"

extern const char mod_dir_summary[] = "folders: listing, creating, removing, changing";

extern const FunctionDoc mod_dir_function_docs[] = {
    {"CD", "", "",
     "the current working directory",
     ""},
    {"CD", "S", "",
     "changes to the directory (as `CHDIR`); see Left to the implementer",
     ""},
    {"CHDIR", "S", "",
     "`dir_change`: 0 on success, -1 on failure",
     "`dir_change`: 0 on success, -1 on failure"},
    {"MKDIR", "S", "",
     "`dir_create`: 0 on success, -1 on failure",
     "`dir_create`: 0 on success, -1 on failure"},
    {"RMDIR", "S", "",
     "`dir_delete`: 0 on success, -1 on failure",
     "`dir_delete`: 0 on success, -1 on failure"},
    {"RM", "S", "",
     "`dir_deletefile`: 1 on success, 0 on failure",
     "`dir_deletefile`: 1 on success, 0 on failure"},
    {"GLOB", "S", "",
     "the name of the next entry matching the pattern, or an empty string; fills `fileinfo`",
     ""},
    {"DIROPEN", "S", "",
     "a directory handle for the pattern (`dir_open`), or 0",
     "a directory handle for the pattern (`dir_open`), or 0"},
    {"DIRCLOSE", "I", "",
     "closes the handle when it is not 0; 1",
     ""},
    {"DIRREAD", "I", "",
     "the name of the handle's next entry, or an empty string; fills `fileinfo`",
     ""},
    {"GET_BASE_PATH", "", "",
     "the directory of the application (`SDL_GetBasePath`), or an empty string",
     ""},
    {"GET_PREF_PATH", "SS", "",
     "(organisation, application): the writable preference directory (`SDL_GetPrefPath`), or an empty string",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_dir_variable_docs[] = {
    {"FILEINFO", "the entry GLOB found last: path, name, folder/hidden/read-only flags, size and times"},
    {nullptr, nullptr},
};
