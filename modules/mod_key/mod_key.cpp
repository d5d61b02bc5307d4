// mod_key native functions.
#include "modules/mod_key/mod_key.h"

#include "input/keyboard.h"

// Answers a script's key query, reducing the keyboard test to exactly 1 or 0.
int modkey_key(Instance *, int *params) {
    return key_is_down(params[0]) ? 1 : 0;
}
