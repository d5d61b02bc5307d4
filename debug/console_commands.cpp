// The console's commands: one table row per command (name, help section,
// help text, handler). Every command answers with at least one message.
#include <SDL.h>

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/dcb.h"
#include "core/fixup.h"
#include "core/instance.h"
#include "core/orvex.h"
#include "core/string_pool.h"
#include "core/vm_access.h"
#include "debug/console.h"
#include "debug/console_expr.h"
#include "files/file.h"

// Turns one console line into an action or a listing and sends back the answer.
// debug_console_command looks the first word up in the command table and calls its handler with
// the rest; a line with an unknown first word is evaluated as an expression. Handlers work
// directly on the instance list, the process types and the interpreter's debug flags, and long
// texts go out through send_listing. The watch list lives here between commands and owns its
// expression texts. A handler has to send something on its error paths too, because the other side
// expects an answer to each command.
#define RED "\033[38;2;192;0;0m"
#define GREEN "\033[38;2;0;192;0m"
#define CYAN "\033[38;2;0;192;192m"
#define RESET "\033[0m"

FixupRows debug_locals;

static char *watches[DEBUG_MAX_WATCHES];
static int watch_count;
static int show_color;

// A bound local of `r`, or 0 when the image does not declare it.
static int local(Instance *r, DebugLocal f) {
    // The fallback 0 looks the same as "no relative", so callers need no separate test for an
    // undeclared local. If the family locals are missing altogether, the tree simply prints each
    // instance as a root without children.
    return fixup_local<int32_t>(r, debug_locals[f], 0);
}

// Sends a listing in messages of whole lines, each within the message limit.
static void send_listing(const std::string &text) {
    // Kept well below the 5000-byte message limit, so a piece is not cut when it is formatted for
    // sending.
    constexpr size_t CHUNK = 4000;
    // An empty listing still has to produce one message, so the bare colour reset is sent.
    if (text.empty()) return debug_console_send(RESET);
    size_t pos = 0;
    while (pos < text.size()) {
        // Looks backwards from the size limit for the last newline. With 9000 bytes of text and a
        // newline at offset 3990, the first message holds offsets 0 to 3990 and the next one
        // starts at 3991.
        size_t end = pos + CHUNK >= text.size() ? text.size() : text.rfind('\n', pos + CHUNK);
        // A single line longer than the limit has no newline in reach: rfind then gives npos or a
        // newline before pos, and the line is cut at CHUNK bytes. Otherwise the added 1 keeps the
        // newline with its line and makes pos advance even when the newline sits at pos itself.
        end = end == std::string::npos || end < pos ? pos + CHUNK : end + (end < text.size());
        debug_console_send("%s", text.substr(pos, end - pos).c_str());
        pos = end;
    }
}

// Returns either the type's own name or the caller's buffer, so the result may be used only while
// that buffer is alive. A nameless type 7 that is not the main process is labelled PROC7.
static const char *proc_label(Instance *r, char *buf, size_t size) {
    if (r->procdef && r->procdef->name && *r->procdef->name) return r->procdef->name;
    snprintf(buf, size, r->procdef == mainproc ? "MAIN" : "PROC%d", r->procdef ? r->procdef->type : 0);
    return buf;
}

// Instance named by id, or the newest instance of the named process.
static Instance *find_instance(const char *arg) {
    // A leading digit decides for an id, and atoi stops at the first non-digit. Everything else is
    // looked up as a process type name, which callers pass in upper case.
    if (isdigit((unsigned char)*arg)) return instance_get(atoi(arg));
    ProcDef *proc = procdef_get_by_name(arg);
    if (!proc) return nullptr;
    // The first match in list order wins, so commands given a type name act on a single instance
    // even when several of that type are running.
    for (Instance *r = instance_first(); r; r = r->next)
        if (r->procdef == proc) return r;
    return nullptr;
}

// Copies up to the first space, one output character per input character. debug_console_command
// and cmd_run rely on that equal length to find where the rest of the line begins.
static std::string upper(const char *s) {
    std::string out;
    for (; *s && *s != ' '; s++) out += (char)toupper((unsigned char)*s);
    return out;
}

// ---- Process info -----------------------------------------------------

// One line per instance, children below their father; the depth bound
// keeps a damaged (cyclic) family from looping.
static void tree_line(Instance *r, int depth, std::string &out) {
    char name[32], line[128];
    // The empty string padded to depth * 2 makes the indent, so depth 3 gives six spaces. The [D]
    // mark shows a breakpoint on the instance itself, not one on its type.
    snprintf(line, sizeof line, "%*s %-12s %7d%s\n", depth * 2, "", proc_label(r, name, sizeof name),
             r->live_id, r->break_flag ? " [D]" : "");
    out += line;
    // Tested after the instance's own line is added: an instance at depth 65 is still listed, but
    // its children are not.
    if (depth > 64) return;
    int son = local(r, DEBUG_LOCAL_SON);
    Instance *child = son ? instance_get(son) : nullptr;
    // A non-zero id that resolves to no instance is a broken link, and it is reported inside the
    // listing instead of being skipped silently.
    if (son && !child) {
        snprintf(line, sizeof line, RED "\n**PANIC**\a SON %d does not exist" RESET, son);
        out += line;
    }
    // SON leads to the first child and BIGBRO from one child to the next. A broken BIGBRO link
    // adds its panic line and then ends the walk, since nothing after it can be reached.
    while (child) {
        tree_line(child, depth + 1, out);
        int bro = local(child, DEBUG_LOCAL_BIGBRO);
        Instance *next = bro ? instance_get(bro) : nullptr;
        if (bro && !next) {
            snprintf(line, sizeof line, RED "\n**PANIC**\a BIGBRO %d does not exist" RESET, bro);
            out += line;
        }
        child = next;
    }
}

static void cmd_instances(const char *) {
    std::string out = GREEN "INSTANCES TREE" RESET "\n\n";
    for (Instance *r = instance_first(); r; r = r->next) {
        int father = local(r, DEBUG_LOCAL_FATHER);
        // An instance whose father id no longer resolves is treated as a root; otherwise orphans
        // would be missing from the tree. Instances with a living father are reached through that
        // father's links instead.
        if (!father || !instance_get(father)) tree_line(r, 0, out);
    }
    send_listing(out);
}

static void cmd_globals(const char *) { send_listing(debug_list_globals()); }

static void cmd_locals(const char *arg) {
    if (!*arg) return debug_console_send(RESET "Use: LOCALS process");
    Instance *r = find_instance(upper(arg).c_str());
    // The lookup uses the upper-cased first word, while the message repeats the argument as it was
    // typed.
    if (!r) return debug_console_send(RED "Instance %s does not exist" RESET, arg);
    send_listing(debug_list_locals(r));
}

static void list_block(const char *arg, bool publics) {
    if (!*arg) return debug_console_send(publics ? RESET "Use: PUBLICS process" : RESET "Use: PRIVATES process");
    Instance *r = find_instance(upper(arg).c_str());
    if (!r) return debug_console_send(RED "Instance %s does not exist" RESET, arg);
    send_listing(debug_list_privates(r, publics));
}

static void cmd_privates(const char *arg) { list_block(arg, false); }
static void cmd_publics(const char *arg) { list_block(arg, true); }

// ---- Execution --------------------------------------------------------

static void cmd_go(const char *) {
    // All four flags are cleared together so that an earlier TRACE or NEXTPROC request does not
    // linger. NEXTFRAME runs this same handler.
    debug_mode = force_debug = debug_next = debug_next_process = 0;
    debug_console_send(RESET "OK");
}

static void cmd_trace(const char *) {
    debug_mode = force_debug = 0;
    // Differs from GO in leaving debug_next set, which asks for a stop after one step; a pending
    // next-process request is dropped.
    debug_next = 1;
    debug_next_process = 0;
    debug_console_send(RESET "OK");
}

static void cmd_nextproc(const char *) {
    // The single step is cleared here so that the next stop comes from the next-process flag and
    // not from an earlier TRACE.
    debug_mode = force_debug = debug_next = 0;
    debug_next_process = 1;
    debug_console_send(RESET "OK");
}

// ---- Breakpoints ------------------------------------------------------

static void set_break(const char *arg, int value) {
    // A number selects one instance and a name selects a process type. These are two separate
    // flags: "BREAK 12" marks instance 12, while "BREAK SHIP" marks the type SHIP and leaves the
    // flags of its running instances alone.
    if (isdigit((unsigned char)*arg)) {
        Instance *r = instance_get(atoi(arg));
        if (!r) return debug_console_send(RED "Instance %d does not exist" RESET, atoi(arg));
        r->break_flag = value;
    } else {
        ProcDef *proc = procdef_get_by_name(upper(arg).c_str());
        if (!proc) return debug_console_send(RED "Process type %s does not exist" RESET, arg);
        proc->break_flag = value;
    }
    debug_console_send(RESET "OK");
}

static void cmd_break(const char *arg) {
    // Without an argument the command lists breakpoints, types first and then instances; with one
    // it sets a breakpoint.
    if (*arg) return set_break(arg, 1);
    std::string out = GREEN "PROCESS TYPE BREAKPOINTS" RESET "\n\n";
    for (int i = 0; i < procdef_count; i++)
        if (procs[i].break_flag) out += std::string(RESET) + (procs[i].name ? procs[i].name : "?") + "\n";
    out += "\n" GREEN "PROCESS BREAKPOINTS" RESET "\n\n";
    for (Instance *r = instance_first(); r; r = r->next)
        if (r->break_flag) out += RESET + std::to_string(r->live_id) + "\n";
    send_listing(out);
}

static void cmd_delete(const char *arg) { set_break(arg, 0); }

// Touches the instances alive at this moment and leaves type flags as they are, so DELETEALL does
// not undo BREAKALLTYPES; all_types is its counterpart.
static void all_instances(int value) {
    for (Instance *r = instance_first(); r; r = r->next) r->break_flag = value;
    debug_console_send(RESET "OK");
}

static void all_types(int value) {
    for (int i = 0; i < procdef_count; i++) procs[i].break_flag = value;
    debug_console_send(RESET "OK");
}

static void cmd_breakall(const char *) { all_instances(1); }
static void cmd_deleteall(const char *) { all_instances(0); }
static void cmd_breakalltypes(const char *) { all_types(1); }
static void cmd_deletealltypes(const char *) { all_types(0); }

// ---- Process interaction ----------------------------------------------

static void set_status(Instance *r, int status) {
    const DlVarFixup &x = debug_locals[DEBUG_LOCAL_STATUS];
    // Without a usable four-byte binding for the status local there is nothing to write to, so the
    // call does nothing.
    if (!fixup_local_bound(x, 4)) return;
    const VarInt word = instance_local<int32_t>(r, x.data);
    // Replaces the status but keeps bit 15 of the old word. A word of 0x8002 given status 4
    // becomes 0x8004, and all other old bits are dropped.
    word = (word & 0x8000) | status;
}

static void signal_one(const char *arg, int status) {
    Instance *r = find_instance(upper(arg).c_str());
    if (!r) return debug_console_send(RED "Instance %s does not exist" RESET, arg);
    set_status(r, status);
    debug_console_send(RESET "OK");
}

static void signal_all(const char *arg, int status) {
    ProcDef *proc = procdef_get_by_name(upper(arg).c_str());
    if (!proc) return debug_console_send(RED "Process type %s does not exist" RESET, arg);
    // Every instance of the type is signalled, in contrast to signal_one, which stops at the first
    // match. A known type without running instances still answers OK.
    for (Instance *r = instance_first(); r; r = r->next)
        if (r->procdef == proc) set_status(r, status);
    debug_console_send(RESET "OK");
}

// The numbers are the status codes written into the process: 1 kill, 2 wake up, 3 sleep, 4 freeze.
// The ...ALL forms below must use the same codes.
static void cmd_kill(const char *a) { signal_one(a, 1); }
static void cmd_wakeup(const char *a) { signal_one(a, 2); }
static void cmd_sleep(const char *a) { signal_one(a, 3); }
static void cmd_freeze(const char *a) { signal_one(a, 4); }
static void cmd_killall(const char *a) { signal_all(a, 1); }
static void cmd_wakeupall(const char *a) { signal_all(a, 2); }
static void cmd_sleepall(const char *a) { signal_all(a, 3); }
static void cmd_freezeall(const char *a) { signal_all(a, 4); }

// The argument texts of RUN: separated by commas outside parentheses, the
// whole list optionally in parentheses.
static std::vector<std::string> run_arguments(const char *text) {
    std::string list = text;
    while (!list.empty() && list.back() == ' ') list.pop_back();
    if (list.size() >= 2 && list.front() == '(' && list.back() == ')') list = list.substr(1, list.size() - 2);
    std::vector<std::string> out;
    // A blank list, or a pair of parentheses with nothing inside, means no arguments rather than
    // one empty argument.
    if (list.find_first_not_of(' ') == std::string::npos) return out;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= list.size(); i++) {
        // The end of the text acts as one more comma, so the last argument is pushed by the same
        // code as the others. "1,(2+3)*4" yields "1" and "(2+3)*4".
        const char c = i < list.size() ? list[i] : ',';
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        // Commas inside parentheses belong to the argument. An empty piece, as in "1,,2", is still
        // pushed and later fails to evaluate, so the error names the right position.
        if (c != ',' || depth > 0) continue;
        out.push_back(list.substr(start, i - start));
        start = i + 1;
    }
    return out;
}

// Stores one evaluated argument as parameter word `i` of `r`; false when it
// does not evaluate or `r` has no such parameter.
static bool store_argument(Instance *r, int i, const std::string &text) {
    DebugValue v;
    std::string err;
    // A negative parameter count is treated as zero, which makes every argument index invalid.
    const int params = r->procdef->params > 0 ? r->procdef->params : 0;
    if (i >= params || (i + 1) * 4 > r->private_size + 4 || !debug_eval(text.c_str(), v, err)) return false;
    int32_t word = v.i;
    // Parameters are 32-bit words, so a float is cut towards zero: 2.9 is stored as 2.
    if (v.kind == DebugValue::FLOAT) word = (int32_t)v.f;
    if (v.kind == DebugValue::STRING) {
        // The parameter word holds the id of a new string in the pool, not the characters; v.s
        // disappears when this function returns.
        word = string_new(v.s.c_str());
        string_use(word);
    }
    // Parameters occupy the first words of the private block in order, so the third one is stored
    // at byte 8.
    mem_store<int32_t>(r->privates + 4 * i, word);
    return true;
}

static void cmd_run(const char *arg) {
    std::string name = upper(arg);
    const char *rest = arg + name.size();
    const size_t paren = name.find('(');
    // The name may run straight into its argument list. For "ship(1, 2)" the upper-cased word is
    // "SHIP(1,": it is cut back to SHIP, and rest is moved to the parenthesis in the original
    // text, which keeps the case of the arguments.
    if (paren != std::string::npos) rest = arg + paren, name.resize(paren);
    ProcDef *proc = procdef_get_by_name(name.c_str());
    if (!proc || name.empty()) return debug_console_send(RED "Process %s not found" RESET, name.c_str());
    // The instance has to exist before the arguments are handled, because store_argument writes
    // them into its private block. Any failure from here on must destroy it again.
    Instance *r = instance_new(proc, nullptr);
    if (!r) return debug_console_send(RED "Process %s not found" RESET, name.c_str());
    const std::vector<std::string> args = run_arguments(rest);
    const int params = proc->params > 0 ? proc->params : 0;
    // Runs to the larger of the two counts, so missing and surplus arguments are both rejected.
    // For a process with two parameters, "5" alone passes at i = 0 and fails at i = 1 with
    // "Invalid argument 2".
    for (int i = 0; i < (int)args.size() || i < params; i++) {
        if (i < (int)args.size() && store_argument(r, i, args[i])) continue;
        instance_destroy(r);
        return debug_console_send(RED "Invalid argument %d" RESET, i + 1);
    }
    debug_console_send(RESET "Process %s is executed", name.c_str());
}

// ---- Watches ----------------------------------------------------------

static void cmd_show(const char *arg) {
    if (!*arg) {
        if (!watch_count) return debug_console_send(RED "No expressions availables" RESET);
        // Watches are kept as text and evaluated afresh for each listing. One that no longer
        // evaluates, for instance because its process has ended, shows its error text and stays in
        // the list.
        for (int i = 0; i < watch_count; i++) {
            DebugValue v;
            std::string err;
            bool ok = debug_eval(watches[i], v, err);
            debug_console_send("%d: %s %s", i + 1, watches[i], ok ? debug_value_text(v).c_str() : err.c_str());
        }
        return;
    }
    // Duplicates are found by exact text, so "x+1" and "x + 1" count as two watches.
    for (int i = 0; i < watch_count; i++)
        if (strcmp(watches[i], arg) == 0) return debug_console_send(RED "Already exists" RESET);
    if (watch_count == DEBUG_MAX_WATCHES)
        return debug_console_send(RED "No more expressions are possibles" RESET);
    DebugValue v;
    std::string err;
    // The expression has to evaluate now to be accepted, which keeps mistyped text out of the
    // list.
    if (!debug_eval(arg, v, err)) return debug_console_send("%s", err.c_str());
    // The list needs its own copy, since the argument points into the caller's command line.
    // SHOWDEL, SHOWDELALL and debug_console_reset free these copies.
    char *copy = strdup(arg);
    if (!copy) return debug_console_send(RED "No more expressions are possibles" RESET);
    watches[watch_count++] = copy;
    debug_console_send(RESET "OK");
}

static void cmd_showdel(const char *arg) {
    // Text that does not start with a digit becomes 0, which the range test below rejects. Numbers
    // count from 1, as SHOW prints them.
    int n = isdigit((unsigned char)*arg) ? atoi(arg) : 0;
    if (n < 1 || n > watch_count) return debug_console_send(RED "Invalid argument" RESET);
    free(watches[n - 1]);
    // Closes the gap so that the used entries stay contiguous: deleting number 2 of 5 moves three
    // pointers down one slot, and the later watches are renumbered.
    memmove(&watches[n - 1], &watches[n], (size_t)(watch_count - n) * sizeof *watches);
    watch_count--;
    debug_console_send(RESET "OK");
}

static void cmd_showdelall(const char *) {
    for (int i = 0; i < watch_count; i++) free(watches[i]);
    watch_count = 0;
    debug_console_send(RESET "OK");
}

// ---- Misc -------------------------------------------------------------

static void dump_line(const char *fmt, ...) {
    // Sized for the longest message of 5000 bytes plus the terminator; longer text is truncated.
    char text[5001];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // Passed as an argument rather than as the format, so a percent sign inside a dumped string is
    // not interpreted a second time.
    debug_console_send("%s", text);
}

static void cmd_strings(const char *) { string_dump(dump_line); }

struct ConsoleVar {
    const char *name;
    int *value;
    // Selects eight hexadecimal digits with a trailing h, so 1 prints as 00000001h, a form the
    // expression evaluator also reads.
    bool hex;
};

static int files_value;
// The handlers cmd_show_color, cmd_files and cmd_debug_level pick their rows by index, so the
// order here must match them.
static ConsoleVar console_vars[] = {
    {"SHOW_COLOR", &show_color, true},
    {"FILES", &files_value, false},
    {"DEBUG_LEVEL", &debug_DCB, false},
};

static std::string var_line(const ConsoleVar &v) {
    char buf[80];
    // files_value is a copy of the file layer's counter and is refreshed before every line that is
    // printed, whichever variable that line shows.
    files_value = opened_files;
    snprintf(buf, sizeof buf, v.hex ? RESET "%s = %08Xh\n" : RESET "%s = %d\n", v.name, *v.value);
    return buf;
}

static void cmd_vars(const char *) {
    std::string out;
    for (const ConsoleVar &v : console_vars) out += var_line(v);
    send_listing(out);
}

static void console_var(ConsoleVar &v, const char *arg) {
    if (*arg) {
        DebugValue val;
        std::string err;
        if (!debug_eval(arg, val, err)) return debug_console_send("%s", err.c_str());
        // Strings are refused because the variables are plain ints; a float is accepted and cut
        // towards zero below.
        if (val.kind == DebugValue::STRING) return debug_console_send(RED "Operand is not a number" RESET);
        int n = val.kind == DebugValue::FLOAT ? (int)val.f : val.i;
        if (v.value == &files_value) {
            // FILES shows the file layer's count; it is not the console's to change.
        } else {
            *v.value = n;
        }
    }
    std::string line = var_line(v);
    // var_line ends with a newline for the VARS listing. A decimal variable shown alone drops it,
    // while the hexadecimal one keeps it.
    if (!v.hex) line.pop_back();
    debug_console_send("%s", line.c_str());
}

static void cmd_show_color(const char *a) { console_var(console_vars[0], a); }
static void cmd_files(const char *a) { console_var(console_vars[1], a); }
static void cmd_debug_level(const char *a) { console_var(console_vars[2], a); }

static void cmd_quit(const char *) {
    // The reply goes out first, since no answer could be sent once the program is exiting.
    debug_console_send(RESET "OK");
    orvex_exit(1);
}

// Declared ahead because the table needs the handler's address, while the handler itself walks the
// table.
static void cmd_help(const char *);

struct Command {
    const char *name;
    const char *section;   // null: not listed in the help page
    const char *usage;
    const char *help;
    void (*run)(const char *arg);
};

// Names are compared as whole words, so BREAK and BREAKALL cannot be confused and row order does
// not affect the lookup. Order does matter for HELP: rows of one section must stay adjacent, or
// its heading is printed again.
static const Command commands[] = {
    {"INSTANCES", "Process Info", "INSTANCES", "List all running processes", cmd_instances},
    {"GLOBALS", "Process Info", "GLOBALS", "Show global vars with values", cmd_globals},
    {"LOCALS", "Process Info", "LOCALS proc", "Show a process's local vars", cmd_locals},
    {"PRIVATES", "Process Info", "PRIVATES proc", "Show a process's private vars", cmd_privates},
    {"PUBLICS", "Process Info", "PUBLICS proc", "Show a process's public vars", cmd_publics},
    {"GO", "Execution Commands", "GO", "Continue the execution", cmd_go},
    {"TRACE", "Execution Commands", "TRACE", "Execute one instruction and Debug", cmd_trace},
    {"NEXTFRAME", "Execution Commands", "NEXTFRAME", "Continue to next frame", cmd_go},
    {"NEXTPROC", "Execution Commands", "NEXTPROC", "Continue to next process", cmd_nextproc},
    {"BREAK", "Breakpoints", "BREAK [proc]", "List breakpoints / Set a breakpoint on process", cmd_break},
    {"BREAKALL", "Breakpoints", "BREAKALL", "Set breakpoints on all processes", cmd_breakall},
    {"BREAKALLTYPES", "Breakpoints", "BREAKALLTYPES", "Set breakpoints on all processes types", cmd_breakalltypes},
    {"DELETE", "Breakpoints", "DELETE proc", "Delete a breakpoint", cmd_delete},
    {"DELETEALL", "Breakpoints", "DELETEALL", "Delete all breakpoints on all processess", cmd_deleteall},
    {"DELETEALLTYPES", "Breakpoints", "DELETEALLTYPES", "Delete all breakpoints on all processess types", cmd_deletealltypes},
    {"KILL", "Process Interaction", "KILL proc", "Kill a process", cmd_kill},
    {"WAKEUP", "Process Interaction", "WAKEUP proc", "Wakeup a process", cmd_wakeup},
    {"SLEEP", "Process Interaction", "SLEEP proc", "Sleep a process", cmd_sleep},
    {"FREEZE", "Process Interaction", "FREEZE proc", "Freeze a process", cmd_freeze},
    {"KILLALL", "Process Interaction", "KILLALL proc", "Kill all process with criteria", cmd_killall},
    {"WAKEUPALL", "Process Interaction", "WAKEUPALL proc", "Wakeup all process with criteria", cmd_wakeupall},
    {"SLEEPALL", "Process Interaction", "SLEEPALL proc", "Sleep all process with criteria", cmd_sleepall},
    {"FREEZEALL", "Process Interaction", "FREEZEALL proc", "Freeze all process with criteria", cmd_freezeall},
    {"RUN", "Process Interaction", "RUN proc [args]", "Run a process", cmd_run},
    {"SHOW", "Misc", "SHOW [expression]", "Evaluate and show some expression / List all expressions to show", cmd_show},
    {"SHOWDEL", "Misc", "SHOWDEL ExpID", "Delete an expression (by ID, use SHOW)", cmd_showdel},
    {"SHOWDELALL", "Misc", "SHOWDELALL", "Delete all expression", cmd_showdelall},
    {"STRINGS", "Misc", "STRINGS", "Show all strings in memory", cmd_strings},
    {"VARS", "Misc", "VARS", "Show internals vars", cmd_vars},
    {"QUIT", "Misc", "QUIT", "Kill the program and exit", cmd_quit},
    {"HELP", nullptr, nullptr, nullptr, cmd_help},
    {"SHOW_COLOR", nullptr, nullptr, nullptr, cmd_show_color},
    {"FILES", nullptr, nullptr, nullptr, cmd_files},
    {"DEBUG_LEVEL", nullptr, nullptr, nullptr, cmd_debug_level},
};

static void cmd_help(const char *) {
    std::string out;
    const char *section = nullptr;
    for (const Command &c : commands) {
        if (!c.section) continue;
        // Headings are compared by content because equal string literals need not share one
        // address.
        if (!section || strcmp(section, c.section) != 0) {
            section = c.section;
            // Every heading except the first is preceded by a blank line; the first is recognised
            // by its pointer, just taken from row 0.
            out += std::string(section == commands[0].section ? "" : "\n") + GREEN + section + RESET "\n\n";
        }
        char line[160];
        snprintf(line, sizeof line, CYAN "%-18s" RESET "%s\n", c.usage, c.help);
        out += line;
    }
    out += "\n" GREEN "Keys" RESET "\n\n" CYAN "ALT+C" RESET "             Open the console\n"
           CYAN "ALT+X" RESET "             Exit the program\n";
    send_listing(out);
}

void debug_console_command(const char *line) {
    while (*line == ' ') line++;
    std::string word = upper(line);
    // upper keeps the length, so the word's size is also its length in the original line. The
    // argument is passed on in its original case.
    const char *arg = line + word.size();
    while (*arg == ' ') arg++;
    for (const Command &c : commands) {
        // Commands are tried before expressions, so a program variable that shares a command's
        // name cannot be shown by typing its bare name; "SHOW name" still evaluates it.
        if (word != c.name) continue;
        return c.run(arg);
    }
    DebugValue v;
    std::string err;
    if (!debug_eval(line, v, err)) debug_console_send("%s", err.c_str());
    else debug_console_send("%s", debug_value_text(v).c_str());
}

int debug_console_watch_count(void) { return watch_count; }

// Frees the watches as SHOWDELALL does but sends no message, so it does not need a connected
// server.
void debug_console_reset(void) {
    for (int i = 0; i < watch_count; i++) free(watches[i]);
    watch_count = 0;
    debug_next_process = 0;
    show_color = 0;
}
