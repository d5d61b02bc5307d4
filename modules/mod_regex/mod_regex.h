// mod_regex: pattern search, replacement, splitting and joining of strings
// with POSIX regular expressions (TRE).
//
// REGEX stores at most 16 matches in the global `regex_reg`. REGEX_REPLACE
// and STRING_REPLACE replace every occurrence and never drop text. SPLIT
// stores at most the number of pieces the caller allows.
#pragma once

#include "core/sysproc.h"

int modregex_regex(Instance *caller, int *params);
int modregex_regex_replace(Instance *caller, int *params);
int modregex_string_replace(Instance *caller, int *params);
int modregex_split(Instance *caller, int *params);
int modregex_join(Instance *caller, int *params);

extern const ExportedFunction mod_regex_exported_functions[];

// Binds `regex_reg` (16 strings).
extern DlVarFixup mod_regex_globals_fixup[];
