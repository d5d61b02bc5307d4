// The module description rows, in registry order (see docs.h).
#include <cstring>

#include "modules/docs.h"
#include "modules/modules.h"

// The definitions spell out extern too, because a namespace-scope const array has internal linkage
// by default and these declarations would otherwise not link to it.
#define ORV_DECLARE_DOCS(m)                    \
    extern const char m##_summary[];           \
    extern const FunctionDoc m##_function_docs[]; \
    extern const VariableDoc m##_variable_docs[];
ORV_MODULE_LIST(ORV_DECLARE_DOCS)
#undef ORV_DECLARE_DOCS

#define ORV_DOC_ROW(m) {#m, m##_summary, m##_function_docs, m##_variable_docs},
const ModuleDoc module_docs[] = {ORV_MODULE_LIST(ORV_DOC_ROW){nullptr, nullptr, nullptr, nullptr}};
#undef ORV_DOC_ROW

// Compares names exactly, case included, and returns a pointer into the static table, so the
// caller frees nothing; module must not be null because strcmp reads it.
const ModuleDoc *module_doc(const char *module) {
    // The null name in the last row ends the walk, so that row must stay last.
    for (const ModuleDoc *d = module_docs; d->module; d++)
        if (!strcmp(d->module, module)) return d;
    return nullptr;
}
