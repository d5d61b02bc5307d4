// Calls: the program's own processes and functions, and native functions
// checked against the module tables' signatures (see lang_codegen.h).
#include "core/sysproc.h"
#include "tools/image/asm_modules.h"
#include "tools/image/asm_syntax.h"
#include "tools/lang/lang_codegen.h"

namespace orv::lang {

namespace {

// Signature letters, one per argument ("V++" is one typed variable).
std::string letters(const char *sig) {
    // A null signature gives an empty string, the same as a function without parameters. "SV++I"
    // gives "SVI", so letter i belongs to argument i.
    std::string out;
    for (const char *c = sig ? sig : ""; *c; c++) {
        out += *c;
        if (*c == 'V') while (c[1] == '+') c++;
    }
    return out;
}

// These words reach the user through form_text(). call_native() has its own switch over the
// letters, so a new letter must be added in both places.
const char *letter_name(char l) {
    switch (l) {
    case 'I': return "int";
    case 'B': return "byte";
    case 'W': return "word";
    case 'F': return "float";
    case 'S': return "string";
    case 'P': return "pointer";
    case 'V': return "variable";
    default: return "?";
    }
}

// Builds one accepted form for a message: "FOO" with "IV++" gives "foo(int, variable)".
std::string form_text(const std::string &name, const char *sig) {
    std::string s = asm_lower(name) + "(";
    std::string l = letters(sig);
    for (size_t i = 0; i < l.size(); i++) s += (i ? ", " : "") + std::string(letter_name(l[i]));
    return s + ")";
}

// Zero means no result. A type without a case of its own counts as Int, and a pointer result
// carries an empty target.
VT result_of(int type) {
    switch (type) {
    case 0: return VT{VK::None, {}};
    case TYPE_DWORD: return VT{VK::Dword, {}};
    case TYPE_FLOAT: return VT{VK::Float, {}};
    case TYPE_STRING: return VT{VK::String, {}};
    case TYPE_POINTER: return VT{VK::Pointer, {}};
    default: return VT{VK::Int, {}};
    }
}

} // namespace

// The program's own routines are looked up first, so a process or function hides a native function
// of the same name. Both lookups use the upper-case name, which makes calls independent of case.
VT CodeGen::call(const Node &n, bool statement) {
    const Node &callee = *n.kids[0];
    if (callee.kind != N::Name) {
        error(n.pos, "only a process, a function or a native function can be called");
        return VT{VK::None, {}};
    }
    auto it = routines_.find(asm_upper(callee.text));
    if (it != routines_.end()) return call_routine(it->second, n, statement);
    return call_native(asm_upper(callee.text), n, statement);
}

VT CodeGen::call_routine(const Routine &r, const Node &n, bool statement) {
    // kids[0] is the callee, so argument i is found at kids[i + 1].
    size_t args = n.kids.size() - 1;
    if (args != r.params.size()) {
        std::string list;
        for (const NodeP &k : r.node->kids)
            if (k->kind == N::Param) list += (list.empty() ? "" : ", ") + k->type.name + std::string(k->type.pointers, '*') + " " + k->text;
        error(n.pos, "'" + asm_lower(r.name) + "' takes " + std::to_string(r.params.size()) + " argument" +
                         (r.params.size() == 1 ? "" : "s") + " (" + list + "), not " + std::to_string(args));
        return VT{VK::None, {}};
    }
    // A bad argument does not end the loop, so one call can report several of them.
    for (size_t i = 0; i < args; i++) {
        const Node &a = *n.kids[i + 1];
        VT v = expr(a);
        if (v.k == VK::None) continue;
        if (r.params[i].k == VK::Pointer && v.k != VK::Pointer) {
            error(a.pos, "argument " + std::to_string(i + 1) + " of '" + asm_lower(r.name) + "' must be a pointer (&variable)");
            continue;
        }
        if (!pointer_fits(r.params[i], v, a.pos)) continue;
        convert(v, r.params[i], 0, a.pos, "passed");
    }
    // A process started as a statement uses its own instruction and needs no discard. In an
    // expression it goes through "call" below and counts as an Int.
    if (statement && !r.function) {
        emit("process " + r.name, n.pos);
        return VT{VK::None, {}};
    }
    emit("call " + r.name, n.pos);
    if (statement) discard(r.function ? r.result : VT{VK::Int, {}}, n.pos);
    return r.function ? r.result : VT{VK::Int, {}};
}

VT CodeGen::call_native(const std::string &name, const Node &n, bool statement) {
    // This search covers the imported modules alone. If it finds nothing, the second one covers
    // every known module, just to name the missing import in the message.
    std::vector<FoundFunction> forms = asm_find_functions(modules_, name, "");
    if (forms.empty()) {
        std::vector<FoundFunction> any = asm_find_functions(asm_all_modules(), name, "");
        if (!any.empty())
            error(n.pos, "'" + asm_lower(name) + "' is a function of module " + any[0].module +
                             ", which this program does not import (add 'import " + any[0].module + ";')");
        else
            error(n.pos, "there is no process, function or native function named '" + n.kids[0]->text + "'");
        return VT{VK::None, {}};
    }
    size_t args = n.kids.size() - 1;
    std::string all;
    for (const FoundFunction &f : forms) all += (all.empty() ? "" : " or ") + form_text(name, f.fn->paramtypes);

    // Each form with the right number of parameters is tried in turn; the
    // first whose parameter types the arguments meet is taken.
    std::string given;
    for (const FoundFunction &f : forms) {
        std::string l = letters(f.fn->paramtypes);
        // A form skipped here leaves given empty, which is how the end of the method tells a wrong
        // argument count from wrong argument types.
        if (l.size() != args) continue;
        // The arguments are compiled as part of the trial, so both lengths are noted first: one to
        // cut the code back, the other to notice new errors.
        size_t code_mark = code_->size(), diag_mark = diags_.list().size();
        bool ok = true;
        std::string types;
        for (size_t i = 0; i < args; i++) {
            const Node &a = *n.kids[i + 1];
            if (l[i] == 'V') {
                Place p;
                if (!place(a, p)) break;
                // The descriptor is named by its path in the generated text, so the place must be
                // fully known when compiling.
                if (p.how != Place::Static || p.path.empty()) {
                    error(a.pos, "a typed-variable argument must be a variable named with constant indexes");
                    break;
                }
                std::string path = p.path;
                // A typed variable takes two steps, the address first and the type descriptor
                // after it.
                to_address(p, a.pos);
                emit("typedesc " + path, a.pos);
                types += (i ? ", " : "") + std::string("variable");
                continue;
            }
            VT v = expr(a);
            // Indexed by the VK value, so the order must match that enum.
            static const char *const NAMES[] = {"int", "dword", "float", "string", "pointer", "nothing"};
            types += (i ? ", " : "") + std::string(NAMES[(int)v.k]);
            switch (l[i]) {
            case 'I':
            case 'B':
            case 'W': ok = ok && (v.k == VK::Int || v.k == VK::Dword); break;
            case 'F':
                // Whole numbers are accepted for a float and converted at once. The reverse does
                // not hold: a float argument rules out a form that wants an int.
                if (v.k == VK::Int || v.k == VK::Dword) emit("int2float 0", a.pos);
                else ok = ok && v.k == VK::Float;
                break;
            case 'S': ok = ok && v.k == VK::String; break;
            case 'P': ok = ok && v.k == VK::Pointer; break;
            default: ok = false; break;
            }
        }
        // A typed-variable argument that breaks out of the loop leaves ok true, so the error count
        // has to be tested as well.
        if (ok && diags_.list().size() == diag_mark) {
            VT result = result_of(f.fn->type);
            std::string sig = f.fn->paramtypes ? f.fn->paramtypes : "";
            // An unused result other than a string can be dropped by choosing sysproc. A string
            // has to be fetched with syscall and discarded, because its reference must be
            // released.
            if (result.k == VK::None || (statement && result.k != VK::String)) {
                emit("sysproc " + name + " " + asm_quote(sig), n.pos);
            } else {
                emit("syscall " + name + " " + asm_quote(sig), n.pos);
                if (statement) discard(result, n.pos);
            }
            if (!statement && result.k == VK::None)
                error(n.pos, "'" + asm_lower(name) + "' gives no value; call it as a statement");
            return result;
        }
        // This form does not fit: forget what the trial emitted. An error in
        // an argument itself (an unknown name ...) stays reported.
        code_->resize(code_mark);
        // Trying further forms would compile the same faulty argument again and repeat its error.
        if (diags_.list().size() > diag_mark) return VT{VK::None, {}};
        // The message quotes the types from the first form that had the right number of
        // parameters.
        if (given.empty()) given = types;
    }
    if (given.empty())
        error(n.pos, "'" + asm_lower(name) + "' takes " + all + ", not " + std::to_string(args) + " argument" +
                         (args == 1 ? "" : "s"));
    else
        error(n.pos, "'" + asm_lower(name) + "' takes " + all + ", not (" + given + ")");
    return VT{VK::None, {}};
}

} // namespace orv::lang
