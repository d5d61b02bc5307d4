// Run-time error report (see runtime_error.h).
#include "core/runtime_error.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/dcb.h"
#include "core/instance.h"

// The last source sentence, as "file:line: text", when the image has it.
static bool source_position(char *buf, size_t size) {
    if (trace_sentence == -1 || !dcb.sourcefiles) return false;
    uint32_t file = (uint32_t)trace_sentence >> 20, line = trace_sentence & 0xFFFFF;
    if (file >= dcb.data.source_file_count || !dcb.sourcefiles[file]) return false;
    if (line < 1 || (int)line > dcb.sourcecount[file]) return false;
    snprintf(buf, size, "%s:%u: %s", dcb.sourcefiles[file], line, dcb.sourcelines[file][line - 1]);
    return true;
}

[[noreturn]] static void end_process() {
    fflush(stdout);
    exit(0);
}

void runtime_error(Instance *r, const char *fmt, ...) {
    char msg[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    if (r)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "ERROR: Runtime error in %s(%d) - %s\n",
                     r->procdef && r->procdef->name ? r->procdef->name : "(?)", LOCWORD(r, LOC_ID), msg);
    else
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "ERROR: Runtime error - %s\n", msg);
    char where[2300];
    if (source_position(where, sizeof where))
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "    at %s\n", where);
    end_process();
}

void runtime_out_of_memory(const char *what) {
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "ERROR: Runtime error - Out of memory (%s)\n", what);
    end_process();
}
