// What the assembler reads from the module tables (symbol_list).
#pragma once

#include <string>
#include <vector>

struct ModuleRecord;
struct ExportedFunction;

namespace orv {

// The record of module `name` ("mod_say"), or null.
const ModuleRecord *asm_module(const std::string &name);

// `names` and, before each, the modules it depends on (depth first, each
// once, a module before the modules that depend on it; cycles are cut).
// Unknown names are kept in place so the caller can report them.
std::vector<std::string> asm_module_closure(const std::vector<std::string> &names);

// Exported functions named `name` (upper-case compare) in the given modules;
// `signature` empty matches every signature.
struct FoundFunction {
    const ExportedFunction *fn;
    std::string module;
};
std::vector<FoundFunction> asm_find_functions(const std::vector<std::string> &modules,
                                              const std::string &name, const std::string &signature);
// All module names in table order.
std::vector<std::string> asm_all_modules();

// Value of constant `name` (upper-case compare) in the given modules.
bool asm_find_constant(const std::vector<std::string> &modules, const std::string &name, int &value);

} // namespace orv
