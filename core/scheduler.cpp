// The main loop: passes over the instances in descending priority until a
// pass runs nothing, then the frame is complete and the handler hooks run.
//
// A pass hands out candidates through the cursor (instance_next_by_priority,
// which ends every pass with one null). A candidate runs when it is
// finishing or killed (status 0 or 1), when it is the instance to resume
// after debug mode, or when it is alive (status exactly 2) and has not used
// up its frame share (reserved.frame_share at most 99; FRAME(n) adds n).
// The frame-complete step takes 100 from every alive instance's share,
// records the status in reserved.prev_status and re-files instances whose
// priority word changed. Because the very first cursor call returns null,
// the handlers run once before any instance has executed.
#include "core/instance.h"
#include "core/interp_internal.h"
#include "core/run_options.h"
#include "core/sysproc.h"

int must_exit;
int exit_value;
int debug_mode;
int force_debug;

static Instance *resume_instance;   // instance to run first after debug mode
static int resume_id;               // its id (records are reused)
static int ran_in_pass;
static bool program_started;        // some instance has run a slice

static void run_handler_hooks() {
    for (int i = 0; i < handler_hook_count; i++)
        if (handler_hook_list[i].hook) handler_hook_list[i].hook();
}

static bool should_run(Instance *r) {
    int status = LOCWORD(r, LOC_STATUS);
    if (status == STATUS_DEAD || status == STATUS_KILLED || r == resume_instance) return true;
    if (status == STATUS_RUNNING && LOCWORD(r, LOC_FRAME_SHARE) <= 99) {
        for (int i = 0; i < process_exec_hook_count; i++) process_exec_hook_list[i](r);
        return true;
    }
    return false;
}

enum PassResult { PASS_AGAIN, PASS_FRAME_DONE, PASS_EXIT };

static PassResult run_pass() {
    Instance *r;
    if (resume_instance && !(instance_exists(resume_instance) && instance_is(resume_instance, resume_id)))
        resume_instance = nullptr;
    if (resume_instance) {
        r = resume_instance;
    } else {
        ran_in_pass = 0;
        r = instance_next_by_priority();
    }
    for (; r; r = instance_next_by_priority()) {
        if (!should_run(r)) continue;
        ran_in_pass++;
        program_started = true;
        resume_instance = nullptr;
        instance_go(r);
        if (force_debug) {
            debug_mode = 1;
            resume_instance = trace_instance;
            resume_id = trace_instance ? trace_instance->live_id : 0;
            break;
        }
        if (must_exit) return PASS_EXIT;
    }
    if (must_exit) return PASS_EXIT;
    return ran_in_pass || force_debug ? PASS_AGAIN : PASS_FRAME_DONE;
}

// Frame shares, previous status and priority re-filing at the end of a frame.
static void complete_frame() {
    for (Instance *r = instance_first(); r; r = r->next) {
        if (LOCWORD(r, LOC_STATUS) == STATUS_RUNNING) LOCWORD(r, LOC_FRAME_SHARE) -= 100;
        LOCWORD(r, LOC_PREV_STATUS) = LOCWORD(r, LOC_STATUS);
        if (LOCWORD(r, LOC_PRIORITY) != LOCWORD(r, LOC_SORTED_PRIORITY)) {
            instance_dirty(r);   // clamps the priority word
            LOCWORD(r, LOC_SORTED_PRIORITY) = LOCWORD(r, LOC_PRIORITY);
        }
    }
}

int instance_go_all(void) {
    must_exit = 0;
    if (run_options.exact) interp_force_exact = 1;
    program_started = false;
    int frames = 0;   // frames in which the program ran (not the handlers-only first one)
    int hook_runs = 0;   // every frame, the first one included
    while (instance_first()) {
        if (debug_mode) {   // paused: frames of hooks only, not counted by --frames
            run_handler_hooks();
            hook_runs++;
            if (run_options.frame_end) run_options.frame_end(hook_runs, false);
            if (must_exit) break;
            continue;
        }
        PassResult pass = run_pass();
        if (pass == PASS_EXIT) return exit_value;
        if (pass == PASS_AGAIN) continue;

        complete_frame();
        if (!instance_first()) break;
        run_handler_hooks();
        hook_runs++;
        if (program_started) frames++;
        const bool limit = run_options.frames > 0 && frames >= run_options.frames;
        if (run_options.frame_end) run_options.frame_end(hook_runs, limit);
        if (must_exit) break;   // a stop signal, a hook or the frame-end call ended the run
        if (limit) {
            exit_value = 0;
            must_exit = 1;
            break;
        }
        // Re-filing or hooks may have changed the buckets: the next pass
        // starts at the top.
        instance_cursor_restart();
    }
    return exit_value;
}
