// Run-time error report (see runtime_error.h).
#include "core/runtime_error.h"

#include <SDL.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/dcb.h"
#include "core/instance.h"
#include "core/opcodes.h"

namespace {

// Needs a non-null instance; a missing definition or name gives "(?)", so the report can still be
// printed.
const char *process_name(const Instance *r) {
    return r->procdef && r->procdef->name ? r->procdef->name : "(?)";
}

// The last source sentence, as "file:line: text", when the image has it.
bool source_position(char *buf, size_t size) {
    if (trace_sentence == -1 || !dcb.sourcefiles) return false;
    uint32_t file = (uint32_t)trace_sentence >> 20, line = trace_sentence & 0xFFFFF;
    if (file >= dcb.data.source_file_count || !dcb.sourcefiles[file]) return false;
    if (line < 1 || (int)line > dcb.sourcecount[file]) return false;
    snprintf(buf, size, "%s:%u: %s", dcb.sourcefiles[file], line, dcb.sourcelines[file][line - 1]);
    return true;
}

// The instruction the instance stopped at, as written in assembly
// ("push.string", "div"), or "" when its position is outside its code.
std::string instruction_text(const Instance *r, long *position) {
    if (!r->code || !r->ip || !r->procdef) return "";
    *position = r->ip - r->code;
    // code_size is in bytes and the position in 32-bit words: a size of 48 allows positions 0 to
    // 11.
    if (*position < 0 || *position >= r->procdef->code_size / 4) return "";
    uint32_t word = *r->ip;
    const char *name = opcode_info[opcode_base(word)].name;
    if (!name) return "";
    std::string text = name;
    const char *mod = opcode_modifier(word) ? modifier_name(opcode_modifier(word)) : nullptr;
    if (mod) text += std::string(".") + mod;
    // The unsigned char cast matters because tolower is undefined for negative values other than
    // EOF.
    for (char &c : text) c = (char)tolower((unsigned char)c);
    return text;
}

// Either half may be missing: the line then carries only the instruction or only the source, and
// is dropped when both are absent. A null instance logs nothing, even if a source sentence is
// known.
void log_position(Instance *r) {
    char where[2300];
    if (!r || !dcb.data.source_file_count) return;
    long position = 0;
    std::string op = instruction_text(r, &position);
    bool has_source = source_position(where, sizeof where);
    if (op.empty() && !has_source) return;
    std::string line = "    at";
    if (!op.empty()) line += " " + op + " (code position " + std::to_string(position) + ")";
    if (has_source) line += std::string(op.empty() ? " " : " in ") + where;
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s\n", line.c_str());
}

void log_error(Instance *r, const char *fmt, va_list ap) {
    // vsnprintf cuts a message at 1023 characters plus the NUL.
    char msg[1024];
    vsnprintf(msg, sizeof msg, fmt, ap);
    if (r)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "ERROR: Runtime error in %s(%d) - %s\n", process_name(r),
                     LOCWORD(r, LOC_ID), msg);
    else
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "ERROR: Runtime error - %s\n", msg);
    log_position(r);
}

}  // namespace

// Uses exit, so atexit handlers and static destructors still run.
void runtime_fail() {
    fflush(stdout);
    exit(1);
}

void runtime_error(Instance *r, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    log_error(r, fmt, ap);
    va_end(ap);
    runtime_fail();
}

void runtime_stack_overflow(Instance *r, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    log_error(r, fmt, ap);
    va_end(ap);
    // Without an instance there is no name or depth to print, so only the general error appears.
    if (r)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "stack overflow in process %s (call depth %d)\n", process_name(r),
                     r->ncall_depth);
    runtime_fail();
}

void runtime_out_of_memory(const char *what) {
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "ERROR: Runtime error - Out of memory (%s)\n", what);
    runtime_fail();
}
