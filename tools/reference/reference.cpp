// The reference pages and listings (see reference.h).
#include "tools/reference/reference.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/dcb.h"
#include "core/mnemonics.h"
#include "core/opcodes.h"
#include "core/sysproc.h"
#include "modules/docs.h"

namespace orv {

namespace {

// Also used for function results, where TYPE_UNDEFINED reads as "nothing". An unknown code gives
// "?" so that a page can still be written.
const char *type_name(int code) {
    switch (code) {
    case TYPE_UNDEFINED: return "nothing";
    case TYPE_INT: return "INT";
    case TYPE_DWORD: return "DWORD";
    case TYPE_SHORT: return "SHORT";
    case TYPE_WORD: return "WORD";
    case TYPE_SBYTE: return "SIGNED BYTE";
    case TYPE_BYTE: return "BYTE";
    case TYPE_CHAR: return "CHAR";
    case TYPE_FLOAT: return "FLOAT";
    case TYPE_STRING: return "STRING";
    case TYPE_POINTER: return "POINTER";
    default: return "?";
    }
}

// "SIP" -> "STRING, INT, POINTER"; "V++" is one typed variable.
std::string parameter_types(const char *sig) {
    static const struct { char letter; const char *name; } letters[] = {
        {'I', "INT"}, {'B', "BYTE"}, {'W', "WORD"}, {'F', "FLOAT"},
        {'S', "STRING"}, {'P', "POINTER"}, {'V', "any variable"},
    };
    std::string out;
    for (const char *p = sig; *p; p++) {
        // A plus sign belongs to the V before it and makes no entry of its own: "IV++S" becomes
        // "INT, any variable, STRING".
        if (*p == '+') continue;
        if (!out.empty()) out += ", ";
        const char *name = "?";
        for (const auto &l : letters)
            if (l.letter == *p) name = l.name;
        out += name;
    }
    return out;
}

// Cuts at the first dot. Page file names, description lookups and the list_functions filter all
// use this form, so they must all go through here to agree.
std::string plain_name(const char *fake) {
    std::string n = fake;
    size_t dot = n.find('.');
    return dot == std::string::npos ? n : n.substr(0, dot);
}

std::string upper(std::string s) {
    // The cast is needed because toupper is undefined for negative char values other than EOF.
    for (char &c : s) c = (char)toupper((unsigned char)c);
    return s;
}

// A Markdown table cell: no line breaks, bars escaped.
std::string cell(const std::string &s) {
    std::string out;
    for (char c : s) {
        if (c == '|') out += "\\|";
        else if (c == '\n') out += ' ';
        else out += c;
    }
    // An empty cell becomes "-", which is how missing descriptions show up in the tables.
    return out.empty() ? "-" : out;
}

// Name and signature must both match, so functions that share a name but take other parameters
// have separate descriptions. A null d, for a module without a description row, finds nothing; the
// list ends at a null name.
const FunctionDoc *function_doc(const ModuleDoc *d, const ExportedFunction &f) {
    for (const FunctionDoc *fd = d ? d->functions : nullptr; fd && fd->name; fd++)
        if (!strcmp(fd->name, f.name) && !strcmp(fd->signature, f.paramtypes)) return fd;
    return nullptr;
}

// The comparison is case-sensitive and the callers pass names from declarations(), which are upper
// case, so a VariableDoc is found only when its name is written in upper case.
const char *variable_meaning(const ModuleDoc *d, const std::string &name) {
    for (const VariableDoc *v = d ? d->variables : nullptr; v && v->name; v++)
        if (name == v->name) return v->meaning;
    return nullptr;
}

// One top-level declaration of a module's declaration text.
struct Declaration {
    std::vector<std::string> names;   // upper case
    std::string text;                 // on one line, comments removed
};

// Everything except letters, digits and the underscore separates words, so "b[3]" gives "b" and
// "3".
std::vector<std::string> words_of(const std::string &s) {
    std::vector<std::string> out;
    std::string w;
    for (char c : s) {
        if (isalnum((unsigned char)c) || c == '_') w += c;
        else if (!w.empty()) out.push_back(w), w.clear();
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

bool is_type_word(const std::string &w) {
    static const char *const words[] = {"INT", "DWORD", "SHORT", "WORD", "BYTE", "SIGNED", "CHAR", "FLOAT",
                                        "STRING", "POINTER"};
    for (const char *t : words)
        if (upper(w) == t) return true;
    return false;
}

// The names an item list declares ("INT a = 1, b[3];" -> A, B).
std::vector<std::string> item_names(const std::string &statement) {
    std::vector<std::string> names;
    std::string item;
    int parens = 0;
    auto take = [&]() {
        // The initial value is cut off first, so its words cannot be taken for the name. Without
        // an equals sign find returns npos and substr keeps the whole item.
        std::vector<std::string> w = words_of(item.substr(0, item.find('=')));
        // Searches from the end: "INT a" stops at a, while "b[3]" skips 3 because it starts with a
        // digit and stops at b. An item with no such word adds no name.
        for (size_t i = w.size(); i-- > 0;)
            if (!is_type_word(w[i]) && !isdigit((unsigned char)w[i][0])) {
                names.push_back(upper(w[i]));   // the last word that is not a type or a size
                break;
            }
        item.clear();
    };
    for (char c : statement) {
        if (c == '(') parens++;
        if (c == ')') parens--;
        // A comma inside parentheses belongs to an expression and does not split the list; a
        // semicolon ends the item at any depth.
        if ((c == ',' && !parens) || c == ';') take();
        else item += c;
    }
    // Takes a last item that has no closing semicolon; the word test keeps trailing blanks from
    // counting as one.
    if (!words_of(item).empty()) take();
    return names;
}

// Works line by line: outside a STRUCT each line is a complete declaration, while a STRUCT is
// collected up to its matching END. The lines "STRUCT pos", "INT x;" and "END" give one
// declaration named POS with the text "STRUCT pos INT x; END". STRUCT and END are recognised only
// as the first word of a line, in either case. A null text gives an empty list.
std::vector<Declaration> declarations(const char *text) {
    std::vector<Declaration> out;
    if (!text) return out;
    std::istringstream in(text);
    std::string line, statement;
    int depth = 0;
    std::string struct_name;
    for (std::string raw; std::getline(in, raw);) {
        line = raw.substr(0, raw.find("//"));
        std::vector<std::string> w = words_of(line);
        // Skips blank and comment-only lines. It also guarantees that the searches for start and
        // end below find a character.
        if (w.empty()) continue;
        if (!statement.empty()) statement += ' ';
        size_t start = line.find_first_not_of(" \t");
        size_t end = line.find_last_not_of(" \t");
        statement += line.substr(start, end - start + 1);
        if (upper(w[0]) == "STRUCT") {
            // Only the outermost STRUCT gives the declaration its name; nested ones just raise the
            // depth.
            if (depth == 0) struct_name = upper(w[1]);
            depth++;
            continue;
        }
        // The depth drops before the test below, so the END of the outermost STRUCT goes on to
        // finish the declaration, while the END of a nested one is only collected.
        if (upper(w[0]) == "END") depth--;
        if (depth > 0) continue;
        Declaration d;
        d.text = statement;
        // A finished STRUCT is known by its own name alone; its fields are not listed as names.
        d.names = upper(w[0]) == "END" ? std::vector<std::string>{struct_name} : item_names(statement);
        statement.clear();
        if (!d.names.empty()) out.push_back(d);
    }
    return out;
}

void write_variables(std::ostringstream &o, const char *title, const char *text, const ModuleDoc *d) {
    std::vector<Declaration> decls = declarations(text);
    // Without declarations the section is left out, heading included.
    if (decls.empty()) return;
    o << "\n## " << title << "\n\n| Name | Declaration | Meaning |\n|---|---|---|\n";
    for (const Declaration &decl : decls) {
        std::string names, meaning;
        for (const std::string &n : decl.names) {
            names += (names.empty() ? "" : ", ") + n;
            const char *m = variable_meaning(d, n);
            // Names declared together often share one meaning, which is then shown once: a and b
            // both described as "position" give "position", not "position; position". The test
            // looks for a substring, so a meaning already contained in the earlier text is dropped
            // too.
            if (m && *m && meaning.find(m) == std::string::npos) meaning += (meaning.empty() ? "" : "; ") + std::string(m);
        }
        o << "| " << cell(names) << " | `" << cell(decl.text) << "` | " << cell(meaning) << " |\n";
    }
}

// For a function F with the signature "SI" and an INT result this gives "F(STRING, INT) -> INT".
std::string signature_text(const ExportedFunction &f) {
    return std::string(f.name) + "(" + parameter_types(f.paramtypes) + ") -> " + type_name(f.type);
}

// The sections come straight from the module's record, and one whose table is null or empty is
// left out. The description row d may be null; the lookups then find nothing and the cells show
// "-".
std::string module_page(const ModuleRecord &m) {
    const std::string name = plain_name(m.name);
    const ModuleDoc *d = module_doc(name.c_str());
    std::ostringstream o;
    o << "# " << name << "\n\n" << (d ? d->summary : "") << ".\n\n";
    o << "Import with `.import " << name << "`";
    if (m.module_dependencies && m.module_dependencies[0]) {
        o << " (imports as well:";
        // The list ends at a null pointer. The first entry is recognised by its address and gets a
        // blank before it, the others a comma.
        for (const char **dep = m.module_dependencies; *dep; dep++)
            o << (dep == m.module_dependencies ? " " : ", ") << "[" << *dep << "](" << *dep << ".md)";
        o << ")";
    }
    o << ".\n";
    if (m.exported_functions && m.exported_functions[0].name) {
        o << "\n## Functions\n\n| Function | Parameters | Meaning | Errors |\n|---|---|---|---|\n";
        for (const ExportedFunction *f = m.exported_functions; f->name; f++) {
            const FunctionDoc *fd = function_doc(d, *f);
            // The raw signature is printed after the readable one because it is the exact key by
            // which function_doc finds the description.
            o << "| `" << signature_text(*f) << "` <br>`\"" << f->paramtypes << "\"` | " << cell(fd ? fd->params : "")
              << " | " << cell(fd ? fd->meaning : "") << " | " << cell(fd ? fd->errors : "") << " |\n";
        }
    }
    if (m.constants_def && m.constants_def[0].name) {
        o << "\n## Constants\n\n| Name | Type | Value |\n|---|---|---|\n";
        for (const ConstantDef *c = m.constants_def; c->name; c++)
            o << "| `" << c->name << "` | " << type_name(c->type) << " | " << c->value << " |\n";
    }
    // Adds a line break only when the text does not end with one, so the closing fence stands on
    // its own line.
    if (m.types_def && *m.types_def) o << "\n## Types\n\n```\n" << m.types_def << (std::string(m.types_def).back() == '\n' ? "" : "\n") << "```\n";
    write_variables(o, "Globals", m.globals_def, d);
    write_variables(o, "Locals (every instance has them)", m.locals_def, d);
    return o.str();
}

// has decides first: an instruction without an operand word shows "-" whatever kind its table row
// holds.
const char *operand_text(int kind, bool has) {
    if (!has) return "-";
    switch (kind) {
    case OK_VALUE: return "value";
    case OK_OFFSET: return "byte offset";
    case OK_SIZE: return "size";
    case OK_STEP: return "step";
    case OK_TARGET: return "code position";
    case OK_PROC: return "process type";
    case OK_SYSCODE: return "function call code";
    case OK_DEPTH: return "stack depth";
    case OK_SOURCE: return "source position";
    default: return "word (unused)";
    }
}

std::string modifiers_text(uint16_t mask) {
    std::string out;
    // Bit m of the mask stands for modifier m. modifier_name expects the modifier where it sits in
    // the opcode word, at bits 8 to 11, hence the shift: bit 2 is looked up as 0x200. Modifier 0
    // is written without the leading dot, and values without a name are skipped.
    for (uint32_t m = 0; m <= 0xF; m++)
        if (mask & (1u << m)) {
            const char *name = modifier_name(m << 8);
            if (!name) continue;
            std::string n = name;
            for (char &c : n) c = (char)tolower((unsigned char)c);
            out += (out.empty() ? "" : ", ") + std::string(m ? "." + n : n);
        }
    // An empty result means that no named modifier is set in the mask.
    return out.empty() ? "not executed" : out;
}

std::string lower(std::string s) {
    for (char &c : s) c = (char)tolower((unsigned char)c);
    return s;
}

std::string instructions_page() {
    std::ostringstream o;
    o << "# Instructions\n\n"
         "One 32-bit opcode word (bits 0-7 the code, bits 8-11 a type modifier written\n"
         "`.short`, `.string` ... in assembly), followed by one operand word exactly\n"
         "when bit 7 of the code is set. Stack effects list the stack's top on the\n"
         "right: `a b -> a+b` pops b, then a, and pushes their sum; `k` is the\n"
         "operand. Integer arithmetic wraps at 32 bits; a bad address, stack overflow\n"
         "or underflow, or jump outside the code stops the program with a run-time\n"
         "error (exit status 1).\n\n"
         "| Instruction | Code | Operand | Modifiers | Stack effect | Meaning |\n|---|---|---|---|---|---|\n";
    // The mnemonic table ends at a negative code, and each code is the index of its row in
    // opcode_info. Rows without a name are left out here and in list_instructions, so both show
    // the same instructions.
    for (const Mnemonic *mn = mnemonics; mn->code >= 0; mn++) {
        const OpcodeInfo &info = opcode_info[mn->code];
        if (!info.name) continue;
        char code[16];
        snprintf(code, sizeof code, "0x%02X", mn->code);
        // The effect goes through cell() because a bar in it would otherwise start a new table
        // column.
        o << "| `" << lower(info.name) << "` | " << code << " | "
          << operand_text(info.operand_kind, opcode_has_operand((uint32_t)mn->code)) << " | "
          << modifiers_text(info.executable) << " | `" << cell(*info.effect ? info.effect : "-") << "` | "
          << cell(info.meaning) << " |\n";
    }
    return o.str();
}

std::string index_page() {
    std::ostringstream o;
    o << "# Reference\n\n"
         "Everything a program can use, made by `orvref` from the run-time's own\n"
         "tables (a test checks these pages are current; after changing a module's\n"
         "tables or descriptions run `build/bin/orvref docs/reference`).\n"
         "`orvasm --list-functions [MODULE]` and `orvasm --list-instructions` print\n"
         "the same in plain text.\n\n"
         "- [Instructions](instructions.md): every instruction with its operand, stack effect and meaning\n\n"
         "| Module | Provides |\n|---|---|\n";
    // Keeps the order of symbol_list, which ends at a record with a null name.
    for (const ModuleRecord *m = symbol_list; m->name; m++) {
        std::string name = plain_name(m->name);
        const ModuleDoc *d = module_doc(name.c_str());
        o << "| [" << name << "](" << name << ".md) | " << cell(d ? d->summary : "") << " |\n";
    }
    return o.str();
}

}  // namespace

// Maps file names to complete page texts. orvref --check compares them byte for byte with the
// files, so the text may depend only on the tables; a date or a path in it would make every page
// look out of date. Modules with the same plain name would share one key, and the later page would
// replace the earlier.
std::map<std::string, std::string> reference_pages() {
    std::map<std::string, std::string> pages;
    pages["README.md"] = index_page();
    pages["instructions.md"] = instructions_page();
    for (const ModuleRecord *m = symbol_list; m->name; m++) pages[plain_name(m->name) + ".md"] = module_page(*m);
    return pages;
}

// An empty module name lists all modules. The result tells whether a module matched, so it is true
// even for one that exports no functions. out is replaced, not appended to, and is empty when
// nothing matched.
bool list_functions(std::string &out, const std::string &module) {
    bool found = false;
    std::ostringstream o;
    for (const ModuleRecord *m = symbol_list; m->name; m++) {
        std::string name = plain_name(m->name);
        // Only the argument is lowered, so the match relies on lower-case plain names in
        // symbol_list.
        if (!module.empty() && lower(module) != name) continue;
        found = true;
        const ModuleDoc *d = module_doc(name.c_str());
        for (const ExportedFunction *f = m->exported_functions; f && f->name; f++) {
            const FunctionDoc *fd = function_doc(d, *f);
            o << name << "  " << signature_text(*f) << "  \"" << f->paramtypes << "\"";
            if (fd && *fd->params) o << "  (" << fd->params << ")";
            o << "\n    " << (fd ? fd->meaning : "") << "\n";
            if (fd && *fd->errors) o << "    errors: " << fd->errors << "\n";
        }
    }
    out = o.str();
    return found;
}

std::string list_instructions() {
    std::ostringstream o;
    for (const Mnemonic *mn = mnemonics; mn->code >= 0; mn++) {
        const OpcodeInfo &info = opcode_info[mn->code];
        if (!info.name) continue;
        std::string head = lower(info.name);
        // The operand follows the name in angle brackets, as in "name <size>", and is absent when
        // the code takes no operand word.
        if (opcode_has_operand((uint32_t)mn->code)) head += std::string(" <") + operand_text(info.operand_kind, true) + ">";
        char line[512];
        // The first two columns are padded to 28 and 24 characters; longer text is not cut but
        // pushes the rest to the right. snprintf limits the whole line to 511 characters.
        snprintf(line, sizeof line, "%-28s %-24s %s\n", head.c_str(), *info.effect ? info.effect : "-", info.meaning);
        o << line;
    }
    return o.str();
}

// Compares tables and descriptions in both directions and returns one line for each difference, so
// an empty string means that everything is described. orvref exits with status 1 on any gap, even
// when it has written the pages.
std::string reference_gaps() {
    std::ostringstream o;
    for (const ModuleRecord *m = symbol_list; m->name; m++) {
        std::string name = plain_name(m->name);
        const ModuleDoc *d = module_doc(name.c_str());
        if (!d) {
            o << name << ": no description row\n";
            // Without a row every function and variable would be reported as well, so the one line
            // stands for them all.
            continue;
        }
        if (!d->summary || !*d->summary) o << name << ": no summary\n";
        for (const ExportedFunction *f = m->exported_functions; f && f->name; f++) {
            const FunctionDoc *fd = function_doc(d, *f);
            if (!fd || !fd->meaning || !*fd->meaning)
                o << name << ": " << f->name << " \"" << f->paramtypes << "\" has no meaning\n";
        }
        // The reverse check finds descriptions left behind by a change. When a signature goes from
        // "SI" to "SII" without its description, two lines appear: the new form has no meaning,
        // and the old one is not exported.
        for (const FunctionDoc *fd = d->functions; fd && fd->name; fd++) {
            bool exists = false;
            for (const ExportedFunction *f = m->exported_functions; f && f->name; f++)
                exists |= !strcmp(fd->name, f->name) && !strcmp(fd->signature, f->paramtypes);
            if (!exists) o << name << ": description of " << fd->name << " \"" << fd->signature << "\", which the module does not export\n";
        }
        // Either text may be null, which gives no declarations. Names of STRUCT declarations are
        // among those checked, so they need a meaning too.
        for (const char *text : {m->globals_def, m->locals_def})
            for (const Declaration &decl : declarations(text))
                for (const std::string &v : decl.names) {
                    const char *meaning = variable_meaning(d, v);
                    if (!meaning || !*meaning) o << name << ": variable " << v << " has no meaning\n";
                }
    }
    return o.str();
}

} // namespace orv
