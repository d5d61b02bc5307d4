// Reference descriptions of mod_dir (see modules/docs.h).
#include "modules/docs.h"

extern const char mod_dir_summary[] = "folders: listing, creating, removing, changing";

// Each row gives name, parameter types, parameter names, result and failure result. CD appears
// twice, so a lookup needs the types as well as the name. Success is not uniform: CHDIR, MKDIR and
// RMDIR give 0, while RM gives 1. Repeating a GLOB pattern continues its listing, even after the
// end; a different pattern in between makes it start afresh.
extern const FunctionDoc mod_dir_function_docs[] = {
    {"CD", "", "",
     "the current working directory",
     ""},
    {"CD", "S", "folder",
     "changes to the directory (as `CHDIR`); see Left to the implementer",
     ""},
    {"CHDIR", "S", "folder",
     "makes the folder the working folder; 0",
     "-1 when it cannot be entered"},
    {"MKDIR", "S", "folder",
     "creates the folder; 0",
     "-1 when it cannot be created"},
    {"RMDIR", "S", "folder",
     "removes the empty folder; 0",
     "-1 when it cannot be removed"},
    {"RM", "S", "file",
     "removes the file; 1",
     "0 when it cannot be removed"},
    {"GLOB", "S", "pattern",
     "the name of the next entry matching the pattern (each call the next); fills fileinfo",
     "an empty text when there is no more"},
    {"DIROPEN", "S", "pattern",
     "a handle listing the entries that match the pattern",
     "0 when the folder cannot be read"},
    {"DIRCLOSE", "I", "handle",
     "closes the handle when it is not 0; 1",
     ""},
    {"DIRREAD", "I", "handle",
     "the name of the handle's next entry; fills fileinfo",
     "an empty text when there is no more"},
    {"GET_BASE_PATH", "", "",
     "the directory of the application (`SDL_GetBasePath`), or an empty string",
     ""},
    {"GET_PREF_PATH", "SS", "organisation, application",
     "the writable preference directory (`SDL_GetPrefPath`), or an empty string",
     ""},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// DIRREAD fills the same structure as GLOB, so each overwrites the other's entry. At the end of a
// listing the previous values stay in place, and the created member is set to an empty text.
extern const VariableDoc mod_dir_variable_docs[] = {
    {"FILEINFO", "the entry GLOB found last: path, name, folder/hidden/read-only flags, size and times"},
    {nullptr, nullptr},
};
