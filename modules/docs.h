// The reference descriptions of the modules, kept beside each module's
// tables in modules/<m>/<m>_docs.cpp (library orvdocs, not linked into the
// run-time). docs/reference/ and `orvasm --list-functions` are made from
// these and from the registry's tables; a unit test checks that every
// function and every module variable has its description.
#pragma once

struct FunctionDoc {          // ended by a null name
    const char *name;
    const char *signature;    // the signature letters of the function table row
    const char *params;       // the parameters' names, in order ("" for none)
    const char *meaning;      // one line: what it does and what it answers
    const char *errors;       // its failure values and messages ("" when it cannot fail)
};

struct VariableDoc {          // ended by a null name
    const char *name;         // a module global or local (top-level name)
    const char *meaning;
};

struct ModuleDoc {
    const char *module;       // plain name, "mod_map"
    const char *summary;      // one line for the page's head
    const FunctionDoc *functions;
    const VariableDoc *variables;
};

// One row per module of the registry, in registry order; ended by a null
// module.
extern const ModuleDoc module_docs[];

// The row of a module, or null.
const ModuleDoc *module_doc(const char *module);
