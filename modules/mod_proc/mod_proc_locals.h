// The local words mod_proc reads and writes, found through its fixups, and
// the instance lookups its functions share.
#pragma once

#include <cstdint>

#include "core/dcb.h"
#include "core/instance.h"
#include "modules/mod_proc/mod_proc.h"

// Index into mod_proc_locals_fixup.
enum ProcLocal {
    PL_ID,
    PL_PROCESS_TYPE,
    PL_STATUS,
    PL_ID_SCAN,
    PL_TYPE_SCAN,
    PL_CONTEXT,
    PL_SIGNAL_ACTION,
    PL_COUNT,
};

// The word `which` of `r`'s local data. A fixup that is unbound (or does not
// lie inside the local data) resolves the reserved words to their fixed
// places and the module's own words to a scratch word that reads as 0.
VarInt proc_local(Instance *r, ProcLocal which);

inline bool proc_alive(Instance *r) { return (proc_local(r, PL_STATUS) & ~0x8001) != 0; }

// The live instance whose id is exactly `id` (ids lie in 65536..131071), or null.
inline Instance *proc_by_id(int id) {
    if (id < FIRST_INSTANCE_ID || id > LAST_INSTANCE_ID) return nullptr;
    Instance *r = instance_get(id);
    return instance_is(r, id) ? r : nullptr;
}

// True for a value that names a process type (1..65535).
inline bool proc_is_type(int target) { return target > 0 && target < FIRST_INSTANCE_ID; }

// Calls f(r) for every instance of `type`, newest first. `f` must not create
// or destroy instances.
template <typename F>
void proc_for_each_of_type(int type, F f) {
    if (!proc_is_type(type) || !hashed_by_type) return;
    for (Instance *r = hashed_by_type[type]; r; r = r->next_by_type) f(r);
}
