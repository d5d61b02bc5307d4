// Expression evaluator of the debug console: decimal numbers (a trailing
// h, o or b selects base 16, 8 or 2), global variables, instance.VAR locals
// (an instance named by id or by process name, its newest instance),
// [index] elements of arrays and .MEMBER members of structures after any
// variable, unary minus, * / % + - and parentheses. Indexes are checked
// against the declared bounds, so every variable read stays inside the data
// block the image declares it in.
#include "debug/console_expr.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/datatypes.h"
#include "core/dcb.h"
#include "core/instance.h"
#include "core/string_pool.h"
#include "core/vm_access.h"

// Evaluates an expression while reading it, without building a tree, and formats the result for
// display. debug_eval starts sum, which calls term, unary and primary in turn, so precedence
// follows from the nesting; parentheses and array indexes lead back into sum. The methods share
// the read position and the error text of one Parser, and a false result is passed straight up. A
// variable is first resolved to a type and an address, which access narrows suffix by suffix until
// read_scalar loads the value.
static const char *RED = "\033[38;2;192;0;0m";
static const char *END = "\033[0m";

namespace {

struct Parser {
    const char *p;
    std::string error;

    bool fail(const std::string &msg) {
        // The first error is kept, because the innermost method reports first and knows the cause
        // best. Returning false lets callers report and leave in one statement.
        if (error.empty()) error = std::string(RED) + msg + END;
        return false;
    }
    void blanks() { while (*p == ' ' || *p == '\t') p++; }

    bool number(DebugValue &v);
    bool name(std::string &out);
    bool variable(const std::string &id, DebugValue &v);
    bool access(std::string name, TypeDesc type, const uint8_t *addr, DebugValue &v);
    bool index(const std::string &name, TypeDesc &type, const uint8_t *&addr);
    bool member(const std::string &name, std::string &out, TypeDesc &type, const uint8_t *&addr);
    bool primary(DebugValue &v);
    bool unary(DebugValue &v);
    bool term(DebugValue &v);
    bool sum(DebugValue &v);
};

// CHAR, DWORD and POINTER values count as numbers too and take part in arithmetic through their
// integer field.
bool is_number(const DebugValue &v) { return v.kind != DebugValue::STRING; }
double as_double(const DebugValue &v) { return v.kind == DebugValue::FLOAT ? v.f : v.i; }

bool Parser::number(DebugValue &v) {
    const char *s = p;
    while (isxdigit((unsigned char)*p)) p++;
    int base = 10;
    const char *digits_end = p;
    char suffix = (char)toupper((unsigned char)*p);
    if (suffix == 'H' || suffix == 'O') base = suffix == 'H' ? 16 : 8, p++;
    else if (p > s + 1 && toupper((unsigned char)p[-1]) == 'B' && !isalnum((unsigned char)*p)) {
        bool binary = true;
        for (const char *q = s; q < p - 1; q++) binary &= *q == '0' || *q == '1';
        if (binary) base = 2, digits_end = p - 1;
    }
    unsigned long long value = 0;
    for (const char *q = s; q < digits_end; q++) {
        int d = isdigit((unsigned char)*q) ? *q - '0' : toupper((unsigned char)*q) - 'A' + 10;
        if (d >= base) return fail("Not a valid expression");
        value = value * base + d;
        // Tested after each digit, so the 64-bit value cannot overflow before the limit of 32 bits
        // is noticed.
        if (value > 0xFFFFFFFFull) return fail("Not a valid expression");
    }
    if (isalpha((unsigned char)*p) || *p == '_') return fail("Not a valid expression");
    v = DebugValue{};
    // The upper half of the range wraps to negative numbers: 4294967295 becomes -1.
    v.i = (int)(uint32_t)value;
    return true;
}

bool Parser::name(std::string &out) {
    out.clear();
    while (isalnum((unsigned char)*p) || *p == '_') out += (char)toupper((unsigned char)*p++);
    return !out.empty();
}

// Reads a scalar of type `type` at `addr`.
bool read_scalar(const std::string &name, const TypeDesc &type, const uint8_t *addr, DebugValue &v,
                 Parser &ps) {
    v = DebugValue{};
    // Looks at the outermost type, so a whole array or struct without a further suffix ends in the
    // default error.
    switch (type.base[0]) {
    case TYPE_INT: v.i = mem_load<int32_t>(addr); return true;
    case TYPE_DWORD: v.kind = DebugValue::DWORD; v.i = mem_load<int32_t>(addr); return true;
    case TYPE_SHORT: v.i = mem_load<int16_t>(addr); return true;
    case TYPE_WORD: v.i = mem_load<uint16_t>(addr); return true;
    case TYPE_SBYTE: v.i = (int8_t)*addr; return true;
    case TYPE_BYTE: v.i = *addr; return true;
    case TYPE_CHAR: v.kind = DebugValue::CHAR; v.i = *addr; return true;
    case TYPE_FLOAT: v.kind = DebugValue::FLOAT; v.f = mem_load<float>(addr); return true;
    case TYPE_STRING:
        v.kind = DebugValue::STRING;
        v.s = string_get(mem_load<int32_t>(addr));
        return true;
    case TYPE_POINTER: v.kind = DebugValue::POINTER; v.i = mem_load<int32_t>(addr); return true;
    default: return ps.fail(name + " is not an integer");
    }
}

const VarDesc *find_var(const VarDesc *vars, uint32_t count, const std::string &name) {
    // Variables are matched by identifier code rather than by text; a negative code means the name
    // has none, and the search ends at once.
    int code = getid(name.c_str());
    if (code < 0 || !vars) return nullptr;
    for (uint32_t i = 0; i < count; i++)
        if (vars[i].id == (uint32_t)code) return &vars[i];
    return nullptr;
}

// `name[i]`: the element's type and address; the index must lie in the
// array's declared bounds.
bool Parser::index(const std::string &name, TypeDesc &type, const uint8_t *&addr) {
    if (type.base[0] != TYPE_ARRAY) return fail(name + " is not an array");
    p++;
    const char *start = p;
    DebugValue i;
    // The index is a full expression, so a[b[1]+2] works; the nested call moves the same read
    // position.
    if (!sum(i)) return false;
    blanks();
    if (*p != ']') return fail("Invalid expression");
    if (i.kind == DebugValue::STRING || i.kind == DebugValue::FLOAT)
        return fail(std::string(start, (size_t)(p - start)) + " is not an integer");
    p++;
    // The sign is tested first, because the unsigned comparison that follows would turn -1 into a
    // huge number. The address moves after both tests pass: index 3 with 4-byte elements adds 12.
    if (i.i < 0) return fail("Index (" + std::to_string(i.i) + ") less than zero");
    if ((uint32_t)i.i >= type.count[0]) return fail("Index (" + std::to_string(i.i) + ") out of bounds");
    // The element type is held in a separate object because it is derived from type, which is
    // overwritten two lines later.
    const TypeDesc element = typedef_element(&type);
    addr += (size_t)i.i * (size_t)typedef_size(&element);
    type = element;
    return true;
}

// `name.MEMBER`: the member's name, type and address.
bool Parser::member(const std::string &name, std::string &out, TypeDesc &type, const uint8_t *&addr) {
    const VarSpace *members = typedef_varspace(&type);
    if (type.base[0] != TYPE_STRUCT || !members) return fail(name + " is not an struct");
    p++;
    blanks();
    // access passes the same string as name and out, so this call overwrites name. Messages after
    // this point therefore use out.
    if (!this->name(out)) return fail("Invalid expression");
    const VarDesc *var = find_var(members->vars, (uint32_t)members->count, out);
    if (!var) return fail(out + " is not a member");
    addr += var->offset;
    type = var->type;
    return true;
}

// The variable `name` of type `type` at `addr`, followed by any [index] and
// .MEMBER suffixes, read as a scalar.
bool Parser::access(std::string name, TypeDesc type, const uint8_t *addr, DebugValue &v) {
    for (int depth = 0;; depth++) {
        blanks();
        // Limits how many suffixes one variable may carry.
        if (depth > DCB_MAX_STRUCT_DEPTH + MAX_TYPECHUNKS) return fail("Invalid expression");
        if (*p == '[') {
            if (!index(name, type, addr)) return false;
        } else if (*p == '.') {
            if (!member(name, name, type, addr)) return false;
        } else {
            return read_scalar(name, type, addr, v, *this);
        }
    }
}

Instance *newest_of(ProcDef *proc) {
    for (Instance *r = instance_first(); r; r = r->next)
        if (r->procdef == proc) return r;
    return nullptr;
}

bool local_of(Parser &ps, Instance *r, DebugValue &v) {
    ps.blanks();
    std::string member;
    if (!ps.name(member)) return ps.fail("Invalid expression");
    // Locals common to all processes are searched first, then the process's privates, then its
    // publics, so an earlier group hides an equal name in a later one. A missing private or public
    // block is skipped.
    const VarDesc *var = find_var(dcb.locvar, dcb.data.local_var_count, member);
    if (var) return ps.access(member, var->type, (const uint8_t *)r->locals + var->offset, v);
    if (const ProcRecordEx *p = debug_proc_record(r)) {
        var = r->privates ? find_var(p->private_vars, p->rec.private_var_count, member) : nullptr;
        if (var) return ps.access(member, var->type, r->privates + var->offset, v);
        var = r->publics ? find_var(p->public_vars, p->rec.public_var_count, member) : nullptr;
        if (var) return ps.access(member, var->type, r->publics + var->offset, v);
    }
    return ps.fail("Local or private or public variable not found");
}

bool Parser::variable(const std::string &id, DebugValue &v) {
    blanks();
    ProcDef *proc = procdef_get_by_name(id.c_str());
    if (proc) {
        // A process name hides a global variable of the same name and has no value of its own, so
        // a dot and a variable must follow.
        if (*p != '.') return fail("Invalid use of a process name");
        p++;
        Instance *r = newest_of(proc);
        if (!r) return fail("No instance of process " + id + " is active");
        return local_of(*this, r, v);
    }
    const VarDesc *var = find_var(dcb.glovar, dcb.data.global_var_count, id);
    if (!var || !globaldata) return fail("Variable does not exist (" + id + ")");
    return access(id, var->type, globaldata + var->offset, v);
}

bool Parser::primary(DebugValue &v) {
    blanks();
    if (*p == '(') {
        p++;
        if (!sum(v)) return false;
        blanks();
        if (*p != ')') return fail("Unbalanced parens");
        p++;
        return true;
    }
    if (isdigit((unsigned char)*p)) {
        if (!number(v)) return false;
        blanks();
        // A dot after a number selects a local of the instance with that id and is not a decimal
        // point: 3.X reads X of instance 3.
        if (*p != '.') return true;
        p++;
        Instance *r = instance_get(v.i);
        if (!r) return fail("Variable does not exist (" + std::to_string(v.i) + ")");
        return local_of(*this, r, v);
    }
    std::string id;
    if (name(id)) return variable(id, v);
    return fail(*p ? "Invalid expression" : "Not a valid expression");
}

bool Parser::unary(DebugValue &v) {
    blanks();
    if (*p == '-') {
        p++;
        // Calls itself, so repeated signs such as --5 are accepted.
        if (!unary(v)) return false;
        if (!is_number(v)) return fail("Operand is not a number");
        if (v.kind == DebugValue::FLOAT) v.f = -v.f;
        else v.i = (int)(0u - (uint32_t)v.i), v.kind = DebugValue::INT;
        return true;
    }
    return primary(v);
}

// Applies one arithmetic operator; ints wrap, floats follow C.
bool apply(Parser &ps, char op, DebugValue &a, const DebugValue &b) {
    if (!is_number(a) || !is_number(b)) return ps.fail("Operand is not a number");
    if (a.kind == DebugValue::FLOAT || b.kind == DebugValue::FLOAT) {
        double x = as_double(a), y = as_double(b);
        if ((op == '/' || op == '%') && y == 0) return ps.fail("Divide by zero");
        a.kind = DebugValue::FLOAT;
        a.f = op == '*' ? x * y : op == '/' ? x / y : op == '+' ? x + y : op == '-' ? x - y
                                                       : (double)((long long)x % (long long)y);
        return true;
    }
    uint32_t x = (uint32_t)a.i, y = (uint32_t)b.i;
    if ((op == '/' || op == '%') && y == 0) return ps.fail("Divide by zero");
    // Division works on 64-bit values, so -2147483648 / -1 gives 2147483648 without overflow and
    // wraps back to -2147483648 when stored. The other operators wrap in unsigned 32-bit
    // arithmetic.
    long long sx = a.i, sy = b.i;
    long long r = op == '*' ? (long long)(x * y) : op == '/' ? sx / sy : op == '%' ? sx % sy
                : op == '+' ? (long long)(x + y) : (long long)(x - y);
    a.kind = DebugValue::INT;
    a.i = (int)(uint32_t)r;
    return true;
}

bool Parser::term(DebugValue &v) {
    if (!unary(v)) return false;
    for (;;) {
        blanks();
        char op = *p;
        if (op != '*' && op != '/' && op != '%') return true;
        p++;
        DebugValue b;
        // The result accumulates in v, which makes operators group from the left: 20/2/5 is 2. The
        // right operand is read by unary, so 2*-3 needs no parentheses.
        if (!unary(b) || !apply(*this, op, v, b)) return false;
    }
}

bool Parser::sum(DebugValue &v) {
    if (!term(v)) return false;
    for (;;) {
        blanks();
        char op = *p;
        if (op != '+' && op != '-') return true;
        p++;
        DebugValue b;
        // The right operand is a whole term, so 2+3*4 is 14, while 10-4-3 groups from the left and
        // gives 3.
        if (!term(b) || !apply(*this, op, v, b)) return false;
    }
}

}  // namespace

bool debug_eval(const char *text, DebugValue &out, std::string &error) {
    Parser ps{text, {}};
    bool ok = ps.sum(out);
    ps.blanks();
    // sum stops at the first character it cannot use, so leftover text means the line was not one
    // complete expression: "1 2" is invalid and "1)" has a parenthesis too many.
    if (ok && *ps.p) ok = *ps.p == ')' ? ps.fail("Unbalanced parens") : ps.fail("Invalid expression");
    error = ps.error;
    return ok;
}

std::string debug_value_text(const DebugValue &v) {
    char buf[64];
    switch (v.kind) {
    // Returned directly because a string can be longer than the fixed buffer, which is large
    // enough for the other kinds.
    case DebugValue::STRING: return "= \"" + v.s + "\"";
    case DebugValue::FLOAT: snprintf(buf, sizeof buf, "= %g", v.f); break;
    case DebugValue::DWORD: snprintf(buf, sizeof buf, "= %ud", (unsigned)v.i); break;
    case DebugValue::POINTER: snprintf(buf, sizeof buf, "= 0x%08X", (unsigned)v.i); break;
    case DebugValue::CHAR:
        // Characters outside printable ASCII are shown as a code, so a newline appears as '\x0A'
        // and cannot disturb the console output.
        if (v.i >= 32 && v.i < 127) snprintf(buf, sizeof buf, "= '%c'", v.i);
        else snprintf(buf, sizeof buf, "= '\\x%02X'", v.i & 0xFF);
        break;
    default: snprintf(buf, sizeof buf, "= %d", v.i); break;
    }
    return buf;
}
