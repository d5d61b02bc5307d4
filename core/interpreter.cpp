// instance_go: runs one instance for one slice.
//
// The run loop (interp_loop.cpp) executes instructions until the instance
// yields, ends, must wait, or the program must stop; this file does what
// happens around it: the entry checks and hooks, and on the way out three
// guarantees. An instance stopped in front of END or RETURN, or killed,
// finishes. A finishing instance gives its waiting caller the result and
// wakes it, then runs its exit handler once or else is destroyed. Every
// slice that returns clears `fresh`, and a pending debugger stop becomes a
// request to the scheduler.
#include "core/dcb.h"
#include "core/instance.h"
#include "core/instance_lists.h"
#include "core/instance_pool.h"
#include "core/interp_internal.h"
#include "core/sysproc.h"

int debug_next;
int trace_sentence = -1;
Instance *trace_instance;

// Hooks may look instances up: pending instances are filed first.
static void call_hooks(InstanceHookFunc *list, int count, Instance *r) {
    if (count) ilist::file_pending();
    for (int i = 0; i < count; i++) list[i](r);
}

static inline void post_hooks(Instance *r) {
    call_hooks(instance_pos_execute_hook_list, instance_pos_execute_hook_count, r);
}

// True when the instruction at the instance's ip is END or RETURN.
static bool at_end(Instance *r) {
    const ProcDef *pd = r->procdef;
    if (!r->code || !r->ip || r->ip < r->code) return false;
    uint64_t pos = (uint64_t)(r->ip - r->code);
    if (pd->code_size <= 0 || pos >= (uint64_t)pd->code_size / 4) return false;
    uint32_t w = *r->ip;
    return w == MN_END || w == MN_RETURN;
}

static void run_exit_handler(Instance *r);

// A finished instance: a caller still waiting for it gets its result; then
// the exit handler runs once, or the instance is destroyed.
static inline __attribute__((always_inline)) void finish(Instance *r, int result) {
    ilist::wake_waiting_caller(r, result);
    if ((LOCWORD(r, LOC_STATUS) & ~STATUS_WAITING_MASK) == STATUS_DEAD || r->exit_entry == 0) {
        instance_destroy(r);
        return;
    }
    run_exit_handler(r);
}

static __attribute__((noinline)) void run_exit_handler(Instance *r) {
    int id = r->live_id;
    ilist::file_pending();   // it lives on for the handler's slice
    LOCWORD(r, LOC_STATUS) = STATUS_DEAD;
    r->ip = r->code ? r->code + r->exit_entry : nullptr;
    instance_go(r);
    if (instance_is(r, id)) post_hooks(r);
}

// The entry steps of a slice; returns the provisional result (the id).
int interp_enter(Instance *r) {
    ipool::note_writes();   // anything may have run since the last slice
    if (debug_DCB > 0) interp_trace_entry(r);
    call_hooks(instance_pre_execute_hook_list, instance_pre_execute_hook_count, r);
    if ((r->break_flag || r->procdef->break_flag) && r != trace_instance) debug_next = 1;
    trace_sentence = -1;
    return LOCWORD(r, LOC_ID);
}

// What happens after the run loop left `r` (whose id was `id`): Leaving,
// Finishing and Returning. Returns instance_go's result.
int interp_leave(Instance *r, int outcome, int result, int id) {
    ipool::note_writes();   // hooks and exit handlers may run
    switch (outcome) {
    case RUN_GONE:
        ilist::file_pending();
        return result;
    case RUN_SUSPEND:
        ilist::file_pending();   // the instance waits, filed everywhere
        result = 0;
        post_hooks(r);
        break;
    case RUN_FINISH:
        finish(r, result);
        break;
    case RUN_LEAVE:
        if (at_end(r) || LOCWORD(r, LOC_STATUS) == STATUS_KILLED) finish(r, result);
        else {
            ilist::file_pending();   // the instance lives on, filed everywhere
            post_hooks(r);
        }
        break;
    }
    if (instance_is(r, id) && LOCWORD(r, LOC_STATUS) != STATUS_KILLED && r->fresh) r->fresh = 0;
    if (debug_next && trace_sentence != -1) {
        force_debug = 1;
        debug_next = 0;
    }
    return result;
}

int instance_go(Instance *r) {
    if (!r) return 0;
    int id = r->live_id;
    int result = interp_enter(r);
    int outcome = must_exit ? RUN_LEAVE : interp_run(r, &result);
    return interp_leave(r, outcome, result, id);
}
