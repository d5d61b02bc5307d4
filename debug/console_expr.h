// The console's expression evaluator and variable listings (debug/ only).
#pragma once

#include <string>

struct DebugValue {
    enum Kind { INT, DWORD, CHAR, FLOAT, STRING, POINTER } kind = INT;
    int i = 0;
    double f = 0;
    std::string s;
};

// Evaluates `text`; true with the value, or false with the error reply.
bool debug_eval(const char *text, DebugValue &out, std::string &error);
// The value as the console prints it ("= 5", "= \"abc\"" ...).
std::string debug_value_text(const DebugValue &v);

struct Instance;
// The GLOBALS and LOCALS listings, one line per variable.
std::string debug_list_globals(void);
std::string debug_list_locals(Instance *r);
std::string debug_list_privates(Instance *r, bool publics);
struct ProcRecordEx;
const ProcRecordEx *debug_proc_record(Instance *r);
