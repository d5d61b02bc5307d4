// The assembler's directives, data blocks and processes (syntax in
// docs/assembly.md). Instruction lines are encoded in asm_code.cpp.
#include "tools/image/assembler.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/sysproc.h"
#include "tools/image/asm_modules.h"
#include "tools/image/asm_state.h"
#include "tools/image/asm_syntax.h"

namespace orv {

namespace {

// Builds an ImageModel from assembly text in one pass over the lines, with patching for names that
// may be defined later. run tokenizes a line and top_line hands it to directive or, inside a
// process, to code_line; block directives consume their own lines by moving the shared next_line_
// forward. Label uses are filled in by end_process and process names by finish. start_layout has
// to run before other data is declared, because the reserved variables take the first offsets. An
// error does not stop the pass, so one run can report several, up to this limit.
constexpr size_t MAX_ERRORS = 50;

// The layout the run-time relies on: argument count, 33 argument strings and
// the system identifier in global words 0..34; the eleven reserved locals.
const char RESERVED_GLOBALS[] = "INT argc; STRING argv[32]; INT os_id;";
// The order fixes the offsets: id is word 0, the five struct members are words 1..5, and father to
// priority are words 6..10.
const char RESERVED_LOCALS[] =
    "INT id;"
    "STRUCT reserved INT process_type, frame_share, status, prev_status, sorted_priority; END"
    " INT father, son, smallbro, bigbro, priority;";

// A position past the end answers false, so callers may look beyond the last token without a
// bounds check of their own.
bool is_punct(const Tokens &t, size_t at, const char *p) {
    return at < t.size() && t[at].kind == Tok::Punct && t[at].text == p;
}

// The token is upper-cased before the comparison, so `w` must be written in upper case.
bool is_word(const Tokens &t, size_t at, const char *w) {
    return at < t.size() && t[at].kind == Tok::Word && asm_upper(t[at].text) == w;
}

// When the lexer fails, `err` is set and the tokens may stop short of the line's end, so callers
// test `err` before they use them.
Tokens tokenize(const std::string &line, int number, std::string &err) {
    Lexer lex(line, number, true);
    Tokens out;
    for (;;) {
        Token t = lex.next();
        if (t.kind == Tok::End || t.kind == Tok::Newline) break;
        out.push_back(t);
    }
    if (lex.failed()) err = lex.error();
    return out;
}

// Binary mode keeps the bytes of embedded files unchanged. Assembly text is read the same way; the
// Assembler constructor drops its carriage returns.
bool read_file(const std::string &path, std::string &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

} // namespace

Assembler::Assembler(const std::string &text, const std::string &file, const AsmOptions &options,
                     ImageModel &out, std::vector<std::string> &errors)
    : file_(file), options_(options), image_(out), errors_(errors) {
    // Whatever the caller's model held is discarded, even if the assembly fails later.
    image_ = ImageModel{};
    decl_.image = &image_;
    std::string line;
    // Blank lines stay as entries so that index + 1 is the line number in messages: "a\r\n\nb"
    // gives "a", "" and "b", the last one added after the loop.
    for (char c : text) {
        if (c == '\n') {
            lines_.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines_.push_back(line);
}

void Assembler::error(int line, const std::string &message) {
    if (errors_.size() < MAX_ERRORS)
        errors_.push_back(file_ + ":" + std::to_string(line) + ": " + message);
}

bool Assembler::run() {
    // The caller's vector may already hold messages, so success is judged by whether it grew, not
    // by whether it is empty.
    size_t before = errors_.size();
    // Added before any .source line is read, which makes it source file 0, the number that debug
    // sentences refer to.
    if (options_.debug) image_.sources.push_back(options_.source_name.empty() ? file_ : options_.source_name);
    while (next_line_ < lines_.size()) {
        // next_line_ is the index of the next unread line, so once incremented it equals the
        // 1-based number of the line taken here. It moves before the line is handled, so a block
        // directive continues with the line below.
        int number = (int)++next_line_;
        std::string err;
        Tokens t = tokenize(lines_[number - 1], number, err);
        if (!err.empty()) {
            error(number, err);
            continue;
        }
        if (!t.empty()) top_line(t, number);
    }
    finish();
    return errors_.size() == before;
}

void Assembler::top_line(const Tokens &t, int line) {
    // .word starts with a dot as well; directive passes it on to code_line when a process is open.
    if (t[0].kind == Tok::Word && t[0].text[0] == '.') return directive(t, line);
    if (!proc_) return error(line, "instruction outside a process");
    code_line(t, line);
}

// --- shared helpers -------------------------------------------------------

bool Assembler::number(const Tokens &t, size_t &at, int line, uint32_t &value) {
    // The minus arrives as its own token. It is joined to the digits again so that asm_parse_int
    // applies the signed range: "-" and "5" become "-5", which is 0xFFFFFFFB.
    bool neg = is_punct(t, at, "-");
    if (neg) at++;
    auto v = at < t.size() && t[at].kind == Tok::Number ? asm_parse_int((neg ? "-" : "") + t[at].text)
                                                        : std::nullopt;
    if (!v) {
        error(line, at < t.size() ? "expected a number, not '" + t[at].text + "'" : "expected a number");
        return false;
    }
    value = *v;
    at++;
    return true;
}

bool Assembler::end_of_line(const Tokens &t, size_t at, int line) {
    if (at >= t.size()) return true;
    error(line, "unexpected '" + t[at].text + "'");
    return false;
}

// NAME, "name" or #code. `create`: an unknown name becomes a new identifier.
bool Assembler::name_ref(const Tokens &t, size_t &at, int line, uint32_t &code, bool create) {
    // The number after '#' is taken as the code itself, without looking for an identifier that has
    // it.
    if (is_punct(t, at, "#")) {
        at++;
        return number(t, at, line, code);
    }
    if (at >= t.size() || (t[at].kind != Tok::Word && t[at].kind != Tok::String) ||
        (t[at].kind == Tok::Word && t[at].text.find('.') != std::string::npos)) {
        error(line, "expected a name");
        return false;
    }
    // A bare word is upper-cased, while a quoted name keeps its case: main and "MAIN" are the same
    // name, "main" is another.
    std::string name = t[at].kind == Tok::Word ? asm_upper(t[at].text) : t[at].text;
    at++;
    if (!create) {
        // With duplicate names the first identifier wins.
        for (size_t i = 0; i < image_.identifiers.size(); i++)
            if (image_.identifiers[i].name == name) {
                code = identifier_code(image_, i);
                return true;
            }
        error(line, "unknown name '" + name + "'");
        return false;
    }
    code = image_.ident(name);
    return true;
}

// Answers the index in image_.processes, not the identifier code. Only the first identifier of
// that name counts; the result is -1 when there is none or when no process has its code as id.
int Assembler::find_process(const std::string &name) const {
    for (size_t i = 0; i < image_.identifiers.size(); i++) {
        if (image_.identifiers[i].name != name) continue;
        uint32_t code = identifier_code(image_, i);
        for (size_t p = 0; p < image_.processes.size(); p++)
            if (image_.processes[p].id == code) return (int)p;
        return -1;
    }
    return -1;
}

// --- directives -------------------------------------------------------------

void Assembler::directive(const Tokens &t, int line) {
    std::string d = asm_lower(t[0].text);
    size_t at = 1;
    if (d == ".explicit") {
        // Setting started_ below turns start_layout into a no-op, so an explicit text gets no
        // reserved variables.
        if (started_) return error(line, ".explicit must come before everything else");
        explicit_ = true;
        started_ = true;
        return (void)end_of_line(t, at, line);
    }
    // Handled before start_layout, so a .version line may stand above .explicit.
    if (d == ".version") {
        uint32_t v;
        if (number(t, at, line, v) && end_of_line(t, at, line)) image_.version = v;
        return;
    }
    // From here on the automatic layout exists, and a later .explicit is refused.
    start_layout(line);
    // An open process accepts only the directives in this block. The rest are refused, which
    // catches a forgotten .end at the next .process or .globals.
    if (proc_) {
        if (d == ".end") return end_process(line);
        // This is the same block that a parameter list may already have filled, so parameters come
        // before private data.
        if (d == ".private") return data_block(process().privates, line, "private data");
        if (d == ".public") return data_block(process().publics, line, "public data");
        // A number is the entry position itself and is stored at once. A label may be defined
        // further down, so it is kept with its line for end_process to resolve.
        if (d == ".onexit" || d == ".onerror") {
            if (at >= t.size() || t[at].kind == Tok::String) return error(line, "expected a label");
            bool exit = d == ".onexit";
            if (t[at].kind == Tok::Number) {
                uint32_t v;
                if (!number(t, at, line, v) || !end_of_line(t, at, line)) return;
                (exit ? process().exit_entry : process().error_entry) = v;
                return;
            }
            (exit ? proc_state_.exit_label : proc_state_.error_label) = asm_upper(t[at].text);
            (exit ? proc_state_.exit_line : proc_state_.error_line) = line;
            return (void)end_of_line(t, at + 1, line);
        }
        if (d == ".word") return code_line(t, line);
        return error(line, "'" + t[0].text + "' is not allowed inside a process (missing .end?)");
    }
    if (d == ".import") return import(t, line);
    if (d == ".ident") return ident(t, line);
    if (d == ".string") {
        if (at >= t.size() || t[at].kind != Tok::String) return error(line, "expected a \"string\"");
        image_.strings.push_back(t[at].text);
        return (void)end_of_line(t, at + 1, line);
    }
    if (d == ".source") {
        if (at >= t.size() || t[at].kind != Tok::String) return error(line, "expected a \"file name\"");
        image_.sources.push_back(t[at].text);
        return (void)end_of_line(t, at + 1, line);
    }
    if (d == ".sysproc") return sysproc(t, line);
    if (d == ".file") return file(t, line);
    if (d == ".globals") {
        // Own data begins here, which closes the door for .import in the automatic layout.
        program_data_ = true;
        return data_block(image_.globals, line, "globals");
    }
    if (d == ".locals") {
        program_data_ = true;
        return data_block(image_.locals, line, "locals");
    }
    if (d == ".varspace") return varspace(line);
    if (d == ".process" || d == ".function") return begin_process(t, line, d == ".function");
    if (d == ".end") return error(line, ".end without a block");
    error(line, "unknown directive '" + t[0].text + "'");
}

// Lines up to the next line that starts with .end, as one text.
bool Assembler::collect_block(int line, std::string &text, int &first_line) {
    // The number of the line below the directive; decl_parse counts from it, so its errors point
    // into the assembly file.
    first_line = (int)next_line_ + 1;
    while (next_line_ < lines_.size()) {
        const std::string &l = lines_[next_line_++];
        std::string err;
        Tokens t = tokenize(l, (int)next_line_, err);
        // A line that does not tokenize is kept as part of the body, which leaves the declaration
        // parser to report it.
        if (err.empty() && !t.empty() && asm_lower(t[0].text) == ".end") {
            // Extra words after .end are reported, but the block still closes, so the lines below
            // are read normally.
            end_of_line(t, 1, (int)next_line_);
            return true;
        }
        text += l + "\n";
    }
    error(line, "missing .end of this block");
    return false;
}

void Assembler::data_block(ImageData &block, int line, const char *what) {
    std::string text;
    int first;
    if (!collect_block(line, text, first)) return;
    DeclError err;
    if (!decl_parse(text, decl_, block, DECL_RAW, err, first))
        error(err.line, std::string(what) + ": " + err.message);
}

void Assembler::varspace(int line) {
    std::string text;
    int first;
    if (!collect_block(line, text, first)) return;
    // Parsed into a scratch block so that initial values and strings show up and can be refused.
    // Only the variable table is kept.
    ImageData members;
    DeclError err;
    if (!decl_parse(text, decl_, members, DECL_RAW, err, first)) return error(err.line, "varspace: " + err.message);
    if (!members.bytes.empty() || !members.strings.empty())
        return error(line, "a varspace holds only var lines");
    image_.varspaces.push_back(members.vars);
}

// Unless the text is explicit: the empty string as constant 0 (the value of
// every string variable without an initial value) and the reserved layout.
void Assembler::start_layout(int line) {
    if (started_) return;
    started_ = true;
    image_.constant("");
    DeclError err;
    // Both blocks are still empty at this point, which is what gives the reserved variables their
    // fixed offsets. The locals are skipped if the globals fail.
    if (!decl_parse(RESERVED_GLOBALS, decl_, image_.globals, 0, err) ||
        !decl_parse(RESERVED_LOCALS, decl_, image_.locals, 0, err))
        error(line, "reserved layout: " + err.message);
}

void Assembler::import(const Tokens &t, int line) {
    size_t at = 1;
    if (at >= t.size() || (t[at].kind != Tok::Word && t[at].kind != Tok::String))
        return error(line, "expected a module name");
    std::string name = t[at].text;
    if (!end_of_line(t, at + 1, line)) return;
    if (explicit_) { // literal: any name the image holds
        image_.imports.push_back(name);
        modules_.push_back(name);
        return;
    }
    if (!asm_module(name)) return error(line, "unknown module '" + name + "'");
    // Module variables share the global and local blocks with the program, so a late import would
    // place them behind the program's own.
    if (program_data_) return error(line, ".import must come before the program's declarations and processes");
    // The closure can name modules that an earlier import brought in. Those are skipped, because a
    // second layout would declare their variables again.
    for (const std::string &m : asm_module_closure({name})) {
        bool have = false;
        for (const std::string &h : modules_) have = have || h == m;
        if (have) continue;
        modules_.push_back(m);
        image_.imports.push_back(m);
        layout_module(m, line);
    }
}

// The module's types, globals and locals, as a compiler lays them out.
void Assembler::layout_module(const std::string &name, int line) {
    const ModuleRecord *m = asm_module(name);
    struct Part {
        const char *text;
        ImageData *block;
        const char *what;
    } parts[] = {
        {m->types_def, &image_.globals, "types"},
        {m->globals_def, &image_.globals, "globals"},
        {m->locals_def, &image_.locals, "locals"},
    };
    // Types go first, through the shared decl_, since the variable declarations that follow may
    // use them.
    for (const Part &p : parts) {
        if (!p.text || !*p.text) continue;
        ImageData scratch;
        // The types text gets a scratch block, so a variable declared there is caught below
        // instead of taking space among the globals.
        ImageData &target = strcmp(p.what, "types") == 0 ? scratch : *p.block;
        DeclError err;
        if (!decl_parse(p.text, decl_, target, DECL_MERGE, err))
            error(line, "module " + name + " " + p.what + ", line " + std::to_string(err.line) + ": " + err.message);
        else if (&target == &scratch && !scratch.vars.empty())
            error(line, "module " + name + " types declare variables");
    }
}

// Appends a record each time, without looking for an existing one of that name. The code is set
// only when "= N" is given.
void Assembler::ident(const Tokens &t, int line) {
    size_t at = 1;
    if (at >= t.size() || (t[at].kind != Tok::Word && t[at].kind != Tok::String))
        return error(line, "expected a name");
    ImageIdentifier id;
    id.name = t[at].kind == Tok::Word ? asm_upper(t[at].text) : t[at].text;
    at++;
    if (is_punct(t, at, "=")) {
        at++;
        uint32_t code;
        if (!number(t, at, line, code)) return;
        id.code = code;
    }
    if (end_of_line(t, at, line)) image_.identifiers.push_back(id);
}

// .sysproc NAME "sig" [returns TYPE] [code N]
void Assembler::sysproc(const Tokens &t, int line) {
    size_t at = 1;
    ImageSysProc p;
    if (!name_ref(t, at, line, p.id, true)) return;
    if (at >= t.size() || t[at].kind != Tok::String) return error(line, "expected a \"signature\"");
    p.signature = t[at++].text;
    bool have_type = false, have_code = false;
    // The two clauses may come in either order; if one is repeated, the last value stands.
    while (at < t.size()) {
        if (is_word(t, at, "RETURNS")) {
            at++;
            // A word that is no type name falls through to number, which reports it.
            if (at < t.size() && t[at].kind == Tok::Word && asm_type_code(t[at].text) >= 0) {
                p.type = (uint32_t)asm_type_code(t[at++].text);
            } else if (!number(t, at, line, p.type)) {
                return;
            }
            have_type = true;
        } else if (is_word(t, at, "CODE")) {
            at++;
            if (!number(t, at, line, p.code)) return;
            have_code = true;
        } else {
            return (void)end_of_line(t, at, line);
        }
    }
    if (!have_type) {
        // Without a RETURNS clause the type comes from the first match among the modules imported
        // so far, so the .import has to stand above this line.
        std::string name = t[1].kind == Tok::Word ? asm_upper(t[1].text) : "";
        auto found = asm_find_functions(modules_, name, p.signature);
        if (found.empty()) return error(line, "no imported module exports this function; give its return type");
        p.type = (uint32_t)found[0].fn->type;
    }
    if (!have_code) {
        p.code = 0;
        // One above the highest code in use, not the count, since given codes may leave gaps:
        // after 0 and 7 comes 8. The first function gets 0.
        for (const ImageSysProc &s : image_.sysprocs) p.code = std::max(p.code, s.code + 1);
    }
    image_.sysprocs.push_back(p);
}

// .file "name" [flag N] from "path" | hex "..." {"..."}
void Assembler::file(const Tokens &t, int line) {
    size_t at = 1;
    ImageFile f;
    if (at >= t.size() || t[at].kind != Tok::String) return error(line, "expected a \"file name\"");
    f.name = t[at++].text;
    if (is_word(t, at, "FLAG")) {
        at++;
        uint32_t v;
        if (!number(t, at, line, v)) return;
        if (v > 255) return error(line, "flag must be 0..255");
        f.flag = (uint8_t)v;
    }
    if (is_word(t, at, "FROM")) {
        at++;
        if (at >= t.size() || t[at].kind != Tok::String) return error(line, "expected a \"path\"");
        std::string path = t[at++].text;
        // Only relative paths are joined to base_dir; one that starts with '/' is used as written.
        if (!path.empty() && path[0] != '/' && !options_.base_dir.empty()) path = options_.base_dir + "/" + path;
        std::string data;
        if (!read_file(path, data)) return error(line, "cannot read '" + path + "'");
        f.data.assign(data.begin(), data.end());
    } else if (is_word(t, at, "HEX")) {
        at++;
        // Neighbouring strings are joined, so long data can be split up: "0aff" "10" gives three
        // bytes. Each string must hold whole bytes.
        for (; at < t.size() && t[at].kind == Tok::String; at++) {
            std::string bytes;
            if (!asm_unhex(t[at].text, bytes)) return error(line, "bad hex string");
            f.data.insert(f.data.end(), bytes.begin(), bytes.end());
        }
    } else {
        return error(line, "expected 'from \"path\"' or 'hex \"...\"'");
    }
    if (end_of_line(t, at, line)) image_.files.push_back(f);
}

// .process NAME [(params)] [params N] [flags N]; .function adds the
// wait-for-return flag.
void Assembler::begin_process(const Tokens &t, int line, bool function) {
    program_data_ = true;
    size_t at = 1;
    std::string name = at < t.size() ? asm_upper(t[at].text) : "";
    // An explicit text may repeat a name, since it spells out the image's records literally.
    if (!explicit_ && at < t.size() && t[at].kind == Tok::Word && find_process(name) >= 0)
        return error(line, "process '" + name + "' is already defined");
    ImageProcess p;
    if (!name_ref(t, at, line, p.id, true)) return;
    p.flags = function ? PROC_FLAG_WAIT_RETURN : 0;
    // The record is added and proc_ set before the rest of the header is checked. A bad parameter
    // list then costs one message, and the body lines are not reported as outside a process.
    image_.processes.push_back(p);
    proc_ = true;
    proc_state_ = ProcState{};
    // The process is remembered by index, which stays valid when further processes are added.
    proc_state_.index = image_.processes.size() - 1;
    proc_state_.line = line;
    if (is_punct(t, at, "(")) {
        size_t close = at;
        while (close < t.size() && !is_punct(t, close, ")")) close++;
        if (close >= t.size()) return error(line, "missing ')'");
        // The declaration parser wants text, not tokens, so the list is cut from the source line
        // by token position: "(INT a, STRING b)" yields "INT a, STRING b".
        const std::string &text = lines_[line - 1];
        std::string list = text.substr(t[at].pos + 1, t[close].pos - t[at].pos - 1);
        if (!parameters(list, line)) return;
        at = close + 1;
    }
    while (at < t.size()) {
        uint32_t v;
        if (is_word(t, at, "PARAMS")) {
            at++;
            if (!number(t, at, line, v)) return;
            // Replaces the count taken from a parameter list, if there was one.
            process().params = v;
        } else if (is_word(t, at, "FLAGS")) {
            at++;
            if (!number(t, at, line, v)) return;
            // Replaces the whole value, including the flag that .function set.
            process().flags = v;
        } else {
            return (void)end_of_line(t, at, line);
        }
    }
}

// "INT a, STRING b": private variables at words 0, 1 ...
bool Assembler::parameters(const std::string &list, int line) {
    std::string text;
    // Turns the list into declarations: "INT a, STRING b" becomes "INT a; STRING b;" once the last
    // semicolon is added. A blank list is valid and leaves the count as it was.
    for (char c : list) text += c == ',' ? ';' : c;
    if (text.find_first_not_of(" \t") == std::string::npos) return true;
    text += ';';
    ImageData &pri = process().privates;
    DeclError err;
    if (!decl_parse(text, decl_, pri, 0, err, line)) {
        error(line, "parameters: " + err.message);
        return false;
    }
    for (size_t i = 0; i < pri.vars.size(); i++) {
        // Parameter i must sit exactly at byte 4 * i and fill one word. In the example, a is at 0
        // and b at 4; an array or a larger struct fails the size test.
        if (pri.vars[i].offset != 4 * i || type_size(pri.vars[i].type, image_.varspaces) != 4) {
            error(line, "parameters must be single 32-bit values (INT, DWORD, FLOAT, STRING, POINTER)");
            return false;
        }
    }
    process().params = (uint32_t)pri.vars.size();
    return true;
}

void Assembler::end_process(int line) {
    ProcState &s = proc_state_;
    ImageProcess &p = process();
    // Labels belong to one process and are resolved only now that its lines have been read, so a
    // jump may name a label further down. The label's value overwrites the code word noted at the
    // use.
    for (const LabelUse &u : s.uses) {
        auto it = s.labels.find(u.label);
        if (it == s.labels.end()) error(u.line, "unknown label '" + u.label + "'");
        else p.code[u.word] = it->second;
    }
    // The references tie each label to its field, so the loop below writes straight into the
    // process record.
    struct Entry {
        const std::string &label;
        int line;
        uint32_t &field;
    } entries[] = {{s.exit_label, s.exit_line, p.exit_entry}, {s.error_label, s.error_line, p.error_entry}};
    for (const Entry &e : entries) {
        // No label was given, so a numeric entry stored by directive stays as it is.
        if (e.label.empty()) continue;
        auto it = s.labels.find(e.label);
        if (it == s.labels.end()) error(e.line, "unknown label '" + e.label + "'");
        else e.field = it->second;
    }
    (void)line;
    proc_ = false;
}

void Assembler::finish() {
    // Gives a text without layout directives, even an empty one, the reserved variables.
    if (!started_) start_layout(1);
    // The open process is closed as well as reported, so its labels are still resolved and unknown
    // ones named.
    if (proc_) {
        error(proc_state_.line, "missing .end of this process");
        end_process(proc_state_.line);
    }
    // Done last, so code can refer to a process defined further down. The word receives the
    // process index, not its identifier code: a use of the third process stores 2.
    for (const ProcUse &u : proc_uses_) {
        int p = find_process(u.name);
        if (p < 0) error(u.line, "unknown process '" + u.name + "'");
        else image_.processes[u.process].code[u.word] = (uint32_t)p;
    }
    // Bare process names are upper-cased, so ".process main" satisfies this. Explicit texts are
    // exempt.
    if (options_.require_main && !explicit_ && find_process("MAIN") < 0)
        error((int)lines_.size(), "no process named MAIN: the program has nowhere to start");
}

bool assemble(const std::string &text, const std::string &file_name, const AsmOptions &options,
              ImageModel &out, std::vector<std::string> &errors) {
    Assembler a(text, file_name, options, out, errors);
    return a.run();
}

bool assemble_file(const std::string &path, AsmOptions options, ImageModel &out,
                   std::vector<std::string> &errors) {
    std::string text;
    if (!read_file(path, text)) {
        // Added directly, without a line number, since there is no Assembler yet to report
        // through.
        errors.push_back(path + ": cannot read the file");
        return false;
    }
    // A folder set by the caller is kept. Otherwise "games/a.asm" gives "games", and a name
    // without a slash gives ".".
    if (options.base_dir.empty()) {
        size_t slash = path.rfind('/');
        options.base_dir = slash == std::string::npos ? "." : path.substr(0, slash);
    }
    return assemble(text, path, options, out, errors);
}

} // namespace orv
