// Instruction lines: labels, mnemonics with modifiers, operands by kind, the
// raw .word form and the typedesc helper (syntax in docs/assembly.md).
#include <cstring>

#include "core/opcodes.h"
#include "core/sysproc.h"
#include "tools/image/asm_modules.h"
#include "tools/image/asm_state.h"
#include "tools/image/asm_syntax.h"

namespace orv {

namespace {

// Turns tokenized instruction lines into code words appended to the current process. A line first
// records its labels as code offsets, then its mnemonic either goes to a special form or is looked
// up as an opcode with an optional modifier. Opcodes that take an operand get a zero word that is
// filled according to the operand's kind. Names of labels and processes are queued with the
// position of that word and patched later, while variables, constants and system functions are
// resolved at once against the shared image and the imported modules. Errors are reported with the
// source line, and the instruction being built is withdrawn if its operand fails.
bool is_punct(const Tokens &t, size_t at, const char *p) {
    return at < t.size() && t[at].kind == Tok::Punct && t[at].text == p;
}

// The operand tokens joined back into one text ("argv[3].x").
std::string joined(const Tokens &t, size_t first) {
    // Blanks between tokens are lost here, so "argv [ 3 ] .x" and "argv[3].x" give the same path.
    std::string s;
    for (size_t i = first; i < t.size(); i++) s += t[i].text;
    return s;
}

// The low 20 bits of a packed source position, 1048575. The same limit applies to the line numbers
// written for debug information.
constexpr uint32_t MAX_SOURCE_LINE = 0xFFFFF;

} // namespace

// Appending may move the code vector, so no reference into it can be held across this call.
void Assembler::emit(uint32_t word) { process().code.push_back(word); }

// Labels are handled before anything is emitted, so a label alone on a line names the offset of
// whatever the next instruction line emits.
void Assembler::code_line(const Tokens &t, int line) {
    size_t at = 0;
    // Labels: NAME ':' (several may share a line).
    while (at + 1 < t.size() && t[at].kind == Tok::Word && is_punct(t, at + 1, ":")) {
        // Definitions and uses are both upper-cased, which makes label names case-insensitive.
        std::string label = asm_upper(t[at].text);
        // In line mode the lexer takes dots into words, so a name such as "a.b" does arrive here
        // as one token.
        if (label.find('.') != std::string::npos) return error(line, "a label name cannot hold '.'");
        if (proc_state_.labels.count(label)) return error(line, "label '" + label + "' is already defined");
        // The offset is taken before the debug words below are emitted, so a jump to the label
        // lands on the sentence marker and runs it too.
        proc_state_.labels[label] = (uint32_t)process().code.size();
        at += 2;
    }
    if (at >= t.size()) return;
    if (t[at].kind != Tok::Word) return error(line, "expected an instruction, not '" + t[at].text + "'");
    if (options_.debug) {
        if (line > (int)MAX_SOURCE_LINE) return error(line, "line number too large for debug information");
        emit(MN_SENTENCE);
        emit((uint32_t)line);
    }
    instruction(t, at, line);
}

void Assembler::instruction(const Tokens &t, size_t first, int line) {
    std::string m = asm_lower(t[first].text);
    // Tested before the split at the dot, which would otherwise leave an empty mnemonic and
    // ".word" would be looked up as an opcode.
    if (m == ".word") {
        size_t at = first + 1;
        if (at >= t.size()) return error(line, "expected a number");
        while (at < t.size()) {
            uint32_t v;
            if (!number(t, at, line, v)) return;
            emit(v);
            // The comma is optional, so "1, 2" and "1 2" both emit two words.
            if (is_punct(t, at, ",")) at++;
        }
        return;
    }
    if (m == "typedesc") return typedesc(t, first + 1, line);
    std::string base_name = m, mod_name;
    // "add.string" splits into base "add" and modifier "string". Both were lower-cased above, so
    // case does not matter.
    size_t dot = m.find('.');
    if (dot != std::string::npos) {
        base_name = m.substr(0, dot);
        mod_name = m.substr(dot + 1);
    }
    int base = asm_base_code(base_name);
    if (base < 0) return error(line, "unknown instruction '" + t[first].text + "'");
    int mod = mod_name.empty() ? 0 : asm_modifier_value(mod_name);
    if (mod < 0) return error(line, "unknown type modifier '" + mod_name + "'");
    // The modifier shares the word with the base code. Without a modifier it is 0 and the word is
    // the plain base code.
    uint32_t word = (uint32_t)base | (uint32_t)mod;
    if (!opcode_has_operand(word)) {
        if (end_of_line(t, first + 1, line)) emit(word);
        return;
    }
    if (first + 1 >= t.size()) return error(line, "'" + base_name + "' needs an operand");
    // The operand slot must exist before operand() runs, since that function fills the last code
    // word. On failure both words are removed, so the code holds no half-built instruction.
    emit(word);
    emit(0);
    if (!operand(word, t, first + 1, line)) process().code.resize(process().code.size() - 2);
}

// Fills the operand word just emitted (the last code word).
bool Assembler::operand(uint32_t word, const Tokens &t, size_t first, int line) {
    // The index is kept beside the reference because label and process uses are patched later,
    // when the vector may have moved. The reference itself stays valid only as long as nothing is
    // emitted while the operand is parsed.
    size_t slot = process().code.size() - 1;
    uint32_t &value = process().code[slot];
    size_t at = first;
    const Token &tok = t[first];
    // A number is accepted in place of a name for targets, processes, system calls and offsets.
    // Those cases break out to the plain number parser at the end, so raw values can be written
    // directly.
    bool numeric = tok.kind == Tok::Number || is_punct(t, first, "-");
    switch (opcode_info[opcode_base(word)].operand_kind) {
    case OK_TARGET:
        if (numeric) break;
        if (tok.kind != Tok::Word) return error(line, "expected a label"), false;
        // The rest of the line is checked before the use is queued. Queuing first would leave a
        // patch pointing at a slot that instruction() removes on failure.
        if (!end_of_line(t, first + 1, line)) return false;
        proc_state_.uses.push_back({slot, asm_upper(tok.text), line});
        return true;
    case OK_PROC:
        if (numeric) break;
        if (tok.kind != Tok::Word && tok.kind != Tok::String) return error(line, "expected a process name"), false;
        if (!end_of_line(t, first + 1, line)) return false;
        // The process index is stored because these uses are patched after the whole text is read,
        // when another process is current. A bare word is upper-cased, while a quoted name keeps
        // its case.
        proc_uses_.push_back({proc_state_.index, slot, tok.kind == Tok::Word ? asm_upper(tok.text) : tok.text, line});
        return true;
    case OK_SYSCODE:
        if (numeric) break;
        return syscall_operand(t, first, line, value);
    case OK_OFFSET:
        if (numeric) break;
        return offset_operand(opcode_base(word), t, first, line, value);
    case OK_VALUE:
        return value_operand(word, t, first, line, value);
    case OK_SOURCE: {
        uint32_t file, l;
        if (!number(t, at, line, file)) return false;
        // Without a colon the single number is the whole operand, already packed, and is stored as
        // it is.
        if (!is_punct(t, at, ":")) {
            value = file;
            return end_of_line(t, at, line);
        }
        at++;
        if (!number(t, at, line, l)) return false;
        // The file must fit in 12 bits and the line in 20, or the two fields would overlap. For
        // example, 3:42 becomes 3 << 20 | 42 = 3145770.
        if (file > 0xFFF || l > MAX_SOURCE_LINE) return error(line, "source position out of range"), false;
        value = file << 20 | l;
        return end_of_line(t, at, line);
    }
    default:
        break;
    }
    return number(t, at, line, value) && end_of_line(t, at, line);
}

// A variable path in the block the instruction addresses.
bool Assembler::offset_operand(uint32_t base, const Tokens &t, size_t first, int line, uint32_t &value) {
    std::string path = joined(t, first);
    const ImageData *block = nullptr;
    switch (base) {
    case MN_GLOBAL: case MN_GET_GLOBAL:
        block = &image_.globals;
        break;
    // Remote access resolves in the same block as local access, because the image holds one locals
    // layout for all processes.
    case MN_LOCAL: case MN_GET_LOCAL: case MN_REMOTE: case MN_GET_REMOTE:
        block = &image_.locals;
        break;
    case MN_PRIVATE: case MN_GET_PRIVATE:
        block = &process().privates;
        break;
    case MN_PUBLIC: case MN_GET_PUBLIC:
        block = &process().publics;
        break;
    default: { // REMOTE_PUBLIC, GET_REMOTE_PUBLIC: PROCESS.variable
        // Splits at the first dot, so "MENU.pos.x" looks up process MENU and then the path "pos.x"
        // in its publics. The lookup happens at once rather than being queued, hence the process
        // has to be defined earlier in the text.
        size_t dot = path.find('.');
        int p = dot == std::string::npos ? -1 : find_process(asm_upper(path.substr(0, dot)));
        if (p < 0) return error(line, "expected PROCESS.variable with a process defined above"), false;
        block = &image_.processes[p].publics;
        path = path.substr(dot + 1);
    }
    }
    TypeDesc type;
    std::string err;
    if (!decl_resolve_path(image_, *block, path, value, type, err)) return error(line, err), false;
    return true;
}

// PUSH: a number, a float, a "string" (with .string) or a module constant.
bool Assembler::value_operand(uint32_t word, const Tokens &t, size_t first, int line, uint32_t &value) {
    size_t at = first;
    const Token &tok = t[first];
    if (tok.kind == Tok::String) {
        // The string modifier is demanded here, but constants and numbers below are accepted with
        // whatever modifier the instruction has.
        if (opcode_modifier(word) != MOD_STRING) return error(line, "a string value needs push.string"), false;
        value = image_.constant(tok.text);
        return end_of_line(t, first + 1, line);
    }
    if (tok.kind == Tok::Word) {
        int v;
        // The modules are searched in import order, dependencies included, and the first constant
        // of that name wins.
        if (!asm_find_constant(modules_, asm_upper(tok.text), v))
            return error(line, "unknown constant '" + tok.text + "'"), false;
        value = (uint32_t)v;
        return end_of_line(t, first + 1, line);
    }
    // The lexer delivers a minus sign as its own token, so a float is recognized by looking one
    // token past it. The sign is then joined to the text before parsing.
    bool neg = is_punct(t, at, "-");
    size_t n = neg ? at + 1 : at;
    if (n < t.size() && t[n].kind == Tok::Number && asm_is_float_literal(t[n].text)) {
        auto f = asm_parse_float((neg ? "-" : "") + t[n].text);
        if (!f) return error(line, "bad float '" + t[n].text + "'"), false;
        value = *f;
        return end_of_line(t, n + 1, line);
    }
    // Integers start again from the sign, which number() reads itself.
    return number(t, at, line, value) && end_of_line(t, at, line);
}

// NAME ["signature"]: the call code of the image's reference, made on first use.
bool Assembler::syscall_operand(const Tokens &t, size_t first, int line, uint32_t &value) {
    const Token &tok = t[first];
    // A quoted name is one no module exports ("#COPY#"): its reference comes
    // from a .sysproc line.
    if (tok.kind != Tok::Word && tok.kind != Tok::String) return error(line, "expected a system function name"), false;
    std::string name = asm_upper(tok.text);
    // Keeps a missing signature apart from an empty one: a missing one accepts any form, while ""
    // asks for the form without parameters.
    bool have_sig = first + 1 < t.size() && t[first + 1].kind == Tok::String;
    std::string sig = have_sig ? t[first + 1].text : "";
    if (!end_of_line(t, first + (have_sig ? 2 : 1), line)) return false;
    // An existing reference (from .sysproc or an earlier call).
    for (size_t i = 0; i < image_.identifiers.size(); i++) {
        if (image_.identifiers[i].name != name) continue;
        uint32_t id = identifier_code(image_, i);
        // Reusing a reference keeps one call code per function form. Without a signature, the
        // first reference recorded under this name is taken, even if others exist.
        for (const ImageSysProc &s : image_.sysprocs)
            if (s.id == id && (!have_sig || s.signature == sig)) {
                value = s.code;
                return true;
            }
        break;
    }
    auto found = asm_find_functions(modules_, name, sig);
    if (have_sig && sig.empty())  // "" names the form without parameters, not any form
        std::erase_if(found, [](const FoundFunction &f) { return f.fn->paramtypes && *f.fn->paramtypes; });
    if (found.empty()) {
        auto elsewhere = asm_find_functions(asm_all_modules(), name, sig);
        if (!elsewhere.empty())
            return error(line, name + " is exported by " + elsewhere[0].module + ", which is not imported"), false;
        return error(line, "no imported module exports " + name + (have_sig ? " \"" + sig + "\"" : "")), false;
    }
    if (!have_sig && found.size() > 1) {
        for (size_t i = 1; i < found.size(); i++)
            if (strcmp(found[i].fn->paramtypes, found[0].fn->paramtypes) != 0)
                return error(line, name + " has several signatures; give one"), false;
    }
    ImageSysProc s;
    s.id = image_.ident(name);
    s.type = (uint32_t)found[0].fn->type;
    s.signature = found[0].fn->paramtypes ? found[0].fn->paramtypes : "";
    s.code = 0;
    // The new code is one above the highest in use, so it cannot collide with codes given by
    // .sysproc lines that leave gaps: 0 and 4 give 5. An empty table gives 0.
    for (const ImageSysProc &o : image_.sysprocs) s.code = std::max(s.code, o.code + 1);
    image_.sysprocs.push_back(s);
    value = s.code;
    return true;
}

// typedesc PATH | typedesc STRUCT(N) | typedesc SCALAR: pushes the address
// of a copy of the variable's TypeDesc, of the descriptor of structure N or
// of a scalar type word (INT, STRING ...), placed in global data, and the
// descriptor count 1: the two words that follow a variable's address in a
// V++ argument.
void Assembler::typedesc(const Tokens &t, size_t first, int line) {
    if (first >= t.size()) return error(line, "expected a variable");
    // Anything but a word gets -1, which skips both type forms and leaves the tokens to be read as
    // a variable path.
    int code = t[first].kind == Tok::Word ? asm_type_code(t[first].text) : -1;
    if (code == TYPE_STRUCT && is_punct(t, first + 1, "(")) {
        size_t at = first + 2;
        uint32_t varspace;
        if (!number(t, at, line, varspace)) return;
        if (!is_punct(t, at, ")")) return error(line, "expected ')' after the structure number");
        if (!end_of_line(t, at + 1, line)) return;
        if (varspace >= image_.varspaces.size())
            return error(line, "there is no structure " + std::to_string(varspace));
        // Zeroing the unused fields matters because place_typedesc() compares descriptors by their
        // raw bytes.
        TypeDesc type{};
        type.base[0] = TYPE_STRUCT;
        type.varspace = varspace;
        return push_typedesc(place_typedesc(type));
    }
    // Arrays and structures are excluded since a bare type code does not describe them. The word
    // must also end the line; a type word followed by more tokens is treated as a path.
    if (code > 0 && code != TYPE_ARRAY && code != TYPE_STRUCT && first + 1 == t.size())
        return push_typedesc(place_typedesc(type_simple((BaseType)code)));
    std::string path = joined(t, first);
    // The search order decides which variable is meant when blocks share a name: privates first,
    // then publics, locals and globals.
    const ImageData *blocks[] = {&process().privates, &process().publics, &image_.locals, &image_.globals};
    uint32_t offset;
    TypeDesc type;
    std::string err, first_err;
    for (const ImageData *b : blocks) {
        if (decl_resolve_path(image_, *b, path, offset, type, err)) {
            return push_typedesc(place_typedesc(type));
        }
        // An "unknown variable" message from a later block does not replace an earlier one. A more
        // specific failure, from a block that gave some other reason, does replace it.
        if (first_err.empty() || err.rfind("unknown variable", 0) != 0) first_err = err;
    }
    error(line, first_err);
}

// Emits four words. The address has to be pushed before the count, as that is the order the
// argument expects.
void Assembler::push_typedesc(uint32_t at) {
    emit(MN_GLOBAL);
    emit(at);
    emit(MN_PUSH);
    emit(1);
}

// Identical descriptors share one copy: the map from raw bytes to offset answers repeated requests
// without growing global data.
uint32_t Assembler::place_typedesc(const TypeDesc &type) {
    std::string key((const char *)&type, sizeof type);
    auto it = typedescs_.find(key);
    if (it != typedescs_.end()) return it->second;
    // Pads to a multiple of 4 so the descriptor starts aligned: with 10 bytes present, two zeros
    // are added and it is placed at 12.
    std::vector<uint8_t> &g = image_.globals.bytes;
    while (g.size() % 4) g.push_back(0);
    uint32_t at = (uint32_t)g.size();
    g.insert(g.end(), type.base, type.base + MAX_TYPECHUNKS);
    // Counts and the structure number are written low byte first whatever the host's byte order:
    // 300 is stored as 2C 01 00 00 in hex.
    for (uint32_t c : type.count)
        for (int k = 0; k < 4; k++) g.push_back((uint8_t)(c >> (8 * k)));
    for (int k = 0; k < 4; k++) g.push_back((uint8_t)(type.varspace >> (8 * k)));
    typedescs_[key] = at;
    return at;
}

} // namespace orv
