// Variable listings of the console (GLOBALS, LOCALS): one line per variable
// with tag, indentation, type name, name and value; structures are listed
// member by member and end with "END". Reads stay inside the variable's
// declared block; structures nest at most as deep as the image allows.
#include <cstdio>
#include <string>

#include "core/dcb.h"
#include "core/instance.h"
#include "core/string_pool.h"
#include "core/vm_access.h"
#include "debug/console.h"
#include "debug/console_expr.h"

// Walks the image's variable descriptors and turns each into text, reading the value at the
// block's base address plus the descriptor's offset. The public functions choose a descriptor
// table, its count and the matching data block, then hand them to list_vars, which appends to one
// string. For each variable, type_text builds the type from its chunks and scalar_value reads the
// memory. A structure makes list_vars call itself with the base moved to that structure. Nothing
// is written to the program's data.
static const char *base_name(int base) {
    switch (base) {
    case TYPE_INT: return "INT";
    case TYPE_DWORD: return "DWORD";
    case TYPE_SHORT: return "SHORT";
    case TYPE_WORD: return "WORD";
    case TYPE_SBYTE: return "SBYTE";
    case TYPE_BYTE: return "BYTE";
    case TYPE_CHAR: return "CHAR";
    case TYPE_FLOAT: return "FLOAT";
    case TYPE_STRING: return "STRING";
    case TYPE_STRUCT: return "STRUCT";
    default: return "UNDEFINED";
    }
}

// "INT", "INT[9]", "INT POINTER" ... from the type chunks.
static std::string type_text(const TypeDesc &t) {
    // Chunks run from the outermost inwards: arrays first, then pointers, then the base type. Both
    // loops stop at the last chunk, so the base lookup below stays inside the array. The stored
    // count is an element count and the text shows the highest index, so 10 elements print as [9].
    std::string dims;
    int i = 0;
    while (i < MAX_TYPECHUNKS - 1 && t.base[i] == TYPE_ARRAY)
        dims += "[" + std::to_string((int)t.count[i++] - 1) + "]";
    int pointers = 0;
    while (i < MAX_TYPECHUNKS - 1 && t.base[i] == TYPE_POINTER) pointers++, i++;
    std::string out = base_name(t.base[i]);
    for (int p = 0; p < pointers; p++) out += " POINTER";
    return out + dims;
}

// Only the outermost chunk is tested, so a pointer prints as a pointer whatever it points to.
// Kinds not set here stay INT. The load width and sign matter: the byte 0xFF gives -1 as SBYTE but
// 255 as BYTE.
static std::string scalar_value(const VarDesc &v, const uint8_t *addr) {
    DebugValue val;
    switch (v.type.base[0]) {
    case TYPE_INT: val.i = mem_load<int32_t>(addr); break;
    case TYPE_DWORD: val.kind = DebugValue::DWORD; val.i = mem_load<int32_t>(addr); break;
    case TYPE_SHORT: val.i = mem_load<int16_t>(addr); break;
    case TYPE_WORD: val.i = mem_load<uint16_t>(addr); break;
    case TYPE_SBYTE: val.i = (int8_t)*addr; break;
    case TYPE_BYTE: val.i = *addr; break;
    case TYPE_CHAR: val.kind = DebugValue::CHAR; val.i = *addr; break;
    case TYPE_FLOAT: val.kind = DebugValue::FLOAT; val.f = mem_load<float>(addr); break;
    // The variable holds an integer string handle, which string_get turns into the text.
    case TYPE_STRING: val.kind = DebugValue::STRING; val.s = string_get(mem_load<int32_t>(addr)); break;
    case TYPE_POINTER: val.kind = DebugValue::POINTER; val.i = mem_load<int32_t>(addr); break;
    default: return "";
    }
    return " " + debug_value_text(val);
}

// Members are indented two spaces per depth, after the tag. A null table yields no lines.
static void list_vars(const char *tag, const VarDesc *vars, int count, const uint8_t *base, int depth,
                      std::string &out) {
    for (int i = 0; vars && i < count; i++) {
        const VarDesc &v = vars[i];
        std::string line = std::string(tag) + " " + std::string((size_t)depth * 2, ' ') + type_text(v.type) +
                           " " + getid_name((int)v.id);
        const bool is_struct = v.type.base[0] == TYPE_STRUCT;
        // Arrays, including arrays of structures, show their type and name without element values.
        if (!is_struct && v.type.base[0] != TYPE_ARRAY) line += scalar_value(v, base + v.offset);
        out += "\033[0m" + line + "\n";
        // The depth limit bounds the recursion and the index test keeps the varspace lookup inside
        // its table. When either fails, the structure has its heading line but no members and no
        // END.
        if (is_struct && depth < DCB_MAX_STRUCT_DEPTH && v.type.varspace < dcb.data.varspace_count) {
            const VarSpace &vs = dcb.varspace[v.type.varspace];
            list_vars(tag, vs.vars, vs.count, base + v.offset, depth + 1, out);
            out += "\033[0m" + std::string(tag) + " " + std::string((size_t)depth * 2, ' ') + "END\n";
        }
    }
}

std::string debug_list_globals(void) {
    std::string out;
    if (globaldata) list_vars("[GLO]", dcb.glovar, (int)dcb.data.global_var_count, globaldata, 0, out);
    return out;
}

// The descriptors are shared by all instances; only the block comes from `r`, which must not be
// null.
std::string debug_list_locals(Instance *r) {
    std::string out;
    list_vars("[LOC]", dcb.locvar, (int)dcb.data.local_var_count, (const uint8_t *)r->locals, 0, out);
    return out;
}

// The image's record of `r`'s process type (built beside procs, same index),
// or null when it has none.
const ProcRecordEx *debug_proc_record(Instance *r) {
    // The type is used as an index below, so it is checked against both ends of the table first.
    if (!r->procdef || !dcb.proc || r->procdef->type < 0 || r->procdef->type >= procdef_count)
        return nullptr;
    return &dcb.proc[r->procdef->type];
}

// One call lists one of the two blocks, chosen by `publics`. No record or a null block gives an
// empty string.
std::string debug_list_privates(Instance *r, bool publics) {
    std::string out;
    const ProcRecordEx *p = debug_proc_record(r);
    if (!p) return out;
    if (publics && r->publics)
        list_vars("[PUB]", p->public_vars, (int)p->rec.public_var_count, r->publics, 0, out);
    if (!publics && r->privates)
        list_vars("[PRI]", p->private_vars, (int)p->rec.private_var_count, r->privates, 0, out);
    return out;
}
