// mod_path: unpacks the parameter words and calls the path finder. The two
// PATH_GETXY addresses are checked against the VM address space before any
// point is consumed, so a bad address answers 0 and loses nothing.
#include "modules/mod_path/mod_path.h"

#include <cstdint>
#include <cstring>

#include "core/vm_mem.h"
#include "graphics/grlib.h"
#include "world/path_find.h"

int modpath_find(Instance *, int *params) {
    return path_find(bitmap_get(params[0], params[1]), params[2], params[3], params[4], params[5], params[6]);
}

int modpath_getxy(Instance *, int *params) {
    uint8_t *px = vm_ptr_checked((uint32_t)params[0], 4);
    uint8_t *py = vm_ptr_checked((uint32_t)params[1], 4);
    if (!px || !py) return 0;
    int x, y;
    if (!path_next(&x, &y)) return 0;
    memcpy(px, &x, 4);
    memcpy(py, &y, 4);
    return 1;
}

int modpath_wall(Instance *, int *params) { return path_wall(params[0]); }

void modpath_finalize(void) { path_reset(); }
