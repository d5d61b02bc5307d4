// SAY and SAY_FAST: write a text and a newline to the log at information
// priority. Both take one string parameter word (released by the function)
// and return nothing useful (result type 0).
#pragma once

struct Instance;

int modsay_say(Instance *caller, int *params);
int modsay_say_fast(Instance *caller, int *params);
