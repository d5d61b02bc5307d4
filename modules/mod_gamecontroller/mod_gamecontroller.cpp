// mod_gamecontroller: the program's game-controller functions, thin over
// input/gamecontroller.
#include "modules/mod_gamecontroller/mod_gamecontroller.h"

#include "core/string_pool.h"
#include "input/gamecontroller.h"
#include "modules/native_args.h"

// Forwards parameter words to the input layer and returns its int unchanged, except for the name,
// which becomes a pool string. The two module entries at the end bracket the calls.
int modgamecontroller_num(Instance *, int *) { return gamecontroller_num(); }
int modgamecontroller_open(Instance *, int *p) { return gamecontroller_open(p[0]); }
int modgamecontroller_close(Instance *, int *p) { return gamecontroller_close(p[0]); }
int modgamecontroller_getbutton(Instance *, int *p) { return gamecontroller_get_button(p[0], p[1]); }
int modgamecontroller_getaxis(Instance *, int *p) { return gamecontroller_get_axis(p[0], p[1]); }
int modgamecontroller_getname(Instance *, int *p) {
    // A null name is replaced before `string_result`, because building a string_view from a null
    // pointer is undefined.
    const char *name = gamecontroller_name(p[0]);
    return string_result(name ? name : "");
}
int modgamecontroller_rumble(Instance *, int *p) { return gamecontroller_rumble(p[0], p[1], p[2], p[3]); }

void mod_gamecontroller_module_initialize(void) { gamecontroller_init(); }
void mod_gamecontroller_module_finalize(void) { gamecontroller_shutdown(); }
