// mod_string: the string functions programs call (length, case, pieces,
// search, padding, conversions, number formatting).
//
// Every function releases its string parameters and returns string results
// holding one reference. An id that holds no string counts as an empty text.
#pragma once

#include "core/sysproc.h"

// Text of a string id, or null when the id holds no string (out of range or
// free). Never reads outside the pool's tables.
const char *modstring_text(int id);

// A fresh string result holding one reference.
int modstring_result(int id);

int modstring_strlen(Instance *caller, int *params);
int modstring_ucase(Instance *caller, int *params);
int modstring_lcase(Instance *caller, int *params);
int modstring_strcasecmp(Instance *caller, int *params);
int modstring_substr(Instance *caller, int *params);
int modstring_substr_to_end(Instance *caller, int *params);
int modstring_find(Instance *caller, int *params);
int modstring_find_from(Instance *caller, int *params);
int modstring_lpad(Instance *caller, int *params);
int modstring_rpad(Instance *caller, int *params);
int modstring_itoa(Instance *caller, int *params);
int modstring_ftoa(Instance *caller, int *params);
int modstring_atoi(Instance *caller, int *params);
int modstring_atof(Instance *caller, int *params);
int modstring_asc(Instance *caller, int *params);
int modstring_chr(Instance *caller, int *params);
int modstring_trim(Instance *caller, int *params);
int modstring_strrev(Instance *caller, int *params);
int modstring_format_int(Instance *caller, int *params);
int modstring_format_float(Instance *caller, int *params);
int modstring_format_decimals(Instance *caller, int *params);

extern const ExportedFunction mod_string_exported_functions[];
