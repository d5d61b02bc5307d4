// Module-table lookups for the assembler (see asm_modules.h).
#include "tools/image/asm_modules.h"

#include <cstring>
#include <functional>
#include <set>

#include "core/sysproc.h"
#include "tools/image/asm_syntax.h"

namespace orv {

// Answers name lookups by walking the module table and the function and constant lists hanging
// from it, each ended by an entry with a null name. Module names are compared with their
// ".fakelib" suffix cut off, so "mod_say.fakelib" is found as "mod_say". The dependency closure
// fixes the order of a module list, and the function and constant searches follow the order of the
// list they are given.
static std::string plain_name(const char *fake) {
    std::string n = fake;
    size_t dot = n.find(".fakelib");
    return dot == std::string::npos ? n : n.substr(0, dot);
}

// A linear, case-sensitive scan; callers pass the name without the suffix.
const ModuleRecord *asm_module(const std::string &name) {
    for (const ModuleRecord *m = symbol_list; m->name; m++)
        if (plain_name(m->name) == name) return m;
    return nullptr;
}

std::vector<std::string> asm_all_modules() {
    std::vector<std::string> out;
    for (const ModuleRecord *m = symbol_list; m->name; m++) out.push_back(plain_name(m->name));
    return out;
}

std::vector<std::string> asm_module_closure(const std::vector<std::string> &names) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    std::function<void(const std::string &)> visit = [&](const std::string &n) {
        // Marking the name before its dependencies are visited is what ends a cycle: if A and B
        // need each other, asking for A gives B, A.
        if (!seen.insert(n).second) return;
        const ModuleRecord *m = asm_module(n);
        if (m && m->module_dependencies)
            for (const char **d = m->module_dependencies; *d; d++) visit(*d);
        out.push_back(n);
    };
    for (const std::string &n : names) visit(n);
    return out;
}

std::vector<FoundFunction> asm_find_functions(const std::vector<std::string> &modules,
                                              const std::string &name, const std::string &signature) {
    std::vector<FoundFunction> out;
    std::set<std::string> done;
    for (const std::string &mn : modules) {
        const ModuleRecord *m = asm_module(mn);
        // A module listed twice is searched once, so its functions are not returned as duplicates.
        if (!m || !m->exported_functions || !done.insert(mn).second) continue;
        for (const ExportedFunction *f = m->exported_functions; f->name; f++) {
            // Only the table's side is upper-cased, so the caller must pass an upper-case name or
            // nothing matches.
            if (asm_upper(f->name) != name) continue;
            if (!signature.empty() && signature != (f->paramtypes ? f->paramtypes : "")) continue;
            out.push_back({f, mn});
        }
    }
    return out;
}

// The first match in list order wins, and `value` is left untouched when there is none. As with
// functions, `name` must already be upper case.
bool asm_find_constant(const std::vector<std::string> &modules, const std::string &name, int &value) {
    for (const std::string &mn : modules) {
        const ModuleRecord *m = asm_module(mn);
        if (!m || !m->constants_def) continue;
        for (const ConstantDef *c = m->constants_def; c->name; c++)
            if (asm_upper(c->name) == name) {
                value = c->value;
                return true;
            }
    }
    return false;
}

} // namespace orv
