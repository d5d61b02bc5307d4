// mod_text: the script functions on text objects, measuring and text into graphs.
#pragma once

#include "core/sysproc.h"

// Natives that write, move, delete and measure texts, draw them into graphs and handle the text
// colour. Each reads its arguments from params by position, so the signature it is registered with
// must fit. A name ending in 2 is the overload with one more parameter, which for the write
// functions is a z before the alignment.
int modtext_write(Instance *caller, int *params);
int modtext_write2(Instance *caller, int *params);
int modtext_write_int(Instance *caller, int *params);
int modtext_write_int2(Instance *caller, int *params);
int modtext_write_float(Instance *caller, int *params);
int modtext_write_float2(Instance *caller, int *params);
int modtext_write_string(Instance *caller, int *params);
int modtext_write_string2(Instance *caller, int *params);
int modtext_write_var(Instance *caller, int *params);
int modtext_write_var2(Instance *caller, int *params);
int modtext_move_text(Instance *caller, int *params);
int modtext_move_text2(Instance *caller, int *params);
int modtext_delete_text(Instance *caller, int *params);
int modtext_write_in_map(Instance *caller, int *params);
int modtext_text_width(Instance *caller, int *params);
int modtext_text_height(Instance *caller, int *params);
int modtext_get_text_color(Instance *caller, int *params);
int modtext_get_text_color2(Instance *caller, int *params);
int modtext_set_text_color(Instance *caller, int *params);
int modtext_set_text_color2(Instance *caller, int *params);
