// Reference descriptions of mod_sys (see modules/docs.h).
#include "modules/docs.h"

// Holds the reference texts for mod_sys as tables closed by null rows; a constant at namespace
// scope is otherwise local to its file, so extern is what lets other files link to them.
extern const char mod_sys_summary[] = "environment variables and running programs";

extern const FunctionDoc mod_sys_function_docs[] = {
    {"GETENV", "S", "name",
     "the value of the environment variable",
     "an empty text when it is not set"},
    {"EXEC", "ISIP", "mode, program, argument count, address of the argument strings",
     "runs the program (_P_WAIT waits and answers its status, _P_NOWAIT answers its process id)",
     "-1 when it cannot be started"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

extern const VariableDoc mod_sys_variable_docs[] = {
    {nullptr, nullptr},
};
