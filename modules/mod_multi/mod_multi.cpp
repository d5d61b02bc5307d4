// mod_multi native functions.
#include "modules/mod_multi/mod_multi.h"

#include <strings.h>

#include <cstring>

#include "core/string_pool.h"
#include "input/touch.h"
#include "modules/native_args.h"

namespace {

// Answers script queries about touch pointers by matching a field name against a table of
// prefixes, each paired with a function that reads one value from the shared pointers array, which
// is set up by touch_init.
struct InfoField {
    const char *prefix;
    int (*value)(const TouchPointer &);
};

const InfoField info_fields[] = {
    {"X", [](const TouchPointer &t) { return (int)t.x; }},
    {"Y", [](const TouchPointer &t) { return (int)t.y; }},
    {"PRESSURE", [](const TouchPointer &t) { return (int)t.pressure; }},
    {"ACTIVE", [](const TouchPointer &t) { return t.active ? 1 : 0; }},
};

int field_value(int index, const char *name) {
    // Runs before pointers is indexed.
    if (index < 0 || index >= MULTI_MAX_POINTERS || !name) return -1;
    // Only the prefix counts, so "xpos" gives X, but "PRESS" matches nothing.
    for (const InfoField &f : info_fields)
        if (strncasecmp(name, f.prefix, std::strlen(f.prefix)) == 0) return f.value(pointers[index]);
    return -1;
}

}  // namespace

int modmulti_numpointers(Instance *, int *) {
    return numpointers;
}

int modmulti_info(Instance *, int *params) {
    // The temporary StringArg lives until field_value returns.
    const int result = field_value(params[0], StringArg(params[1]).get());
    return result;
}

HandlerHook mod_multi_handler_hooks[] = {
    {5500, parse_input_events},
    {0, nullptr},
};

void mod_multi_module_initialize(void) { touch_init(); }
