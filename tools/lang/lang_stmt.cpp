// Statements and routine bodies (see lang_codegen.h).
#include "tools/image/asm_syntax.h"
#include "tools/lang/lang_codegen.h"

namespace orv::lang {

void CodeGen::routine_code(Routine &r) {
    loops_.clear();
    names_.clear();
    exit_label_.clear();
    in_exit_ = false;
    line_pos_ = Pos{0, 0};
    const Node &body = *r.node->kids.back();
    const Node *on_exit = nullptr;
    for (const NodeP &k : body.kids)
        if (k->kind == N::OnExit) {
            if (on_exit) error(k->pos, "a process has at most one 'on exit' block");
            on_exit = k.get();
        }
    if (on_exit) exit_label_ = new_label() + "_EXIT";
    block(body);
    Pos end = r.node->pos;
    bool returns = !body.kids.empty() && body.kids.back()->kind == N::Return;
    if (returns) {
        // the body's last statement already left the routine
    } else if (r.function) {
        emit("push 0", end);
        emit("return", end);
    } else {
        emit("end", end);
    }
    if (on_exit) {
        label(exit_label_, on_exit->pos);
        in_exit_ = true;
        block(*on_exit->kids[0]);
        emit("end", on_exit->pos);
        in_exit_ = false;
    }
}

void CodeGen::block(const Node &n) {
    for (const NodeP &k : n.kids) {
        if (diags_.full()) return;
        if (k->kind == N::OnExit && &n == cur_->node->kids.back().get()) continue; // placed after the body
        statement(*k);
    }
}

// Scalar initialisers of a routine's variables run where they stand.
void CodeGen::declare_init(const Node &decl) {
    for (const NodeP &d : decl.kids) {
        if (!d->flag || d->kids.back()->kind == N::Init || (d->kids.size() != 1 && !copies_variable(*d))) continue;
        Place p;
        if (!name_place(d->text, d->pos, p)) continue;
        to_address(p, d->pos);
        if (is_whole(p.type)) {
            copy_whole(p.type, *d->kids.back());
            continue;
        }
        VT v = expr(*d->kids.back());
        store(p, v, d->kids.back()->pos);
    }
}

void CodeGen::statement(const Node &n) {
    if (debug_ && n.kind != N::Block && n.pos.line != line_pos_.line) {
        line_pos_ = n.pos;
        emit("sentence 0:" + std::to_string(n.pos.line), n.pos);
    }
    switch (n.kind) {
    case N::Block: return block(n);
    case N::VarDecl: return declare_init(n);
    case N::Empty: return;
    case N::If: {
        std::string other = new_label();
        cond_jump(*n.kids[0], false, other);
        statement(*n.kids[1]);
        if (n.kids.size() > 2) {
            std::string end = new_label();
            emit("jump " + end, n.pos);
            label(other, n.pos);
            statement(*n.kids[2]);
            label(end, n.pos);
        } else {
            label(other, n.pos);
        }
        return;
    }
    case N::While:
    case N::Loop: {
        std::string top = new_label(), end = new_label();
        label(top, n.pos);
        if (n.kind == N::While) cond_jump(*n.kids[0], false, end);
        loops_.push_back({end, top});
        statement(*n.kids.back());
        loops_.pop_back();
        emit("jump " + top, n.pos);
        label(end, n.pos);
        return;
    }
    case N::For: {
        std::string top = new_label(), step = new_label(), end = new_label();
        statement(*n.kids[0]);
        label(top, n.pos);
        if (n.kids[1]->kind != N::Empty) cond_jump(*n.kids[1], false, end);
        loops_.push_back({end, step});
        statement(*n.kids[3]);
        loops_.pop_back();
        label(step, n.pos);
        statement(*n.kids[2]);
        emit("jump " + top, n.pos);
        label(end, n.pos);
        return;
    }
    case N::Switch: return switch_statement(n);
    case N::Clone: { // the copy runs the block, the instance itself skips it
        std::string after = new_label();
        emit("clone " + after, n.pos);
        statement(*n.kids[0]);
        label(after, n.pos);
        return;
    }
    case N::Break:
    case N::Continue:
        if (loops_.empty()) return error(n.pos, std::string("'") + (n.kind == N::Break ? "break" : "continue") +
                                                    "' stands outside a loop");
        emit("jump " + (n.kind == N::Break ? loops_.back().brk : loops_.back().cont), n.pos);
        return;
    case N::Return: {
        if (in_exit_ || (!cur_->function && n.kids.empty())) {
            if (!n.kids.empty()) error(n.pos, "an 'on exit' block returns no value");
            emit("end", n.pos);
            return;
        }
        if (n.kids.empty()) {
            emit("push 0", n.pos);
        } else {
            VT v = expr(*n.kids[0]);
            convert(v, cur_->function ? cur_->result : VT{VK::Int, {}}, 0, n.kids[0]->pos, "returned");
        }
        emit("return", n.pos);
        return;
    }
    case N::Frame:
        if (n.kids.empty()) {
            emit("push 100", n.pos);
        } else {
            VT v = expr(*n.kids[0]);
            convert(v, VT{VK::Int, {}}, 0, n.kids[0]->pos, "used");
        }
        emit("frame", n.pos);
        return;
    case N::Debug: emit("debug", n.pos); return;
    case N::OnExit: return error(n.pos, "'on exit' must stand directly in the process's body");
    case N::Assign: return assign(n);
    case N::IncDec: {
        Place p;
        if (!place(*n.kids[0], p)) return;
        VT v = value_of(p.type);
        if (v.k != VK::Int && v.k != VK::Dword && v.k != VK::Float && v.k != VK::Pointer)
            return error(n.pos, "'" + n.text + "' needs a number variable");
        uint32_t step = v.k == VK::Pointer ? size_of(v.target) : 1;
        to_address(p, n.pos);
        emit(std::string(n.text == "++" ? "inc" : "dec") + modifier(p.type) + " " + std::to_string(step), n.pos);
        emit("pop", n.pos);
        return;
    }
    case N::ExprStmt: {
        const Node &e = *n.kids[0];
        if (e.kind != N::Call)
            return error(e.pos, e.kind == N::Binary && e.text == "=="
                                    ? "this comparison does nothing; did you mean '='?"
                                    : "this expression does nothing; only calls stand alone as statements");
        call(e, true);
        return;
    }
    default: error(n.pos, "this cannot stand here");
    }
}

void CodeGen::store(Place &p, VT value, Pos pos) {
    if (is_char_array(p.type)) {
        if (value.k != VK::String) return error(pos, "a character array is assigned a string");
        emit("str2a " + std::to_string(p.type.count[0] - 1), pos); // room for the NUL
        discard(VT{VK::String, {}}, pos);
        return;
    }
    VT target = value_of(p.type);
    if (target.k == VK::None) return error(pos, "only single values can be assigned, not whole arrays or structures");
    if (value.k == VK::None) return;
    if (target.k == VK::Pointer && value.k != VK::Pointer)
        return error(pos, "a pointer is assigned the address of a variable (&name)");
    if (!pointer_fits(target, value, pos)) return;
    if (target.k != VK::Pointer && value.k == VK::Pointer && target.k != VK::Int)
        return error(pos, "a pointer cannot be assigned to a " + std::string(target.k == VK::String ? "string" : "float"));
    convert(value, target, 0, pos, "assigned");
    emit("letnp" + modifier(p.type), pos);
}

// A whole structure or array is copied by the run-time's typed copy: plain
// values byte for byte, strings with a reference taken on each copied text
// and the replaced texts released. The destination's address is on the stack.
void CodeGen::copy_whole(const TypeDesc &type, const Node &src) {
    const char *mismatch = type.base[0] == TYPE_STRUCT ? "a structure is assigned only a structure of the same type"
                                                       : "an array is assigned only an array of the same type and size";
    Place s;
    if (!names_a_place(src)) return error(src.pos, mismatch);
    if (!place(src, s)) return;
    if (!same_type(s.type, type)) return error(src.pos, mismatch);
    to_address(s, src.pos);
    // The array's elements, as one descriptor chunk and a repetition count.
    uint32_t count = 1;
    int chunk = 0;
    while (chunk < MAX_TYPECHUNKS - 1 && type.base[chunk] == TYPE_ARRAY) count *= type.count[chunk++];
    uint8_t element = type.base[chunk];
    std::string desc = element == TYPE_STRUCT  ? "STRUCT(" + std::to_string(type.varspace) + ")"
                       : element == TYPE_SBYTE ? "SBYTE"
                                               : asm_type_name(element);
    emit("typedesc " + desc, src.pos);
    emit("push " + std::to_string(count), src.pos);
    emit("sysproc " + asm_quote(COPY_NAME) + " " + asm_quote(COPY_SIGNATURE), src.pos);
    uses_copy_ = true;
}

void CodeGen::assign(const Node &n) {
    Place p;
    if (!place(*n.kids[0], p)) return;
    VT target = value_of(p.type);
    to_address(p, n.pos);
    if (n.text == "=" && is_whole(p.type)) return copy_whole(p.type, *n.kids[1]);
    if (n.text == "=") {
        VT v = expr(*n.kids[1]);
        store(p, v, n.kids[1]->pos);
        return;
    }
    static const std::map<std::string, std::string> OPS = {
        {"+=", "varadd"}, {"-=", "varsub"}, {"*=", "varmul"}, {"/=", "vardiv"}, {"%=", "varmod"},
        {"&=", "varand"}, {"|=", "varor"}, {"^=", "varxor"}, {"<<=", "varrol"}, {">>=", "varror"},
    };
    const std::string &op = OPS.at(n.text);
    if (is_char_array(p.type) && n.text == "+=") {
        VT v = expr(*n.kids[1]);
        if (v.k == VK::None || !convert(v, VT{VK::String, {}}, 0, n.kids[1]->pos, "joined")) return;
        emit("stracat " + std::to_string(p.type.count[0]), n.pos);
        discard(VT{VK::String, {}}, n.pos);
        return;
    }
    if (target.k == VK::None || target.k == VK::Pointer)
        return error(n.pos, "'" + n.text + "' needs a number or string variable");
    if (target.k == VK::String && n.text != "+=") return error(n.pos, "a string can only be extended with '+='");
    if (target.k == VK::Float && op != "varadd" && op != "varsub" && op != "varmul" && op != "vardiv")
        return error(n.pos, "'" + n.text + "' does not apply to a float");
    // Adding or subtracting a constant steps the variable in place.
    auto step = fold(*n.kids[1]);
    if ((op == "varadd" || op == "varsub") && step && step->k == VK::Int && (target.k == VK::Int || target.k == VK::Dword)) {
        emit(std::string(op == "varadd" ? "inc" : "dec") + modifier(p.type) + " " + std::to_string(step->i), n.pos);
        emit("pop", n.pos);
        return;
    }
    VT v = expr(*n.kids[1]);
    if (v.k == VK::None) return;
    if (!convert(v, target, 0, n.kids[1]->pos, target.k == VK::String ? "joined" : "combined")) return;
    emit(op + modifier(p.type), n.pos);
    emit("pop", n.pos);
}

void CodeGen::switch_statement(const Node &n) {
    VT v = expr(*n.kids[0]);
    if (v.k != VK::Int && v.k != VK::Dword && v.k != VK::String) {
        if (v.k != VK::None) error(n.kids[0]->pos, "a switch needs an integer or a string");
        return;
    }
    std::string mod = v.k == VK::String ? ".string" : "";
    VT want{v.k == VK::String ? VK::String : VK::Int, {}};
    emit("switch" + mod, n.pos);
    std::string end = new_label();
    const Node *fallback = nullptr;
    for (size_t c = 1; c < n.kids.size(); c++) {
        const Node &cs = *n.kids[c];
        if (cs.kids.size() == 1) { // default
            fallback = &cs;
            continue;
        }
        std::string next = new_label();
        for (size_t l = 0; l + 1 < cs.kids.size(); l++) {
            const Node &lab = *cs.kids[l];
            for (const NodeP &bound : lab.kids) {
                VT b = expr(*bound);
                if (b.k != VK::None && !convert(b, want, 0, bound->pos, "compared")) break;
            }
            emit((lab.kids.size() == 2 ? "case_r" : "case") + mod, lab.pos);
        }
        emit("jnocase " + next, cs.pos);
        statement(*cs.kids.back());
        emit("jump " + end, cs.pos);
        label(next, cs.pos);
    }
    if (fallback) statement(*fallback->kids.back());
    label(end, n.pos);
}

} // namespace orv::lang
