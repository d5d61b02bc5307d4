// Declarations, layout and the overall run of the code generator (see
// lang_codegen.h).
#include "tools/lang/lang_codegen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/image/asm_modules.h"
#include "tools/image/asm_syntax.h"
#include "tools/image/assembler.h"

namespace orv::lang {

namespace {

// The type word as a program spells it, and the words the image's data blocks use for it.
struct TypeWord {
    const char *word, *decl;
};
const TypeWord TYPE_WORDS[] = {
    {"int", "INT"},   {"dword", "DWORD"}, {"short", "SHORT"}, {"word", "WORD"},   {"byte", "BYTE"},
    {"sbyte", "SIGNED BYTE"}, {"char", "CHAR"}, {"float", "FLOAT"}, {"string", "STRING"},
};

// Collects every variable declaration of a routine's body, nested blocks
// included (a variable declared anywhere belongs to the whole routine).
void find_decls(const Node &n, std::vector<const Node *> &out) {
    // Declarations come out in source order, which collect_privates() relies on to tell the first
    // declaration of a name from a repeat. A new statement kind that can hold a block must be
    // added to the test below, or variables inside it get no storage.
    if (n.kind == N::VarDecl) out.push_back(&n);
    if (n.kind == N::Routine || n.kind == N::Block || n.kind == N::If || n.kind == N::While ||
        n.kind == N::For || n.kind == N::Loop || n.kind == N::Clone || n.kind == N::Switch || n.kind == N::Case || n.kind == N::OnExit)
        for (const NodeP &k : n.kids) find_decls(*k, out);
}

} // namespace

// A function's pointer result: the target is known for the type words and
// process ids, and left open (any pointer may take it) for a structure,
// whose descriptor the layout has not made yet.
VT CodeGen::pointer_result(const TypeRef &t) const {
    // The caller must pass at least one pointer level, since the last one is used as an index
    // below.
    VT v{VK::Pointer, {}};
    // "sbyte" is handled apart because its declaration is two words. The name of a process stands
    // for an instance id, hence an int.
    int code = t.name == "sbyte" ? TYPE_SBYTE : routines_.count(asm_upper(t.name)) ? TYPE_INT : asm_type_code(t.name);
    if (code < 0 || t.pointers >= MAX_TYPECHUNKS) return v;
    // The target has one level less than the declared type: "int**" gives POINTER, INT and "int*"
    // gives just INT.
    for (int i = 0; i + 1 < t.pointers; i++) v.target.base[i] = TYPE_POINTER;
    v.target.base[t.pointers - 1] = (uint8_t)code;
    return v;
}

std::string float_text(float f) {
    char buf[40];
    // Nine significant digits are enough to read the same float back. 2 prints as "2" and becomes
    // "2.0", so that it still reads as a float, while 1e20 prints as "1e+20" and stays. The value
    // must be finite.
    snprintf(buf, sizeof buf, "%.9g", (double)f);
    std::string s = buf;
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

CodeGen::CodeGen(const std::vector<NodeP> &program, Diagnostics &diags, const std::string &source_name, bool debug,
                 const std::string &base_dir)
    : program_(program), diags_(diags), source_name_(source_name), debug_(debug), base_dir_(base_dir) {}

// Gathers the top-level names before any text is generated. Imports get a pass of their own, so
// modules_ is complete before the other declarations are looked at, wherever the imports stand in
// the source.
void CodeGen::collect() {
    std::vector<std::string> imports;
    for (const NodeP &n : program_) {
        if (n->kind != N::Import) continue;
        std::string m = asm_lower(n->text);
        if (!asm_module(m)) error(n->pos, "there is no module named '" + n->text + "'");
        else imports.push_back(m);
    }
    modules_ = asm_module_closure(imports);
    for (const NodeP &n : program_) {
        std::string up = asm_upper(n->text);
        switch (n->kind) {
        case N::Const: {
            if (consts_.count(up)) error(n->pos, "the constant '" + n->text + "' is already defined");
            // Folding happens during this pass, in source order. A value that cannot be folded is
            // reported and leaves no entry in consts_.
            auto c = fold(*n->kids[0]);
            if (!c) error(n->kids[0]->pos, "a constant's value must be known when compiling");
            else consts_[up] = *c;
            break;
        }
        case N::TypeDecl:
            if (!type_names_.insert(up).second) error(n->pos, "the type '" + n->text + "' is already defined");
            types_.push_back(n.get());
            break;
        case N::VarDecl: (n->flag == SCOPE_LOCAL ? locals_ : globals_).push_back(n.get()); break;
        case N::Routine: {
            if (routines_.count(up)) {
                error(n->pos, "'" + n->text + "' is already defined as a process or function");
                break;
            }
            Routine &r = routines_[up];
            r.node = n.get();
            r.name = up;
            r.function = n->flag;
            // The index is the routine's position in order_. run() uses the same number for heads
            // and for layout_.processes, so the three must stay in the same order.
            r.index = order_.size();
            if (!n->type.name.empty()) {
                if (n->type.pointers) r.result = pointer_result(n->type);
                else if (n->type.name == "float") r.result.k = VK::Float;
                else if (n->type.name == "string") r.result.k = VK::String;
                else if (n->type.name == "dword") r.result.k = VK::Dword;
                else if (!type_text(n->type, true)) error(n->type.pos, "a function returns a single value (int, dword, float, string or a pointer)");
            }
            // order_ points into routines_, so entries there must not be removed or moved from now
            // on.
            order_.push_back(&r);
            break;
        }
        default: break;
        }
    }
    // This is left out after other errors, because a faulty main may be the cause of its own
    // absence.
    if (!routines_.count("MAIN") && !diags_.any())
        error(Pos{1, 1}, "the program has no 'process main()', where it starts");
}

// The declaration syntax of the image's data blocks for a declared type.
std::optional<std::string> CodeGen::type_text(const TypeRef &t, bool param) {
    // Two failures give nullopt. Too many pointer levels are reported here, but a type that is no
    // single value is left for the caller to report, as only the caller knows whether it is a
    // parameter or a function result.
    std::string base;
    for (const TypeWord &w : TYPE_WORDS)
        if (t.name == w.word) base = w.decl;
    // An unknown name is passed on in upper case without an error. The assembler checks it during
    // layout() and its message is mapped back to the source.
    if (base.empty()) {
        std::string up = asm_upper(t.name);
        if (routines_.count(up)) base = "INT"; // an instance id of that process
        else base = up;                        // a program or module type
    }
    if (t.pointers >= MAX_TYPECHUNKS) {
        error(t.pos, "a type has at most " + std::to_string(MAX_TYPECHUNKS - 1) + " pointer levels");
        return std::nullopt;
    }
    for (int i = 0; i < t.pointers; i++) base += " POINTER";
    // A pointer is a single value whatever it points to, so it skips the parameter test: "int**"
    // gives "INT POINTER POINTER".
    if (t.pointers) return base;
    if (param && base != "INT" && base != "DWORD" && base != "FLOAT" && base != "STRING") return std::nullopt;
    return base;
}

// Turns a constant or a nested list into assembler syntax, so a list of 1 and a list of 2 and 3
// gives "(1, (2, 3))". After an error it answers "0", which lets the rest of the declaration be
// checked too.
std::string CodeGen::init_text(const Node &n, const TypeRef &t) {
    if (n.kind == N::Init) {
        std::string s = "(";
        for (size_t i = 0; i < n.kids.size(); i++) s += (i ? ", " : "") + init_text(*n.kids[i], t);
        return s + ")";
    }
    auto c = fold(n);
    if (!c) {
        error(n.pos, "this initial value must be known when compiling");
        return "0";
    }
    switch (c->k) {
    case VK::Float:
        if (!std::isfinite(c->f)) {
            error(n.pos, "an initial value must be a finite number");
            return "0";
        }
        return float_text(c->f);
    case VK::String: return asm_quote(c->s);
    default: return std::to_string(c->i);
    }
}

// "INT a[9] = (...), b;" for a VarDecl. Scalar initialisers of privates are
// left out: they are assignments that run where the declaration stands.
std::string CodeGen::decl_text(const Node &decl, bool with_scalar_init, const std::set<const Node *> *skip) {
    // The type has already been reported when it fails here, so an empty string is enough.
    // collect_privates() drops such a declaration.
    auto base = type_text(decl.type, false);
    if (!base) return "";
    for (const NodeP &d : decl.kids)
        if (decl.flag != SCOPE_MEMBER && consts_.count(asm_upper(d->text)))
            error(d->pos, "'" + d->text + "' is already a constant (names do not distinguish upper and lower case)");
    std::string s = *base + " ";
    bool first = true;
    for (size_t i = 0; i < decl.kids.size(); i++) {
        const Node &d = *decl.kids[i];
        // Skipped declarators are repeats of a variable that already has its storage.
        if (skip && skip->count(&d)) continue;
        s += (first ? "" : ", ") + d.text;
        first = false;
        size_t dims = d.kids.size();
        const Node *init = nullptr;
        // The flag says that the last kid is the initialiser, so it must not be counted as a
        // dimension.
        if (d.flag) {
            init = d.kids.back().get();
            dims--;
        }
        for (size_t k = 0; k < dims; k++) {
            auto c = fold(*d.kids[k]);
            if (!c || c->k != VK::Int || c->i < 1) {
                error(d.kids[k]->pos, "an array's length must be a constant number of at least 1");
                continue;
            }
            // The data blocks name the highest index, not the length: "int a[10]" becomes "INT
            // a[9]". A length of 1 gives "[0]", which is why smaller ones are refused.
            s += "[" + std::to_string(c->i - 1) + "]";
        }
        bool at_run_time = !with_scalar_init && dims && copies_variable(d);   // int b[3] = a;
        // For a routine's variables "int a[2] = (1, 2), b = 3" keeps the list but loses the 3.
        // Globals, locals and members keep both.
        if (init && !at_run_time && (with_scalar_init || dims || init->kind == N::Init))
            s += " = " + init_text(*init, decl.type);
    }
    return s + ";";
}

// A declarator whose initial value is another variable (not a constant or a
// list): a routine's array so declared is copied where the declaration stands.
bool CodeGen::copies_variable(const Node &declarator) {
    if (!declarator.flag) return false;
    const Node &init = *declarator.kids.back();
    // A constant's name can look like a variable, but it folds, and its value can then stand in
    // the data block.
    return names_a_place(init) && !fold(init);
}

// Records the variables whose declared type is a process, under "ROUTINE:NAME". Globals and locals
// use an empty routine name, giving ":NAME". Pointers are left out, because they hold an address
// and not an instance id.
void CodeGen::note_process_var(const std::string &routine, const Node &n) {
    std::string type = asm_upper(n.type.name);
    if (n.type.pointers || !routines_.count(type)) return;
    if (n.kind == N::Param) process_vars_[routine + ":" + asm_upper(n.text)] = type;
    else
        for (const NodeP &d : n.kids) process_vars_[routine + ":" + asm_upper(d->text)] = type;
}

// The process a variable of the current routine (or a global or local) was
// declared with as its type, or null.
const Routine *CodeGen::process_of(const std::string &name) {
    std::string up = asm_upper(name);
    // The routine's own entry is tried before the shared one. Outside a routine cur_ is null and
    // both keys are the same.
    for (const std::string &key : {(cur_ ? cur_->name : std::string()) + ":" + up, ":" + up}) {
        auto it = process_vars_.find(key);
        // note_process_var() stores just names found in routines_, so the lookup with brackets
        // does not create an entry.
        if (it != process_vars_.end()) return &routines_[it->second];
    }
    return nullptr;
}

// Turns a routine's declarations into the lines of its .private and .public blocks. Parameters are
// already in the routine's header line, so they are noted here for name clashes but not written
// out.
void CodeGen::collect_privates(const Node &n, Routine &r, std::vector<std::string> &privates,
                               std::vector<std::string> &publics) {
    std::vector<const Node *> decls;
    find_decls(n, decls);
    for (const NodeP &k : n.kids)
        if (k->kind == N::Param) note_process_var(r.name, *k);
    for (const Node *d : decls) note_process_var(r.name, *d);
    std::map<std::string, std::string> seen; // name -> declaration text
    // Type texts look like "INT0" or "FLOAT1", in upper case with the pointer level, so "param"
    // matches none of them and a parameter cannot be declared again.
    for (const NodeP &k : n.kids)
        if (k->kind == N::Param) seen[asm_upper(k->text)] = "param";
    for (const Node *d : decls) {
        std::set<const Node *> again; // declared before with the same type: the same variable
        for (const NodeP &item : d->kids) {
            std::string up = asm_upper(item->text);
            std::string text = asm_upper(d->type.name) + std::to_string(d->type.pointers);
            auto it = seen.find(up);
            if (it != seen.end()) {
                // Two loops may both declare "int i" and share one variable. A repeat is refused
                // when its type or pointer level differs, when it is public or when it has
                // dimensions; its initial value alone is no obstacle.
                if (it->second != text || d->flag == SCOPE_PUBLIC || item->kids.size() > (size_t)item->flag)
                    error(item->pos, "'" + item->text + "' is already declared in this " +
                                         (r.function ? "function" : "process"));
                again.insert(item.get());
                continue;
            }
            seen[up] = text;
        }
        // With nothing new left, decl_text() would give a type without any names.
        if (again.size() == d->kids.size()) continue;
        std::string t = decl_text(*d, false, &again);
        if (!t.empty()) (d->flag == SCOPE_PUBLIC ? publics : privates).push_back(t);
    }
}

// Assembles the data declarations without any code, so that layout_ holds the types and offsets
// the code generator needs. Each Line must be exactly one line of text, or errors would be mapped
// to the wrong source position.
bool CodeGen::layout(const std::vector<Line> &header) {
    std::string text;
    for (const Line &l : header) text += l.text + "\n";
    std::vector<std::string> errors;
    AsmOptions options;
    options.base_dir = base_dir_;
    if (assemble(text, source_name_, options, layout_, errors)) return true;
    map_asm_errors(errors, header);
    return false;
}

// Assembler messages are "file:N: message" for line N of the generated text.
void CodeGen::map_asm_errors(const std::vector<std::string> &errors, const std::vector<Line> &lines) {
    for (const std::string &e : errors) {
        // Both searches start behind the file name, so a colon in the name does no harm. With the
        // source name "a.x", the message "a.x:12: bad type" gives n = 12 and the text "bad type".
        size_t num_end = e.find(": ", source_name_.size() + 1);
        int n = atoi(e.c_str() + std::min(e.size(), source_name_.size() + 1));
        // A number that does not fit the list, or none at all, falls back to the start of the
        // source.
        Pos pos = n >= 1 && (size_t)n <= lines.size() ? lines[n - 1].pos : Pos{1, 1};
        std::string msg = num_end == std::string::npos ? e : e.substr(num_end + 2);
        error(pos, msg);
    }
}

// Works in two rounds: the declarations are assembled first to learn types and offsets, then each
// routine's code is generated against that layout and joined to the same header lines. An error in
// the first round ends the run before any code is generated.
bool CodeGen::run(std::vector<Line> &out) {
    collect();
    if (diags_.any()) return false;

    // The header: imports, data blocks and every routine's data.
    struct RoutineHead {
        std::vector<Line> lines;
    };
    std::vector<Line> head;
    auto add = [&](std::vector<Line> &v, const std::string &t, Pos p) { v.push_back({t, p}); };
    if (debug_) add(head, ".source " + asm_quote(source_name_), Pos{1, 1});
    for (const NodeP &n : program_) {
        if (n->kind == N::Import) add(head, ".import " + asm_lower(n->text), n->pos);
        if (n->kind == N::Embed)
            add(head, ".file " + asm_quote(n->text) + " from " + asm_quote(n->kids[0]->text), n->pos);
    }
    auto block = [&](const char *name, const std::vector<const Node *> &decls, bool types) {
        if (decls.empty()) return;
        add(head, name, decls[0]->pos);
        for (const Node *d : decls) {
            if (types) {
                add(head, "TYPE " + d->text, d->pos);
                for (const NodeP &m : d->kids) add(head, "    " + decl_text(*m, true), m->pos);
                add(head, "END", d->pos);
            } else {
                add(head, "    " + decl_text(*d, true), d->pos);
            }
        }
        add(head, ".end", decls[0]->pos);
    };
    for (const Node *d : globals_) note_process_var("", *d);
    for (const Node *d : locals_) note_process_var("", *d);
    // The types get a block before the variables, so a structure is declared by the time a global
    // or local uses it.
    block(".globals", types_, true);
    block(".globals", globals_, false);
    block(".locals", locals_, false);
    std::vector<RoutineHead> heads(order_.size());
    for (Routine *r : order_) {
        std::vector<Line> &h = heads[r->index].lines;
        std::string params;
        for (const NodeP &k : r->node->kids) {
            if (k->kind != N::Param) continue;
            auto t = type_text(k->type, true);
            if (!t) {
                error(k->type.pos, "a parameter is a single value: int, dword, float, string or a pointer");
                continue;
            }
            params += (params.empty() ? "" : ", ") + *t + " " + k->text;
        }
        add(h, std::string(r->function ? ".function " : ".process ") + r->name + "(" + params + ")", r->node->pos);
        std::vector<std::string> privates, publics;
        // This also fills process_vars_ for the routine, which has to happen before its code is
        // generated.
        collect_privates(*r->node, *r, privates, publics);
        if (!privates.empty()) {
            add(h, ".private", r->node->pos);
            for (const std::string &p : privates) add(h, "    " + p, r->node->pos);
            add(h, ".end", r->node->pos);
        }
        if (!publics.empty()) {
            add(h, ".public", r->node->pos);
            for (const std::string &p : publics) add(h, "    " + p, r->node->pos);
            add(h, ".end", r->node->pos);
        }
    }
    if (diags_.any()) return false;
    std::vector<Line> layout_text = head;
    for (const RoutineHead &h : heads) {
        layout_text.insert(layout_text.end(), h.lines.begin(), h.lines.end());
        // The end line belongs to this trial text alone. In the final output the code still has to
        // go between the header and its end.
        layout_text.push_back({".end", {}});
    }
    if (!layout(layout_text)) return false;
    names_.clear(); // constants folded before the layout saw no variables

    // The routines' code, spliced into the header.
    out = head;
    // The parameter types of all routines are filled in before the first body is compiled, because
    // a call may name a routine that stands later in the source. Parameters are the first private
    // variables, so index i is parameter i.
    for (Routine *r : order_) {
        const ImageProcess &p = layout_.processes[r->index];
        for (uint32_t i = 0; i < p.params; i++) r->params.push_back(value_of(p.privates.vars[i].type));
    }
    for (Routine *r : order_) {
        // The code is collected apart from out, because the .onexit line must precede it and the
        // exit label is not read until the body has been generated.
        std::vector<Line> code;
        code_ = &code;
        cur_ = r;
        routine_code(*r);
        std::vector<Line> &h = heads[r->index].lines;
        out.insert(out.end(), h.begin(), h.end());
        if (!exit_label_.empty()) out.push_back({".onexit " + exit_label_, r->node->pos});
        out.insert(out.end(), code.begin(), code.end());
        out.push_back({".end", r->node->pos});
        if (diags_.full()) break;
    }
    // Whether the copy function is needed is known once the bodies are done, so its declaration is
    // inserted afterwards, between the shared header and the first routine.
    if (uses_copy_)
        out.insert(out.begin() + (std::ptrdiff_t)head.size(),
                   {".sysproc " + asm_quote(COPY_NAME) + " " + asm_quote(COPY_SIGNATURE) + " returns POINTER", {}});
    // code_ pointed at a list local to the loop and must not outlive it.
    code_ = nullptr;
    cur_ = nullptr;
    names_.clear();
    // On failure out may already hold part of the text, so the caller must go by the result.
    return !diags_.any();
}

// --- emission -----------------------------------------------------------

void CodeGen::emit(const std::string &text, Pos pos) { code_->push_back({"    " + text, pos}); }

// run() does not restart the counter for a new routine, so a label is unique in the whole program.
std::string CodeGen::new_label() { return "L" + std::to_string(++labels_); }

void CodeGen::label(const std::string &l, Pos pos) { code_->push_back({l + ":", pos}); }

// The instruction modifier that loads and stores a variable of this type.
std::string CodeGen::modifier(const TypeDesc &t) const {
    // The outermost chunk decides. Int, pointers, arrays and structures have no modifier.
    switch (t.base[0]) {
    case TYPE_SHORT: return ".short";
    case TYPE_WORD: return ".word";
    case TYPE_SBYTE:
    case TYPE_CHAR: return ".char";
    case TYPE_BYTE: return ".byte";
    case TYPE_FLOAT: return ".float";
    case TYPE_STRING: return ".string";
    case TYPE_DWORD: return ".unsigned";
    default: return "";
    }
}

// Drops the value on top of the stack; a string's reference is released
// (comparing it releases it).
void CodeGen::discard(VT v, Pos pos) {
    if (v.k == VK::String) {
        // The comparison takes the string and leaves a number in its place, so the pop below is
        // needed in both cases.
        emit("push.string \"\"", pos);
        emit("eq.string", pos);
    }
    emit("pop", pos);
}

// This needs a finished layout(), because structure sizes come from its varspaces.
uint32_t CodeGen::size_of(const TypeDesc &t) const { return type_size(t, layout_.varspaces); }

// Gives the kind a variable has as a value in an expression. Short, byte and char types all become
// Int, while arrays and structures have no value of their own and give None.
VT CodeGen::value_of(const TypeDesc &t) const {
    VT v;
    switch (t.base[0]) {
    case TYPE_DWORD: v.k = VK::Dword; break;
    case TYPE_FLOAT: v.k = VK::Float; break;
    case TYPE_STRING: v.k = VK::String; break;
    case TYPE_POINTER: {
        v.k = VK::Pointer;
        TypeDesc e{};
        // Dropping the leading pointer chunk moves the others one place left: POINTER, ARRAY, INT
        // becomes ARRAY, INT. The last place stays zero from the initialisation.
        for (int i = 1; i < MAX_TYPECHUNKS; i++) {
            e.base[i - 1] = t.base[i];
            e.count[i - 1] = t.count[i];
        }
        // The chunks do not say which structure is meant, so a pointer to a structure needs its
        // varspace carried along.
        e.varspace = t.varspace;
        v.target = e;
        break;
    }
    case TYPE_ARRAY:
    case TYPE_STRUCT:
    case TYPE_UNDEFINED: v.k = VK::None; break;
    default: v.k = VK::Int; break;
    }
    return v;
}

} // namespace orv::lang
