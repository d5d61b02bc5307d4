// The disassembler (guarantees in disassembler.h).
#include "tools/image/disassembler.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/opcodes.h"
#include "tools/image/asm_syntax.h"
#include "tools/image/decl_parser.h"

namespace orv {

namespace {

// An image model is written out as assembler text: header notes, identifiers, strings, tables,
// data blocks, varspaces, processes and files, in that order. Operands and names are written
// symbolically only where a lookup leads back to the same number; otherwise the number itself is
// printed. Each process is decoded into instruction starts first, then its jump targets are
// collected, and only then are its lines written with labels. Notes such as variable names, float
// values and source lines go into comments.
std::string hex32(uint32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%x", v);
    return buf;
}

// Keeps references to the model, report and options, so all three must outlive it. Text collects
// in out_ through the section methods that run() calls.
class Lister {
public:
    Lister(const ImageModel &m, const ImageReport &r, const DisOptions &o) : m_(m), r_(r), o_(o) {}

    std::string run() {
        out_ << "; orvdis listing (explicit form: assembles back into the same image)\n";
        for (const std::string &e : r_.errors) out_ << "; ERROR: " << e << "\n";
        // Without a header there are no tables to list, so the result is just the title and the
        // errors.
        if (!r_.have_header) return out_.str();
        header();
        out_ << ".explicit\n";
        out_ << ".version " << hex32(m_.version) << (m_.version != DCB_VERSION ? "  ; not the supported 0x800" : "")
             << "\n\n";
        // Identifiers and strings come before the sections that refer to them by name or text.
        identifiers();
        strings();
        simple_tables();
        block(".globals", m_.globals);
        block(".locals", m_.locals);
        varspaces();
        for (size_t i = 0; i < m_.processes.size(); i++) process(i);
        files();
        return out_.str();
    }

private:
    // --- names -------------------------------------------------------------

    int first_with_code(uint32_t code) const {
        for (size_t i = 0; i < m_.identifiers.size(); i++)
            if (identifier_code(m_, i) == code) return (int)i;
        return -1;
    }
    int first_with_name(const std::string &n) const {
        for (size_t i = 0; i < m_.identifiers.size(); i++)
            if (m_.identifiers[i].name == n) return (int)i;
        return -1;
    }
    // The identifier's name when the assembler reads it back as `code`.
    bool plain_name(uint32_t code, std::string &out) const {
        // Looks up both ways, from code to name and back. If two identifiers are called X with
        // codes 5 and 9, X stands for 5, so 9 fails here and name_ref() writes #9.
        int i = first_with_code(code);
        if (i < 0) return false;
        const std::string &n = m_.identifiers[i].name;
        int f = first_with_name(n);
        if (f < 0 || identifier_code(m_, f) != code) return false;
        out = n;
        return true;
    }
    // NAME, "name" or #code.
    std::string name_ref(uint32_t code) const {
        std::string n;
        if (!plain_name(code, n)) return "#" + std::to_string(code);
        return asm_is_plain_name(n) ? n : asm_quote(n);
    }
    // For comments only, so it skips the check that the name leads back to the same code.
    std::string display_name(uint32_t code) const {
        int i = first_with_code(code);
        return i < 0 ? "#" + std::to_string(code) : m_.identifiers[i].name;
    }

    // --- header and tables ---------------------------------------------------

    void header() {
        const ImageHeader &h = r_.header;
        out_ << "; header at byte " << r_.base << ":\n";
        struct Row {
            const char *name;
            uint32_t count, offset;
        } rows[] = {
            {"processes", h.process_count, h.off_procs},
            {"identifiers", h.identifier_count, h.off_identifiers},
            {"strings", h.string_count, h.off_string_offsets},
            {"text bytes", h.text_size, h.off_text},
            {"global bytes", h.global_size, h.off_globaldata},
            {"global descriptors", h.global_var_count, h.off_global_vars},
            {"local bytes", h.local_data_size, h.off_localdata},
            {"local descriptors", h.local_var_count, h.off_local_vars},
            {"local strings", h.local_string_count, h.off_local_strings},
            {"varspaces", h.varspace_count, h.off_varspaces},
            {"embedded files", h.file_count, h.off_files},
            {"imports", h.import_count, h.off_imports},
            {"source files", h.source_file_count, h.off_sources},
            {"system functions", h.sysproc_count, h.off_sysprocs},
        };
        for (const Row &row : rows) {
            char line[96];
            // The longest line takes 50 characters: 20 for the name column, up to 10 digits, up to
            // 8 hex digits and the fixed text.
            snprintf(line, sizeof line, ";   %-20s %8u at 0x%06x\n", row.name, row.count, row.offset);
            out_ << line;
        }
        out_ << "\n";
    }

    void identifiers() {
        if (m_.identifiers.empty()) return;
        out_ << "; identifiers\n";
        for (size_t i = 0; i < m_.identifiers.size(); i++) {
            const ImageIdentifier &id = m_.identifiers[i];
            out_ << ".ident " << (asm_is_plain_name(id.name) ? id.name : asm_quote(id.name));
            // A negative code means the identifier carries none of its own, so nothing is written.
            if (id.code >= 0) out_ << " = " << id.code;
            out_ << "  ; " << i << "\n";
        }
        out_ << "\n";
    }

    void strings() {
        if (m_.strings.empty()) return;
        out_ << "; string constants\n";
        for (size_t i = 0; i < m_.strings.size(); i++)
            out_ << ".string " << asm_quote(m_.strings[i]) << "  ; " << i << "\n";
        out_ << "\n";
    }

    // Module names the line lexer reads as one word.
    static bool module_word(const std::string &n) {
        // A dot is allowed after the first character only; names that fail are written in quotes.
        if (n.empty() || !(isalpha((unsigned char)n[0]) || n[0] == '_')) return false;
        for (char c : n)
            if (!(isalnum((unsigned char)c) || c == '_' || c == '.')) return false;
        return true;
    }

    void simple_tables() {
        for (const std::string &i : m_.imports)
            out_ << ".import " << (module_word(i) ? i : asm_quote(i)) << "\n";
        for (size_t i = 0; i < m_.sources.size(); i++)
            out_ << ".source " << asm_quote(m_.sources[i]) << "  ; " << i << "\n";
        for (const ImageSysProc &s : m_.sysprocs) {
            // A type name containing a space would read as two words, so the number is printed for
            // it, as for a type without a name.
            const char *t = asm_type_name(s.type);
            out_ << ".sysproc " << name_ref(s.id) << " " << asm_quote(s.signature) << " returns "
                 << (t && !strchr(t, ' ') ? t : std::to_string(s.type)) << " code " << s.code << "\n";
        }
        if (!m_.imports.empty() || !m_.sources.empty() || !m_.sysprocs.empty()) out_ << "\n";
    }

    // --- data blocks ---------------------------------------------------------

    // Comment with the value a scalar variable starts with.
    std::string initial_value(const ImageData &d, const VarDesc &v) const {
        // A second chunk means an array or pointer, which has no single value to show. The bounds
        // test uses 64 bits so that a large offset cannot wrap.
        if (v.type.base[1] != TYPE_UNDEFINED || (uint64_t)v.offset + 4 > d.bytes.size()) return "";
        uint32_t w;
        // Variables are packed without padding, so the word may be unaligned and is copied rather
        // than read through a pointer.
        memcpy(&w, d.bytes.data() + v.offset, 4);
        switch (v.type.base[0]) {
        case TYPE_INT: return w ? " // = " + std::to_string((int32_t)w) : "";
        case TYPE_DWORD: return w ? " // = " + std::to_string(w) : "";
        case TYPE_FLOAT: {
            float f;
            memcpy(&f, &w, 4);
            return w ? " // = " + std::to_string(f) : "";
        }
        case TYPE_STRING:
            return w < m_.strings.size() && !m_.strings[w].empty() ? " // = " + asm_quote(m_.strings[w]) : "";
        default: return "";
        }
    }

    void var_line(const ImageData *d, const VarDesc &v) {
        out_ << "    var " << name_ref(v.id) << " " << decl_type_text(v.type) << " @" << v.offset;
        if (v.reserved) out_ << " reserved " << v.reserved;
        out_ << ";";
        // Varspace members pass a null block because they have descriptors but no data of their
        // own.
        if (d) out_ << initial_value(*d, v);
        out_ << "\n";
    }

    void block(const char *directive, const ImageData &d) {
        if (d.bytes.empty() && d.vars.empty() && d.strings.empty()) return;
        out_ << directive << "\n";
        // The size must precede the `bytes` lines, which the parser accepts only inside a block
        // already that large.
        out_ << "    size " << d.bytes.size() << ";\n";
        for (const VarDesc &v : d.vars) var_line(&d, v);
        // Sixteen offsets a line; the parser appends each `strings` statement to the same list, so
        // 40 offsets come back from lines of 16, 16 and 8.
        for (size_t i = 0; i < d.strings.size(); i += 16) {
            out_ << "    strings ";
            for (size_t k = i; k < d.strings.size() && k < i + 16; k++) out_ << (k > i ? ", " : "") << d.strings[k];
            out_ << ";\n";
        }
        bytes(d.bytes);
        out_ << ".end\n\n";
    }

    // Runs of non-zero bytes (zero gaps under 8 bytes kept inside a run).
    void bytes(const std::vector<uint8_t> &b) {
        size_t i = 0;
        while (i < b.size()) {
            // Zero bytes between runs need no text, because `size` already creates the block
            // filled with zeros.
            if (!b[i]) {
                i++;
                continue;
            }
            size_t end = i, zeros = 0;
            // A run covers at most 32 bytes. end follows the last non-zero byte, so trailing zeros
            // are dropped: 01 00 00 02 and then eight zeros is written as four bytes. b[i] is
            // non-zero, so end always moves past i.
            for (size_t k = i; k < b.size() && k - i < 32; k++) {
                zeros = b[k] ? 0 : zeros + 1;
                if (zeros >= 8) break;
                if (b[k]) end = k + 1;
            }
            out_ << "    bytes @" << i << " \"" << asm_hex(b.data() + i, end - i) << "\";\n";
            i = end;
        }
    }

    void varspaces() {
        for (size_t i = 0; i < m_.varspaces.size(); i++) {
            out_ << ".varspace  ; " << i << "\n";
            for (const VarDesc &v : m_.varspaces[i]) var_line(nullptr, v);
            out_ << ".end\n";
        }
        if (!m_.varspaces.empty()) out_ << "\n";
    }

    // --- code ----------------------------------------------------------------

    // Word positions where instructions start, and which of them are jumped to.
    struct Decoded {
        // Operand words stay false, so a jump into the middle of an instruction gets no label.
        std::vector<bool> start;       // per word
        std::vector<bool> instruction; // start word decodes as an instruction
    };

    static bool decodable(uint32_t w) {
        // Both the base and the modifier need a known spelling; otherwise the word could not be
        // written as an instruction.
        return w <= 0xFFF && asm_mnemonic(opcode_base(w)) && asm_modifier(opcode_modifier(w));
    }

    Decoded decode(const std::vector<uint32_t> &code) const {
        Decoded d;
        // One entry more than there are words, for the position just after the code.
        d.start.assign(code.size() + 1, false);
        d.instruction.assign(code.size() + 1, false);
        for (size_t i = 0; i < code.size();) {
            d.start[i] = true;
            uint32_t w = code[i];
            bool op = opcode_has_operand(w);
            // An instruction whose operand would lie beyond the end is not accepted; its word is
            // listed as .word. Decoding resumes at the next word in that case.
            if (decodable(w) && (!op || i + 1 < code.size())) {
                d.instruction[i] = true;
                i += op ? 2 : 1;
            } else {
                i++;
            }
        }
        d.start[code.size()] = true; // a label may follow the last word
        return d;
    }

    // "float 1.5" for a pushed word that reads as a plain float rather than
    // as an integer.
    static std::string float_note(uint32_t v) {
        int32_t i = (int32_t)v;
        // Values this close to zero are taken as integers. 1.5 has the bits 0x3FC00000, which is
        // 1069547520, so it passes and gets a note.
        if (i > -0x1000000 && i < 0x1000000) return "";
        float f;
        memcpy(&f, &v, 4);
        float a = f < 0 ? -f : f;
        // Written as a negated test so that NaN, which fails every comparison, is rejected as
        // well.
        if (!(a >= 1e-6f && a <= 1e9f)) return "";
        char buf[32];
        snprintf(buf, sizeof buf, "float %g", f);
        return buf;
    }

    // The number is the word position that code_line() prints beside each instruction.
    std::string label(uint32_t target) const { return "L" + std::to_string(target); }

    int find_process(const std::string &name) const {
        int i = first_with_name(name);
        if (i < 0) return -1;
        uint32_t code = identifier_code(m_, i);
        for (size_t p = 0; p < m_.processes.size(); p++)
            if (m_.processes[p].id == code) return (int)p;
        return -1;
    }

    std::string proc_operand(uint32_t v) const {
        std::string n;
        // The name is used only if looking it up yields this very process; when two processes
        // share an identifier, the later one is written as a number.
        if (v < m_.processes.size() && plain_name(m_.processes[v].id, n) && find_process(n) == (int)v)
            return asm_is_plain_name(n) ? n : asm_quote(n);
        return std::to_string(v);
    }

    std::string sys_operand(uint32_t v) const {
        for (const ImageSysProc &s : m_.sysprocs) {
            // Only the first reference with this code is considered; if it cannot be named
            // unambiguously, the number is written.
            if (s.code != v) continue;
            std::string n;
            if (!plain_name(s.id, n) || !asm_is_plain_name(n)) break;
            // The assembler takes the first reference with this name and signature.
            for (const ImageSysProc &o : m_.sysprocs)
                if (o.id == s.id && o.signature == s.signature) {
                    if (o.code == v) return n + " " + asm_quote(s.signature);
                    break;
                }
            break;
        }
        return std::to_string(v);
    }

    std::string string_operand(uint32_t v) const {
        if (v < m_.strings.size()) {
            for (size_t i = 0; i < m_.strings.size(); i++)
                if (m_.strings[i] == m_.strings[v]) {
                    // Equal strings are told apart by position: if constants 3 and 7 have the same
                    // text, 3 is written as text and 7 as a number.
                    if (i == v) return asm_quote(m_.strings[v]);
                    break;
                }
        }
        return std::to_string(v);
    }

    // "NAME" or "NAME+k" for the variable holding byte `off` of a block.
    std::string var_at(const ImageData *d, uint32_t off) const {
        if (!d) return "";
        const VarDesc *best = nullptr;
        // Where variables overlap, the one starting nearest below the offset wins. A type of size
        // 0 still counts as one byte, so its own offset finds it.
        for (const VarDesc &v : d->vars)
            if (v.offset <= off && off < v.offset + std::max(1u, type_size(v.type, m_.varspaces)) &&
                (!best || v.offset > best->offset))
                best = &v;
        if (!best) return "";
        std::string s = display_name(best->id);
        if (off != best->offset) s += "+" + std::to_string(off - best->offset);
        return s;
    }

    const ImageData *offset_block(uint32_t base, const ImageProcess &p) const {
        switch (base) {
        case MN_GLOBAL: case MN_GET_GLOBAL: return &m_.globals;
        // Remote accesses are described by the locals as well, since they use the same layout.
        case MN_LOCAL: case MN_GET_LOCAL: case MN_REMOTE: case MN_GET_REMOTE: return &m_.locals;
        case MN_PRIVATE: case MN_GET_PRIVATE: return &p.privates;
        case MN_PUBLIC: case MN_GET_PUBLIC: return &p.publics;
        default: return nullptr;
        }
    }

    const std::vector<std::string> *source_lines(uint32_t file) {
        if (file >= m_.sources.size()) return nullptr;
        auto it = sources_.find(file);
        // An empty entry records that no lines were found, so the files are not tried again for
        // each operand.
        if (it != sources_.end()) return it->second.empty() ? nullptr : &it->second;
        // The entry is created before reading. Map entries stay in place when others are added, so
        // the returned pointer remains valid.
        std::vector<std::string> &lines = sources_[file];
        std::vector<std::string> candidates = {m_.sources[file]};
        // Source directories are tried after the recorded name, and only when that is not an
        // absolute path. The first file that opens is used.
        if (m_.sources[file][0] != '/')
            for (const std::string &dir : o_.source_dirs) candidates.push_back(dir + "/" + m_.sources[file]);
        for (const std::string &path : candidates) {
            std::ifstream in(path);
            if (!in) continue;
            std::string l;
            while (std::getline(in, l)) lines.push_back(l);
            break;
        }
        return lines.empty() ? nullptr : &lines;
    }

    std::string operand(uint32_t w, uint32_t v, const ImageProcess &p, const Decoded &d, std::string &comment) {
        uint32_t base = opcode_base(w);
        switch (opcode_info[base].operand_kind) {
        case OK_TARGET:
            // The position just after the last word also counts as a start, so a jump to the end
            // of the code gets a label.
            if (v < d.start.size() && d.start[v]) return label(v);
            comment = "target outside the code or inside an instruction";
            return std::to_string(v);
        case OK_PROC:
            if (v >= m_.processes.size()) comment = "no such process";
            return proc_operand(v);
        case OK_SYSCODE: {
            std::string s = sys_operand(v);
            // sys_operand() answers the bare number when it finds no usable name, which is how the
            // lack of one is recognised here.
            if (s == std::to_string(v)) comment = "no system-function reference with this code";
            return s;
        }
        case OK_VALUE:
            if (opcode_modifier(w) == MOD_STRING) {
                std::string s = string_operand(v);
                if (v >= m_.strings.size()) comment = "no such string";
                return s;
            }
            comment = float_note(v);
            // Printed as signed, so 0xFFFFFFFF appears as -1.
            return std::to_string((int32_t)v);
        case OK_OFFSET:
            comment = var_at(offset_block(base, p), v);
            return std::to_string(v);
        case OK_SOURCE: {
            uint32_t file = v >> 20, line = v & 0xFFFFF;
            const std::vector<std::string> *lines = source_lines(file);
            if (lines && line >= 1 && line <= lines->size()) comment = (*lines)[line - 1];
            return std::to_string(file) + ":" + std::to_string(line);
        }
        default:
            return std::to_string(v);
        }
    }

    void entry(const char *directive, uint32_t v, const Decoded &d) {
        // Zero means the process has no such entry point.
        if (!v) return;
        out_ << directive << " " << (v < d.start.size() && d.start[v] ? label(v) : std::to_string(v)) << "\n";
    }

    void process(size_t index) {
        const ImageProcess &p = m_.processes[index];
        // Only exactly this flag value makes a function; any other non-zero value is printed as
        // flags.
        bool function = p.flags == PROC_FLAG_WAIT_RETURN;
        out_ << (function ? ".function " : ".process ") << name_ref(p.id);
        if (!function && p.flags) out_ << " flags " << p.flags;
        out_ << " params " << p.params << "  ; type " << index << "\n";
        block(".private", p.privates);
        block(".public", p.publics);
        Decoded d = decode(p.code);
        std::set<uint32_t> targets;
        // Targets are gathered first because a label may have to be written before the jump that
        // uses it is reached. The conditions match those in operand() and entry(), so each label
        // they print is also defined. Reading i + 1 is in range because decode() accepts an
        // operand instruction only when its operand exists.
        for (size_t i = 0; i < p.code.size(); i++)
            if (d.instruction[i] && opcode_has_operand(p.code[i]) &&
                opcode_info[opcode_base(p.code[i])].operand_kind == OK_TARGET && p.code[i + 1] < d.start.size() &&
                d.start[p.code[i + 1]])
                targets.insert(p.code[i + 1]);
        for (uint32_t e : {p.exit_entry, p.error_entry})
            if (e && e < d.start.size() && d.start[e]) targets.insert(e);
        entry(".onexit", p.exit_entry, d);
        entry(".onerror", p.error_entry, d);
        // Runs one step past the code so that a label at the very end is written.
        for (size_t i = 0; i <= p.code.size(); i++) {
            // Operand words are skipped; code_line() prints them with their instruction.
            if (!d.start[i]) continue;
            if (targets.count((uint32_t)i)) out_ << label((uint32_t)i) << ":\n";
            if (i == p.code.size()) break;
            code_line(p, d, i);
        }
        out_ << ".end\n\n";
    }

    void code_line(const ImageProcess &p, const Decoded &d, size_t i) {
        uint32_t w = p.code[i];
        std::string text, comment;
        if (!d.instruction[i]) {
            text = ".word " + hex32(w);
            comment = "not an instruction";
        } else {
            text = asm_mnemonic(opcode_base(w));
            if (opcode_modifier(w)) text += std::string(".") + asm_modifier(opcode_modifier(w));
            if (opcode_has_operand(w)) text += " " + operand(w, p.code[i + 1], p, d, comment);
            if (!opcode_is_executable(w)) comment = comment.empty() ? "not executable" : comment + "; not executable";
        }
        char pos[16];
        snprintf(pos, sizeof pos, "%4zu", i);
        out_ << "    " << text;
        // Includes the four-space indent. Ten characters of text give a width of 14 and 26 spaces,
        // so comments start at column 40; longer lines get one space.
        size_t width = text.size() + 4;
        out_ << std::string(width < 40 ? 40 - width : 1, ' ') << "; " << pos;
        if (!comment.empty()) out_ << "  " << comment;
        out_ << "\n";
    }

    void files() {
        for (const ImageFile &f : m_.files) {
            out_ << ".file " << asm_quote(f.name);
            if (f.flag) out_ << " flag " << (int)f.flag;
            out_ << " hex";
            // Without data the loop below writes nothing, so an empty string stands after `hex`.
            if (f.data.empty()) out_ << " \"\"";
            // Each quoted piece holds up to 64 bytes, and the last one takes what remains.
            for (size_t i = 0; i < f.data.size(); i += 64)
                out_ << " \"" << asm_hex(f.data.data() + i, std::min<size_t>(64, f.data.size() - i)) << "\"";
            out_ << "\n";
        }
    }

    const ImageModel &m_;
    const ImageReport &r_;
    const DisOptions &o_;
    std::ostringstream out_;
    // Lines of source files already looked up, by file index; filled on demand by source_lines().
    std::map<uint32_t, std::vector<std::string>> sources_;
};

} // namespace

std::string disassemble(const ImageModel &m, const ImageReport &report, const DisOptions &options) {
    return Lister(m, report, options).run();
}

} // namespace orv
