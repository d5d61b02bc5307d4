// Expressions: constant folding, values, variable places, conversions and
// conditions (see lang_codegen.h).
#include <cmath>
#include <cstring>

#include "core/datatypes.h"
#include "tools/image/asm_modules.h"
#include "tools/image/asm_syntax.h"
#include "tools/image/decl_parser.h"
#include "tools/lang/lang_codegen.h"

namespace orv::lang {

namespace {

const char *kind_name(VK k) {
    switch (k) {
    case VK::Int: return "int";
    case VK::Dword: return "dword";
    case VK::Float: return "float";
    case VK::String: return "string";
    case VK::Pointer: return "pointer";
    default: return "nothing";
    }
}

// "an int", "a float" ...
std::string a_kind(VK k) { return std::string(k == VK::Int ? "an " : "a ") + kind_name(k); }

bool is_integer(VK k) { return k == VK::Int || k == VK::Dword; }
bool is_number(VK k) { return is_integer(k) || k == VK::Float; }

// The bits are copied, not converted: 1.0f gives 0x3F800000, the form in which push_const() writes
// a float. memcpy is used because C++ does not define reading a float through an integer pointer.
uint32_t float_bits(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

// Integer folding wraps at 32 bits, as the machine does.
std::optional<int32_t> fold_int(const std::string &op, int32_t a, int32_t b, bool &div_zero) {
    // Sums, differences and products are taken on unsigned copies, since signed overflow is
    // undefined in C++: 2147483647 + 1 becomes -2147483648.
    uint32_t ua = (uint32_t)a, ub = (uint32_t)b;
    if (op == "+") return (int32_t)(ua + ub);
    if (op == "-") return (int32_t)(ua - ub);
    if (op == "*") return (int32_t)(ua * ub);
    if (op == "/" || op == "%") {
        // The flag lets fold() tell a zero divisor, which is an error, from an operator that
        // merely does not fold.
        if (b == 0) {
            div_zero = true;
            return std::nullopt;
        }
        // The one quotient that does not fit in 32 bits. C++ leaves both the division and the
        // remainder undefined here, so the wrapped results are given outright.
        if (a == INT32_MIN && b == -1) return op == "/" ? INT32_MIN : 0;
        return op == "/" ? a / b : a % b;
    }
    if (op == "&") return a & b;
    if (op == "|") return a | b;
    if (op == "^") return a ^ b;
    // Only the low five bits of the count are used, because a C++ shift by 32 or more is
    // undefined: 1 << 33 folds to 2.
    if (op == "<<") return (int32_t)(ua << (ub & 31));
    if (op == ">>") return a >> (ub & 31);
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
    if (op == "&&") return a && b;
    if (op == "||") return a || b;
    return std::nullopt;
}

// Arithmetic gives a float constant, a comparison an integer: 1.5 < 2.0 folds to 1. Operators
// without a float form, such as %, answer nothing and are left to binary(). Unlike in fold_int(),
// a zero divisor is not reported.
std::optional<Const> fold_float(const std::string &op, float a, float b) {
    Const c;
    c.k = VK::Float;
    if (op == "+") c.f = a + b;
    else if (op == "-") c.f = a - b;
    else if (op == "*") c.f = a * b;
    else if (op == "/") c.f = a / b;
    else {
        c.k = VK::Int;
        if (op == "==") c.i = a == b;
        else if (op == "!=") c.i = a != b;
        else if (op == "<") c.i = a < b;
        else if (op == "<=") c.i = a <= b;
        else if (op == ">") c.i = a > b;
        else if (op == ">=") c.i = a >= b;
        else return std::nullopt;
    }
    return c;
}

} // namespace

// A variable expression (a name, an element, a member, *p), as opposed to a
// value that may hold an address or an instance id.
bool names_a_place(const Node &n) {
    // Callers use this to choose between place() and expr(): p[i] resolves p as a variable, while
    // (p + 1)[i] has to compute its base first.
    return n.kind == N::Name || n.kind == N::Index || n.kind == N::Member || (n.kind == N::Unary && n.text == "*");
}

// Adds index * size to the address on the stack.
void CodeGen::index_by(const Node &index, uint32_t size, Pos pos) {
    // The address must already be on the stack, because the index is pushed on top of it. With
    // size 4 and index 3 the address moves on by 12.
    VT i = expr(index);
    if (!is_integer(i.k)) error(index.pos, "an index must be an integer");
    emit("array " + std::to_string(size), pos);
}

bool is_char_array(const TypeDesc &t) { return t.base[0] == TYPE_ARRAY && t.base[1] == TYPE_CHAR; }

// A type as the language writes it ("int**", "point*", "array").
std::string type_words(const TypeDesc &t) {
    static const std::map<int, const char *> WORDS = {
        {TYPE_INT, "int"},   {TYPE_DWORD, "dword"}, {TYPE_SHORT, "short"}, {TYPE_WORD, "word"},
        {TYPE_SBYTE, "sbyte"}, {TYPE_BYTE, "byte"}, {TYPE_CHAR, "char"},   {TYPE_FLOAT, "float"},
        {TYPE_STRING, "string"}, {TYPE_STRUCT, "structure"}, {TYPE_ARRAY, "array"},
    };
    // Each leading pointer chunk becomes a star behind the base word: pointer, pointer, int reads
    // "int**". A base missing from the table, or a description made of pointers alone, reads "?"
    // with its stars.
    int i = 0;
    while (i < MAX_TYPECHUNKS && t.base[i] == TYPE_POINTER) i++;
    auto w = i < MAX_TYPECHUNKS ? WORDS.find(t.base[i]) : WORDS.end();
    return std::string(w == WORDS.end() ? "?" : w->second) + std::string(i, '*');
}

bool CodeGen::pointer_fits(const VT &to, const VT &from, Pos pos) {
    // An unknown target on either side fits any pointer. Operands that are not both pointers pass
    // as well, since convert() judges those by kind.
    if (to.k != VK::Pointer || from.k != VK::Pointer || to.target.base[0] == TYPE_UNDEFINED ||
        from.target.base[0] == TYPE_UNDEFINED || same_type(to.target, from.target))
        return true;
    // A VT holds only what the pointer points at, so a pointer chunk is put in front again for the
    // message: target int is shown as "int*".
    TypeDesc want{}, given{};
    want.base[0] = given.base[0] = TYPE_POINTER;
    for (int i = 1; i < MAX_TYPECHUNKS; i++) want.base[i] = to.target.base[i - 1], given.base[i] = from.target.base[i - 1];
    error(pos, "'" + type_words(want) + "' and '" + type_words(given) + "' are different pointer types");
    return false;
}

bool is_whole(const TypeDesc &t) {
    return t.base[0] == TYPE_STRUCT || (t.base[0] == TYPE_ARRAY && !is_char_array(t));
}

bool same_type(const TypeDesc &a, const TypeDesc &b) {
    // Array lengths count too, so int[3] and int[4] differ, and so does the varspace, which tells
    // one structure's member list from another's.
    for (int i = 0; i < MAX_TYPECHUNKS; i++)
        if (a.base[i] != b.base[i] || a.count[i] != b.count[i]) return false;
    return a.varspace == b.varspace;
}

// The value of a constant expression, or nothing when it is not constant.
std::optional<Const> CodeGen::fold(const Node &n) {
    // Works up from the literals and answers nothing as soon as a part it needs is not constant.
    // No code is emitted, so callers can try it first and generate code afterwards, and one node
    // may be folded several times.
    switch (n.kind) {
    // Keeps the low 32 bits: 4294967295 becomes -1.
    case N::IntLit: return Const{VK::Int, (int32_t)(uint32_t)n.ivalue, 0, ""};
    case N::FloatLit: return Const{VK::Float, 0, (float)n.fvalue, ""};
    case N::StrLit: return Const{VK::String, 0, 0, n.text};
    case N::Name: {
        std::string up = asm_upper(n.text);
        if (cur_ && lookup(up)) return std::nullopt; // a variable hides a constant of the same name
        auto it = consts_.find(up);
        if (it != consts_.end()) return it->second;
        // Matters when there is no current routine: program constants were tried first then, but a
        // variable still hides a constant that comes from a module.
        if (lookup(up)) return std::nullopt;
        int v;
        if (asm_find_constant(modules_, up, v)) return Const{VK::Int, v, 0, ""};
        return std::nullopt;
    }
    case N::Unary: {
        auto a = fold(*n.kids[0]);
        if (!a) return std::nullopt;
        if (n.text == "-" && a->k == VK::Int) return Const{VK::Int, (int32_t)(0u - (uint32_t)a->i), 0, ""};
        if (n.text == "-" && a->k == VK::Float) return Const{VK::Float, 0, -a->f, ""};
        if (n.text == "!" && a->k == VK::Int) return Const{VK::Int, !a->i, 0, ""};
        if (n.text == "~" && a->k == VK::Int) return Const{VK::Int, ~a->i, 0, ""};
        return std::nullopt;
    }
    case N::Binary: {
        auto a = fold(*n.kids[0]);
        if (!a) return std::nullopt;
        // Short-circuit operators fold on a constant left side alone.
        if (a->k == VK::Int && ((n.text == "&&" && !a->i) || (n.text == "||" && a->i)))
            return Const{VK::Int, n.text == "||", 0, ""};
        // Reached only when the left side did not decide the result. In 0 && x and 1 || x the
        // right side is neither looked at nor given code, even if x is a call.
        auto b = fold(*n.kids[1]);
        if (!b) return std::nullopt;
        if (a->k == VK::String || b->k == VK::String) {
            if (n.text != "+") return std::nullopt;
            auto text = [](const Const &c) {
                if (c.k == VK::String) return c.s;
                if (c.k == VK::Int) return std::to_string(c.i);
                return std::string();
            };
            // The text of a float is left to the float2str instruction, so "a" + 1.5 is joined at
            // run time.
            if ((a->k == VK::Float) || (b->k == VK::Float)) return std::nullopt;
            return Const{VK::String, 0, 0, text(*a) + text(*b)};
        }
        if (a->k == VK::Float || b->k == VK::Float) {
            float x = a->k == VK::Float ? a->f : (float)a->i, y = b->k == VK::Float ? b->f : (float)b->i;
            return fold_float(n.text, x, y);
        }
        bool div_zero = false;
        auto v = fold_int(n.text, a->i, b->i, div_zero);
        if (div_zero) {
            // Zero stands in for the result, so that folding of the enclosing expression can go
            // on. Folding the node again reports the error again, which Diagnostics drops as a
            // second error at one place.
            error(n.pos, "this constant expression divides by zero");
            return Const{VK::Int, 0, 0, ""};
        }
        if (!v) return std::nullopt;
        return Const{VK::Int, *v, 0, ""};
    }
    case N::Choice: {
        // Only the chosen side has to be constant: 1 ? 5 : x folds to 5.
        auto c = fold(*n.kids[0]);
        if (!c || c->k != VK::Int) return std::nullopt;
        return fold(*n.kids[c->i ? 1 : 2]);
    }
    case N::Convert: {
        auto a = fold(*n.kids[0]);
        if (!a) return std::nullopt;
        // C++ defines this cast only when the truncated value fits an int. Larger magnitudes,
        // infinities and NaN do not fold, and expr() emits float2int for them. 2.9 gives 2 and
        // -2.9 gives -2.
        if (n.text == "int" && a->k == VK::Float && std::isfinite(a->f) && std::fabs(a->f) < 2147483520.0f)
            return Const{VK::Int, (int32_t)a->f, 0, ""};
        if (n.text == "int" && a->k == VK::Int) return a;
        if (n.text == "float" && a->k == VK::Int) return Const{VK::Float, 0, (float)a->i, ""};
        if (n.text == "float" && a->k == VK::Float) return a;
        if (n.text == "string" && a->k == VK::Int) return Const{VK::String, 0, 0, std::to_string(a->i)};
        if (n.text == "string" && a->k == VK::String) return a;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Makes exactly one emit() call whatever the kind; to_float in binary() relies on that when it
// replaces a pushed integer. A float is written as its bits, with the readable number behind the
// semicolon: 1.5 gives 0x3FC00000.
void CodeGen::push_const(const Const &c, Pos pos) {
    switch (c.k) {
    case VK::Float: {
        char note[48];
        snprintf(note, sizeof note, "0x%08X    ; %g", float_bits(c.f), (double)c.f);
        emit(std::string("push ") + note, pos);
        break;
    }
    case VK::String: emit("push.string " + asm_quote(c.s), pos); break;
    default: emit("push " + std::to_string(c.i), pos); break;
    }
}

// Emits the expression's value; answers its kind (None after an error or
// for a call of something that returns nothing).
VT CodeGen::expr(const Node &n) {
    // Folding comes first, so a constant expression costs a single push however large it is, and
    // the cases below deal with expressions that are not constant.
    if (auto c = fold(n)) {
        push_const(*c, n.pos);
        return VT{c->k, {}};
    }
    switch (n.kind) {
    case N::Name:
    case N::Index:
    case N::Member: {
        Place p;
        if (!place(n, p)) return VT{VK::None, {}};
        return load(p, n.pos);
    }
    case N::Unary:
        if (n.text == "*") {
            Place p;
            if (!place(n, p)) return VT{VK::None, {}};
            return load(p, n.pos);
        }
        if (n.text == "&") {
            Place p;
            if (!place(*n.kids[0], p)) return VT{VK::None, {}};
            // The place's type becomes the pointer's target. If the place is already an address,
            // as in &*p, this adds no code.
            to_address(p, n.pos);
            VT v{VK::Pointer, p.type};
            return v;
        }
        return unary(n);
    case N::Binary: return binary(n);
    case N::Choice: {
        // Only one of the two values is pushed at run time, so both paths must leave a value of
        // the same kind. Kinds are not converted to match: an int beside a float is an error.
        std::string other = new_label(), end = new_label();
        cond_jump(*n.kids[0], false, other);
        VT a = expr(*n.kids[1]);
        emit("jump " + end, n.pos);
        label(other, n.pos);
        VT b = expr(*n.kids[2]);
        label(end, n.pos);
        if (a.k != b.k && a.k != VK::None && b.k != VK::None) {
            error(n.pos, std::string("both values of '?' must be of one type, not ") + a_kind(a.k) + " and " + a_kind(b.k));
            return VT{VK::None, {}};
        }
        return a;
    }
    case N::Call: return call(n, false);
    case N::Convert: {
        VT v = expr(*n.kids[0]);
        VT to{n.text == "int" ? VK::Int : n.text == "float" ? VK::Float : VK::String, {}};
        // An operand without a value gets no further error here; answering the requested kind lets
        // the checks around it go on.
        if (v.k == VK::None) return to;
        // The address is taken as an integer bit for bit, so no instruction is needed.
        if (v.k == VK::Pointer && to.k == VK::Int) return to;
        if (v.k == VK::Pointer && to.k == VK::String) {
            emit("pointer2str 0", n.pos);
            return to;
        }
        if (!convert(v, to, 0, n.pos, "converted")) return VT{VK::None, {}};
        return to;
    }
    case N::SizeOf: {
        uint32_t size = 0;
        if (!n.type.name.empty()) {
            static const std::map<std::string, uint32_t> SIZES = {
                {"int", 4}, {"dword", 4}, {"float", 4}, {"string", 4}, {"short", 2},
                {"word", 2}, {"sbyte", 1}, {"byte", 1}, {"char", 1}};
            // A pointer takes 4 bytes whatever it points at. at() throws for a name outside the
            // table, so a new type name that reaches this point needs an entry as well.
            size = n.type.pointers ? 4 : SIZES.at(n.type.name);
        } else {
            // place() has to run to find the type, and it may emit code for indexes and pointers
            // on the way. Cutting the list back to the mark drops that code, so taking the size of
            // a[f()] does not call f.
            size_t mark = code_->size();
            Place p;
            if (!place(*n.kids[0], p)) return VT{VK::None, {}};
            code_->resize(mark); // only the type matters
            size = size_of(p.type);
        }
        emit("push " + std::to_string(size), n.pos);
        return VT{VK::Int, {}};
    }
    case N::TypeOf: {
        std::string up = asm_upper(n.text);
        if (!routines_.count(up)) {
            error(n.pos, "there is no process named '" + n.text + "'");
            return VT{VK::None, {}};
        }
        emit("type " + up, n.pos);
        return VT{VK::Int, {}};
    }
    case N::StrLit:
    case N::IntLit:
    case N::FloatLit: break; // folded above
    default: break;
    }
    error(n.pos, "this is not a value");
    return VT{VK::None, {}};
}

// Converts the value at stack depth `depth` from one kind to another; false
// with an error when the language does not convert between them. Numbers
// convert into each other anywhere; numbers become text where strings are
// joined and by string(...); text becomes a number only by int(...) and
// float(...). `what` names the use in the message ("assigned", "passed" ...).
bool CodeGen::convert(VT from, VT to, int depth, Pos pos, const char *what) {
    if (from.k == VK::None || to.k == VK::None) return false;
    // Only kinds are compared, so two pointers pass whatever they point at; pointer_fits() is what
    // compares their targets.
    if (from.k == to.k) return true;
    std::string use = what, d = " " + std::to_string(depth);
    bool cast = use == "converted", text = cast || use == "joined";
    // int and dword share the same 32 bits; the difference shows only in the instructions binary()
    // picks later.
    if (is_integer(from.k) && is_integer(to.k)) return true;
    if (is_integer(from.k) && to.k == VK::Float) emit("int2float" + d, pos);
    else if (from.k == VK::Float && is_integer(to.k)) emit("float2int" + d, pos);
    else if (is_integer(from.k) && to.k == VK::String && text) emit("int2str" + d, pos);
    else if (from.k == VK::Float && to.k == VK::String && text) emit("float2str" + d, pos);
    else if (from.k == VK::String && is_integer(to.k) && cast) emit("str2int" + d, pos);
    else if (from.k == VK::String && to.k == VK::Float && cast) emit("str2float" + d, pos);
    else if (from.k == VK::Pointer && is_integer(to.k) && cast) return true;
    else {
        error(pos, a_kind(from.k) + " cannot be " + what + " as " + a_kind(to.k) +
                       (to.k == VK::String || from.k == VK::String ? " (convert it with string(...), int(...) or float(...))" : ""));
        return false;
    }
    return true;
}

VT CodeGen::unary(const Node &n) {
    VT v = expr(*n.kids[0]);
    if (v.k == VK::None) return v;
    if (n.text == "-" && is_number(v.k)) {
        emit(v.k == VK::Float ? "neg.float" : "neg", n.pos);
        return v;
    }
    // The result is an integer for every operand kind, hence the float2int after not.float.
    // Pointers are allowed, so !p tests for a zero address.
    if (n.text == "!" && v.k != VK::String) {
        emit(v.k == VK::Float ? "not.float" : "not", n.pos);
        if (v.k == VK::Float) emit("float2int 0", n.pos);
        return VT{VK::Int, {}};
    }
    if (n.text == "~" && is_integer(v.k)) {
        emit("bnot", n.pos);
        return v;
    }
    error(n.pos, std::string("'") + n.text + "' does not apply to " + a_kind(v.k));
    return VT{VK::None, {}};
}

// Pointer arithmetic counts in elements, as `p++` does: `p + n` and `n + p`
// step n elements, `p - n` steps back, and `p - q` of two pointers to one
// type is the number of elements between them. The right operand's code
// starts at `b_line`. None: the operands do not combine.
VT CodeGen::pointer_arithmetic(const std::string &op, VT a, VT b, size_t b_line, Pos pos) {
    VT ptr = a.k == VK::Pointer ? a : b;
    uint32_t size = size_of(ptr.target);
    // The scaling must act on the integer while it is on top of the stack. With 4-byte elements, p
    // + 3 pushes p, 3 and 4, multiplies, and adds 12. In 3 + p the lines go in at b_line, before
    // the code of p; at the end they would multiply the pointer. They bypass emit(), so they carry
    // their own indent.
    std::vector<Line> scale;
    if (size > 1) scale = {{"    push " + std::to_string(size), pos}, {"    mul", pos}};
    if (op == "-" && a.k == VK::Pointer && b.k == VK::Pointer) {
        if (!same_type(a.target, b.target)) return VT{VK::None, {}};
        // Two addresses 12 bytes apart with 4-byte elements give 3.
        emit("sub", pos);
        if (size > 1) emit("push " + std::to_string(size), pos), emit("div", pos);
        return VT{VK::Int, {}};
    }
    bool a_int = is_integer(a.k), b_int = is_integer(b.k);
    if (!(op == "+" && a_int) && !b_int) return VT{VK::None, {}};
    // An integer minus a pointer has no meaning; subtraction needs the pointer on the left.
    if (op == "-" && a_int) return VT{VK::None, {}};
    // The integer side is scaled where its code ends.
    code_->insert(code_->begin() + (std::ptrdiff_t)(a_int ? b_line : code_->size()), scale.begin(), scale.end());
    emit(op == "+" ? "add" : "sub", pos);
    return ptr;
}

VT CodeGen::binary(const Node &n) {
    const std::string &op = n.text;
    if (op == "&&" || op == "||") {
        // Turns the outcome of the jumps into a value, 1 or 0. cond_jump() takes && and || apart
        // itself and must not pass this node back to expr(), or the two would call each other
        // without end.
        std::string f = new_label(), end = new_label();
        cond_jump(n, false, f);
        emit("push 1", n.pos);
        emit("jump " + end, n.pos);
        label(f, n.pos);
        emit("push 0", n.pos);
        label(end, n.pos);
        return VT{VK::Int, {}};
    }
    // Both operands are generated before either kind is known, so the start of each one's code is
    // kept. to_float and pointer_arithmetic() use these positions to change or insert lines
    // afterwards.
    size_t a_line = code_->size(), b_line;
    auto a_const = fold(*n.kids[0]);
    VT a = expr(*n.kids[0]);
    b_line = code_->size();
    auto b_const = fold(*n.kids[1]);
    VT b = expr(*n.kids[1]);
    if (a.k == VK::None || b.k == VK::None) return VT{VK::None, {}};
    // An integer constant beside a float is pushed as a float already.
    auto to_float = [&](VT v, const std::optional<Const> &c, size_t line, int depth) {
        if (v.k == VK::Float) return;
        if (c && c->k == VK::Int) {
            // The code list is swapped out so that push_const() writes into an empty one, and the
            // text of its line then replaces the integer push. In 1 + x with a float x, "push 1"
            // becomes a push of 0x3F800000 and no int2float is needed. This holds only while a
            // constant operand takes exactly one line.
            std::vector<Line> one;
            std::swap(*code_, one);
            push_const(Const{VK::Float, 0, (float)c->i, ""}, n.pos);
            one[line].text = (*code_)[0].text;
            std::swap(*code_, one);
            return;
        }
        convert(v, VT{VK::Float, {}}, depth, n.pos, "used");
    };
    bool compare = op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=";
    static const std::map<std::string, std::string> NAMES = {
        {"+", "add"}, {"-", "sub"}, {"*", "mul"}, {"/", "div"}, {"%", "mod"}, {"&", "band"}, {"|", "bor"},
        {"^", "bxor"}, {"<<", "rol"}, {">>", "ror"}, {"==", "eq"}, {"!=", "ne"}, {"<", "lt"}, {"<=", "lte"},
        {">", "gt"}, {">=", "gte"},
    };
    const std::string &name = NAMES.at(op);
    auto bad = [&]() {
        error(n.pos, "'" + op + "' does not apply to " + a_kind(a.k) + " and " + a_kind(b.k));
        return VT{VK::None, {}};
    };
    if (a.k == VK::String || b.k == VK::String) {
        if (op == "+") {
            // Both operands are on the stack by now, the left one at depth 1 and the right one at
            // depth 0: 5 + s emits "int2str 1" before the join.
            if (a.k != VK::String && !convert(a, VT{VK::String, {}}, 1, n.pos, "joined")) return VT{VK::None, {}};
            if (b.k != VK::String && !convert(b, VT{VK::String, {}}, 0, n.pos, "joined")) return VT{VK::None, {}};
            emit("add.string", n.pos);
            return VT{VK::String, {}};
        }
        // Strings compare only with strings; a number beside one is not converted here as it is
        // for a join.
        if (!compare || a.k != b.k) return bad();
        emit(name + ".string", n.pos);
        return VT{VK::Int, {}};
    }
    if (a.k == VK::Pointer || b.k == VK::Pointer) {
        if (compare) {
            // Addresses are compared unsigned: as signed numbers, 0x80000000 would come before
            // 0x7FFFFFFF.
            emit(name + ".unsigned", n.pos);
            return VT{VK::Int, {}};
        }
        VT v = pointer_arithmetic(op, a, b, b_line, n.pos);
        return v.k == VK::None ? bad() : v;
    }
    if (a.k == VK::Float || b.k == VK::Float) {
        if (op == "%" || op == "&" || op == "|" || op == "^" || op == "<<" || op == ">>") return bad();
        // The left operand lies below the right one, so its conversion works at depth 1. Neither
        // conversion changes the number of values on the stack, which keeps both depths valid.
        to_float(a, a_const, a_line, 1);
        to_float(b, b_const, b_line, 0);
        emit(name + ".float", n.pos);
        return compare ? VT{VK::Int, {}} : VT{VK::Float, {}};
    }
    // One dword operand makes the operation unsigned. Only the operators named here get the
    // .unsigned form; a sum, for instance, has the same 32 bits either way. 0xFFFFFFFF / 2 is
    // 2147483647 unsigned, but 0 when the bits are read as -1.
    bool unsig = a.k == VK::Dword || b.k == VK::Dword;
    bool signed_matters = compare || op == "/" || op == "%" || op == ">>";
    emit(unsig && signed_matters ? name + ".unsigned" : name, n.pos);
    return compare ? VT{VK::Int, {}} : VT{unsig ? VK::Dword : VK::Int, {}};
}

// Jumps to `label` when the condition's truth equals `when`; conditions of
// && and || are evaluated only as far as they decide the result.
void CodeGen::cond_jump(const Node &n, bool when, const std::string &target) {
    if (auto c = fold(n)) {
        // A constant condition needs no test: it becomes a plain jump or no code at all.
        bool truth = c->k == VK::Float ? c->f != 0 : c->k == VK::String ? !c->s.empty() : c->i != 0;
        if (truth == when) emit("jump " + target, n.pos);
        return;
    }
    // Negation costs no instruction here; the sense of the jump is reversed instead.
    if (n.kind == N::Unary && n.text == "!") return cond_jump(*n.kids[0], !when, target);
    if (n.kind == N::Binary && (n.text == "&&" || n.text == "||")) {
        // With `when` false, a && b jumps if a is false and otherwise if b is false. With `when`
        // true, a false a must pass over the test of b without jumping to the target, which is
        // what the extra label is for. For || the two cases trade places.
        bool is_and = n.text == "&&";
        if (is_and != when) { // the jump happens when either side decides it
            cond_jump(*n.kids[0], when, target);
            cond_jump(*n.kids[1], when, target);
        } else {
            std::string skip = new_label();
            cond_jump(*n.kids[0], !when, skip);
            cond_jump(*n.kids[1], when, target);
            label(skip, n.pos);
        }
        return;
    }
    VT v = expr(n);
    if (v.k == VK::String) error(n.pos, "a string is not a condition; compare it with \"\" instead");
    if (v.k == VK::Float) {
        // The zero for the comparison is made by converting an integer 0 to float, and ne.float
        // leaves the truth value that the jump tests.
        emit("push 0", n.pos);
        emit("int2float 0", n.pos);
        emit("ne.float", n.pos);
    }
    emit(std::string(when ? "jtrue " : "jfalse ") + target, n.pos);
}

// --- places ----------------------------------------------------------------

// The variable a name denotes in the current routine: its privates, then its
// publics, the locals and the globals. Answers are remembered per routine.
const Place *CodeGen::lookup(const std::string &up) {
    // A name that was not found is remembered too, as an empty entry, so the blocks are searched
    // once per name. The pointer returned leads into a std::map, so adding further names does not
    // move it.
    auto it = names_.find(up);
    if (it != names_.end()) return it->second ? &*it->second : nullptr;
    struct Block {
        const ImageData *data;
        const char *name;
    };
    std::vector<Block> blocks;
    // Without a current routine there are no privates or publics to search. The first block that
    // has the name wins, so a private hides a global.
    if (cur_) {
        blocks.push_back({&layout_.processes[cur_->index].privates, "private"});
        blocks.push_back({&layout_.processes[cur_->index].publics, "public"});
    }
    blocks.push_back({&layout_.locals, "local"});
    blocks.push_back({&layout_.globals, "global"});
    std::optional<Place> found;
    for (const Block &b : blocks) {
        Place p;
        std::string err;
        if (decl_resolve_path(layout_, *b.data, up, p.offset, p.type, err)) {
            p.how = Place::Static;
            p.block = b.name;
            p.path = up;
            found = p;
            break;
        }
    }
    auto &slot = names_[up];
    slot = found;
    return slot ? &*slot : nullptr;
}

bool CodeGen::name_place(const std::string &name, Pos pos, Place &p) {
    std::string up = asm_upper(name);
    if (const Place *found = lookup(up)) {
        p = *found;
        return true;
    }
    // The name is not a variable; the checks from here on only pick the most helpful message.
    if (routines_.count(up))
        error(pos, "'" + name + "' is a " + (routines_[up].function ? "function" : "process") + "; call it with (...)");
    else if (int v; consts_.count(up) || asm_find_constant(modules_, up, v))
        error(pos, "'" + name + "' is a constant, not a variable");
    else
        error(pos, "there is no variable or constant named '" + name + "'");
    return false;
}

// Selects member `name` of the structure at `p`.
void CodeGen::member(Place &p, const std::string &name, Pos pos) {
    std::string up = asm_upper(name);
    // The varspace is meaningful only for a structure, so callers check the type before they come
    // here.
    const std::vector<VarDesc> &members = layout_.varspaces[p.type.varspace];
    for (const VarDesc &m : members) {
        if (m.id >= layout_.identifiers.size()) continue;
        // identifier codes are the records' indexes in images the compiler makes
        if (layout_.identifiers[m.id].name != up) continue;
        // An address on the stack has to be moved by an instruction, which an offset of 0 makes
        // needless. Other places just add the offset at compile time: a structure at 8 with the
        // member at 4 gives 12.
        if (p.how == Place::Address) {
            if (m.offset) emit("index " + std::to_string(m.offset), pos);
        } else {
            p.offset += m.offset;
        }
        p.type = m.type;
        if (!p.path.empty()) p.path += "." + up;
        return;
    }
    error(pos, "this structure has no member named '" + name + "'");
    // The cleared type carries the failure to place(), which answers false when it finds
    // TYPE_UNDEFINED.
    p.type = TypeDesc{};
}

// Leaves the place's address on the stack.
void CodeGen::to_address(Place &p, Pos pos) {
    // A static place pushes its address, while a remote one uses the instance id already on the
    // stack. An address needs no code.
    if (p.how == Place::Static) emit(p.block + " " + std::to_string(p.offset) + "    ; " + p.path, pos);
    else if (p.how == Place::Remote) emit(p.block + " " + std::to_string(p.offset), pos);
    else if (p.how == Place::Value) error(pos, "a character of a string cannot be changed or pointed at");
    // Set in every case, so a second call for the same place emits nothing.
    p.how = Place::Address;
}

VT CodeGen::load(Place &p, Pos pos) {
    if (is_char_array(p.type)) { // its text as a string
        to_address(p, pos);
        emit("a2str 0", pos);
        return VT{VK::String, {}};
    }
    // Text arrays were handled above, so an array that gets here has no single value to push.
    VT v = value_of(p.type);
    if (v.k == VK::None) {
        error(pos, p.type.base[0] == TYPE_ARRAY ? "an array is not a value; index it with [...]"
                   : p.type.base[0] == TYPE_STRUCT ? "a structure is not a value; select a member with '.'"
                                                   : "this has no value");
        return v;
    }
    std::string mod = modifier(p.type);
    // Reading uses the plain instruction for this modifier; the returned kind is what tells
    // binary() later whether to work unsigned.
    if (mod == ".unsigned") mod = "";
    switch (p.how) {
    case Place::Static: emit("get_" + p.block + mod + " " + std::to_string(p.offset) + "    ; " + p.path, pos); break;
    case Place::Remote: emit("get_" + p.block + mod + " " + std::to_string(p.offset), pos); break;
    case Place::Address: emit("ptr" + mod, pos); break;
    // The character code is on the stack since place() ran.
    case Place::Value: break;
    }
    return v;
}

// Resolves a variable expression: a name, an element, a member, another
// instance's local (`id.x`) or what a pointer points at (`*p`).
bool CodeGen::place(const Node &n, Place &p) {
    switch (n.kind) {
    case N::Name: return name_place(n.text, n.pos, p);
    case N::Unary:
        if (n.text == "*") {
            // The pointer's value is itself the address of the place, so evaluating it is all the
            // code that is needed.
            VT v = expr(*n.kids[0]);
            if (v.k == VK::None) return false;
            if (v.k != VK::Pointer || v.target.base[0] == TYPE_UNDEFINED) {
                error(n.pos, "only a pointer can be followed with '*'");
                return false;
            }
            p.how = Place::Address;
            p.type = v.target;
            p.path.clear();
            return true;
        }
        break;
    case N::Index: {
        const Node &base = *n.kids[0];
        Place b;
        // A string indexed gives its character code; handled as a value.
        bool base_is_place = names_a_place(base);
        // Nested indexes resolve from the inside out: a[2][3] first resolves a[2], then takes
        // element 3 of it. With rows of 20 bytes and 4-byte elements, the offset grows by 40 and
        // then by 12.
        if (base_is_place) {
            if (!place(base, b)) return false;
        } else {
            // A computed base, such as p + 1 or a call, has to give a pointer. Its value goes on
            // the stack first, and index_by() puts the index on top.
            VT v = expr(base);
            if (v.k != VK::Pointer) {
                error(n.pos, "only an array or a pointer can be indexed");
                return false;
            }
            b.how = Place::Address;
            TypeDesc arr = v.target;
            b.type = arr;
            b.path.clear();
            // p[i] on a pointer: element i of what it points at
            uint32_t size = size_of(arr);
            index_by(*n.kids[1], size, n.pos);
            p = b;
            return true;
        }
        if (b.type.base[0] == TYPE_STRING) { // a string's character code
            // The string goes on the stack before the index. The result is a number without an
            // address, so the place is marked Value and to_address() refuses it.
            load(b, base.pos);
            VT i = expr(*n.kids[1]);
            if (!is_integer(i.k)) error(n.kids[1]->pos, "an index must be an integer");
            emit("stri2chr", n.pos);
            p.how = Place::Value;
            p.type = type_simple(TYPE_INT);
            p.path.clear();
            return true;
        }
        if (b.type.base[0] == TYPE_POINTER) {
            // The stored pointer is loaded here, whereas an array would give its own address. A
            // pointer has no element count, so a constant index takes the same path as a computed
            // one.
            VT v = load(b, base.pos);
            TypeDesc t = v.target;
            uint32_t size = size_of(t);
            index_by(*n.kids[1], size, n.pos);
            p.how = Place::Address;
            p.type = t;
            p.path.clear();
            return true;
        }
        if (b.type.base[0] != TYPE_ARRAY) {
            error(n.pos, "only an array or a pointer can be indexed");
            return false;
        }
        TypeDesc e = typedef_element(&b.type);
        uint32_t size = size_of(e), count = b.type.count[0];
        // A constant index is checked now and folded into the place: element 3 of an array at
        // offset 16 with 4-byte elements becomes offset 28 without any code. On an address it
        // becomes one "index 12" instruction, left out for element 0.
        auto c = fold(*n.kids[1]);
        if (c && c->k == VK::Int) {
            if (c->i < 0 || (uint32_t)c->i >= count) {
                error(n.kids[1]->pos, "index " + std::to_string(c->i) + " is outside the array (0 to " +
                                          std::to_string(count - 1) + ")");
                return false;
            }
            if (b.how == Place::Address) {
                if (c->i) emit("index " + std::to_string(c->i * size), n.pos);
            } else {
                b.offset += c->i * size;
            }
            if (!b.path.empty()) b.path += "[" + std::to_string(c->i) + "]";
        } else {
            // The address must be on the stack before the index is evaluated. The place is an
            // address from here on, and its path is cleared because the element is known only at
            // run time.
            to_address(b, n.pos);
            index_by(*n.kids[1], size, n.pos);
            b.path.clear();
        }
        b.type = e;
        p = b;
        return true;
    }
    case N::Member: {
        const Node &base = *n.kids[0];
        Place b;
        bool base_is_place = names_a_place(base);
        // A name that is not a variable may still be a structure through a
        // pointer: p.x where p is a pointer to a structure.
        if (base_is_place) {
            if (!place(base, b)) return false;
            if (b.type.base[0] == TYPE_STRUCT) {
                member(b, n.text, n.pos);
                p = b;
                return p.type.base[0] != TYPE_UNDEFINED;
            }
            if (b.type.base[0] == TYPE_POINTER && b.type.base[1] == TYPE_STRUCT) {
                // p.x works as (*p).x: the pointer's value becomes the base address, and member()
                // adds the offset to it.
                VT v = load(b, base.pos);
                p.how = Place::Address;
                p.type = v.target;
                p.path.clear();
                member(p, n.text, n.pos);
                return p.type.base[0] != TYPE_UNDEFINED;
            }
            // Any other variable has to hold an instance id. Loading it leaves the id on the
            // stack, where a Remote place needs it.
            VT v = load(b, base.pos);
            if (!is_integer(v.k)) {
                error(n.pos, "'.' needs a structure or an instance id");
                return false;
            }
        } else {
            // A computed base can only be an instance id here. A structure behind a computed
            // pointer is reached by writing the '*' out, which makes the base a place.
            VT v = expr(base);
            if (!is_integer(v.k)) {
                error(n.pos, "'.' needs a structure or an instance id");
                return false;
            }
        }
        // id.x: local x of the instance whose id is on the stack, or its
        // public x when the id's variable is declared with its process.
        std::string err;
        std::string up = asm_upper(n.text);
        // Only a plain name can be tied to a process by its declaration; an id from any other
        // expression reaches locals alone.
        const Routine *proc = base.kind == N::Name ? process_of(base.text) : nullptr;
        // Publics are tried first, so a public hides a local of the same name. A name the process
        // does not have falls through to the locals.
        if (proc && decl_resolve_path(layout_, layout_.processes[proc->index].publics, up, p.offset, p.type, err)) {
            p.how = Place::Remote;
            p.block = "remote_public";
            p.path.clear();
            return true;
        }
        if (!decl_resolve_path(layout_, layout_.locals, up, p.offset, p.type, err)) {
            error(n.pos, "there is no local variable named '" + n.text + "' (another instance's variables are its locals)");
            return false;
        }
        p.how = Place::Remote;
        p.block = "remote";
        p.path.clear();
        return true;
    }
    default: break;
    }
    error(n.pos, "this is not a variable");
    return false;
}

} // namespace orv::lang
