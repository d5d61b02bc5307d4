// mod_proc: scans, status queries, LET_ME_ALONE, EXIT, the exec hook, the
// local fixups and the function table.
//
// GET_ID keeps its scan state in the caller's own locals: `type_scan` and
// `context` for a scan over one type, `id_scan` for a scan over all
// instances. `context` holds the id of the next instance of the type to
// examine (0: start again from the newest, -1: the scan is exhausted), never
// a native pointer. The exec hook clears all three before every slice.
#include "modules/mod_proc/mod_proc.h"

#include <SDL.h>

#include <cstdio>

#include "core/fixup.h"
#include "core/string_pool.h"
#include "modules/mod_proc/mod_proc_locals.h"
#include "modules/modules.h"

namespace {

constexpr int FALLBACK_WORD[PL_COUNT] = {LOC_ID, LOC_PROCESS_TYPE, LOC_STATUS, -1, -1, -1, -1};
constexpr int CONTEXT_END = -1;

int32_t scratch_word;

int id_of(Instance *r) { return proc_local(r, PL_ID); }

// The next alive instance of `type` after the cursor in `context`, advancing it.
int next_of_type(Instance *me, int type) {
    const VarInt context = proc_local(me, PL_CONTEXT);
    Instance *r;
    if (context == 0) {
        r = hashed_by_type ? hashed_by_type[type] : nullptr;
    } else {
        r = context == CONTEXT_END ? nullptr : proc_by_id(context);
        // The cursor's instance is gone (or never was one of this type):
        // the scan is over and the next call starts again.
        if (!r || proc_local(r, PL_PROCESS_TYPE) != type) {
            context = 0;
            return 0;
        }
    }
    for (; r; r = r->next_by_type) {
        if (!proc_alive(r)) continue;
        context = r->next_by_type ? r->next_by_type->live_id : CONTEXT_END;
        return id_of(r);
    }
    context = 0;
    return 0;
}

// The next alive instance in the all-list after the one in `id_scan`.
int next_of_all(Instance *me) {
    const VarInt id_scan = proc_local(me, PL_ID_SCAN);
    Instance *r = instance_first();
    if (id_scan) {
        Instance *last = proc_by_id(id_scan);
        if (!last) return 0;
        r = last->next;
    }
    for (; r; r = r->next)
        if (proc_alive(r)) return id_scan = id_of(r);
    return 0;
}

void log_exit_message(int message) {
    const char *text = string_get(message);
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "%s\n", text ? text : "");
    fflush(stdout);
    string_discard(message);
}

int request_exit(int value) {
    exit_value = value;
    must_exit = 1;
    return 1;
}

}  // namespace

VarInt proc_local(Instance *r, ProcLocal which) {
    const DlVarFixup &f = mod_proc_locals_fixup[which];
    if (fixup_local_bound(f, 4)) return instance_local<int32_t>(r, f.data);
    if (FALLBACK_WORD[which] >= 0) return VarInt(&r->locals[FALLBACK_WORD[which]]);
    scratch_word = 0;
    return VarInt(&scratch_word);
}

int modproc_get_id(Instance *me, int *params) {
    const int type = params[0];
    if (!me) return 0;
    if (type == 0) {
        proc_local(me, PL_TYPE_SCAN) = 0;
        return next_of_all(me);
    }
    if (!proc_is_type(type)) return 0;
    proc_local(me, PL_ID_SCAN) = 0;
    if (proc_local(me, PL_TYPE_SCAN) != type) {
        proc_local(me, PL_CONTEXT) = 0;
        proc_local(me, PL_TYPE_SCAN) = type;
    }
    return next_of_type(me, type);
}

int modproc_get_status(Instance *, int *params) {
    Instance *r = proc_by_id(params[0]);
    return r ? proc_local(r, PL_STATUS) : 0;
}

int modproc_running(Instance *, int *params) {
    const int target = params[0];
    if (target >= FIRST_INSTANCE_ID) {
        Instance *r = proc_by_id(target);
        return r && proc_alive(r) ? 1 : 0;
    }
    int found = 0;
    proc_for_each_of_type(target, [&found](Instance *r) { found |= proc_alive(r); });
    return found;
}

int modproc_let_me_alone(Instance *me, int *) {
    for (Instance *r = instance_first(); r; r = r->next) {
        const VarInt status = proc_local(r, PL_STATUS);
        if (r != me && (status & ~STATUS_WAITING_MASK)) status = (status & STATUS_WAITING_MASK) | STATUS_KILLED;
    }
    if (me && proc_local(me, PL_STATUS) > STATUS_KILLED) proc_local(me, PL_STATUS) = STATUS_RUNNING;
    return 1;
}

int modproc_exit(Instance *, int *params) {
    for (Instance *r = instance_first(); r; r = r->next) proc_local(r, PL_STATUS) = STATUS_KILLED;
    log_exit_message(params[0]);
    return request_exit(params[1]);
}

int modproc_exit_1(Instance *, int *params) {
    log_exit_message(params[0]);
    return request_exit(0);
}

int modproc_exit_0(Instance *, int *) { return request_exit(0); }

void modproc_process_exec_hook(Instance *r) {
    proc_local(r, PL_TYPE_SCAN) = 0;
    proc_local(r, PL_ID_SCAN) = 0;
    proc_local(r, PL_CONTEXT) = 0;
}

const ExportedFunction mod_proc_exported_functions[] = {
    {"GET_ID", "I", TYPE_INT, modproc_get_id},
    {"GET_STATUS", "I", TYPE_INT, modproc_get_status},
    {"SIGNAL", "II", TYPE_INT, modproc_signal},
    {"SIGNAL_ACTION", "II", TYPE_INT, modproc_signal_action},
    {"SIGNAL_ACTION", "III", TYPE_INT, modproc_signal_action3},
    {"LET_ME_ALONE", "", TYPE_INT, modproc_let_me_alone},
    {"EXIT", "SI", TYPE_INT, modproc_exit},
    {"EXIT", "S", TYPE_INT, modproc_exit_1},
    {"EXIT", "", TYPE_INT, modproc_exit_0},
    {"EXISTS", "I", TYPE_INT, modproc_running},
    {nullptr, nullptr, 0, nullptr},
};
