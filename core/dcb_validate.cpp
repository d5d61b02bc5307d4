// Content checks of a read program image (DcbStage).
//
// After these checks pass, later code may rely on: every string constant
// lies in the text block and ends with a NUL inside it; identifier, embedded
// file and source file names are NUL-terminated; imports name existing
// string constants; every STRUCT type names an existing varspace and
// structures never contain themselves by value (nor nest deeper than
// DCB_MAX_STRUCT_DEPTH); every global, local, private and public variable
// and every string variable lies inside its data block; a process's
// parameters fit its private data; exit and error entries lie inside the
// code; call codes are at most DCB_MAX_CALL_CODE.
#include <cstring>

#include "core/dcb_image.h"

namespace {

constexpr uint64_t SIZE_CAP = 1ull << 40;   // sizes saturate here

uint64_t mul_cap(uint64_t a, uint64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > SIZE_CAP / b ? SIZE_CAP : a * b;
}

uint64_t add_cap(uint64_t a, uint64_t b) { return a + b > SIZE_CAP ? SIZE_CAP : a + b; }

// Position of the first non-array base byte at or after `i` (8 when none).
int skip_arrays(const TypeDesc &t, int i) {
    while (i < MAX_TYPECHUNKS && t.base[i] == TYPE_ARRAY) i++;
    return i;
}

// True when the type names a varspace anywhere (by value or behind pointers).
bool names_varspace(const TypeDesc &t) {
    for (int i = skip_arrays(t, 0); i < MAX_TYPECHUNKS; i = skip_arrays(t, i + 1)) {
        if (t.base[i] == TYPE_STRUCT) return true;
        if (t.base[i] != TYPE_POINTER) return false;
    }
    return false;
}

// The varspace a type holds by value, or -1.
int contained_varspace(const TypeDesc &t) {
    int i = skip_arrays(t, 0);
    return i < MAX_TYPECHUNKS && t.base[i] == TYPE_STRUCT ? (int)t.varspace : -1;
}

uint64_t element_size(uint8_t base) {
    switch (base) {
    case TYPE_INT: case TYPE_DWORD: case TYPE_FLOAT: case TYPE_POINTER: case TYPE_STRING:
        return 4;
    case TYPE_SHORT: case TYPE_WORD:
        return 2;
    case TYPE_SBYTE: case TYPE_BYTE: case TYPE_CHAR:
        return 1;
    default:
        return 0;
    }
}

class Validator {
public:
    Validator(const DcbStage &s, DcbFault &fault) : s_(s), fault_(fault) {}

    bool run() {
        return strings() && identifiers() && imports() && names() && sysprocs() &&
               struct_refs() && struct_nesting() && globals_and_locals() && processes();
    }

private:
    const DcbStage &s_;
    DcbFault &fault_;
    std::vector<uint64_t> struct_size_;   // by varspace, once nesting is checked

    bool strings() {
        const std::vector<uint8_t> &text = s_.text;
        // The last NUL of the text: an offset at or before it is terminated.
        const uint8_t *last = text.empty() ? nullptr
                                           : (const uint8_t *)memrchr(text.data(), 0, text.size());
        uint64_t limit = last ? (uint64_t)(last - text.data()) : 0;
        for (size_t i = 0; i < s_.string_offsets.size(); i++) {
            uint32_t off = s_.string_offsets[i];
            if (off >= text.size())
                return fault_.fail("string %zu lies outside the string text", i);
            if (!last || off > limit)
                return fault_.fail("string %zu is not terminated inside the string text", i);
        }
        return true;
    }

    bool identifiers() {
        for (size_t i = 0; i < s_.ids.size(); i++)
            if (!memchr(s_.ids[i].name, 0, sizeof s_.ids[i].name))
                return fault_.fail("identifier %zu is not terminated within 60 bytes", i);
        return true;
    }

    bool imports() {
        for (size_t i = 0; i < s_.imports.size(); i++)
            if (s_.imports[i] >= s_.string_offsets.size())
                return fault_.fail("import %zu names no string constant", i);
        return true;
    }

    static bool terminated(const std::string &name) {
        return !name.empty() && memchr(name.data(), 0, name.size());
    }

    bool names() {
        for (size_t i = 0; i < s_.files.size(); i++)
            if (!terminated(s_.files[i].name))
                return fault_.fail("embedded file %zu name is not terminated", i);
        for (size_t i = 0; i < s_.source_names.size(); i++)
            if (!terminated(s_.source_names[i]))
                return fault_.fail("source file %zu name is not terminated", i);
        return true;
    }

    bool sysprocs() {
        for (size_t i = 0; i < s_.sysprocs.size(); i++)
            if (s_.sysprocs[i].rec.code > DCB_MAX_CALL_CODE)
                return fault_.fail("system function %zu has call code %u", i,
                                   s_.sysprocs[i].rec.code);
        return true;
    }

    bool struct_ref(const std::vector<VarDesc> &vars, const char *table, long owner) {
        for (size_t i = 0; i < vars.size(); i++)
            if (names_varspace(vars[i].type) && vars[i].type.varspace >= s_.varspace_recs.size()) {
                if (owner >= 0)
                    return fault_.fail("%s %ld variable %zu names varspace %u, which does not exist",
                                       table, owner, i, vars[i].type.varspace);
                return fault_.fail("%s variable %zu names varspace %u, which does not exist",
                                   table, i, vars[i].type.varspace);
            }
        return true;
    }

    bool struct_refs() {
        if (!struct_ref(s_.glovars, "global", -1) || !struct_ref(s_.locvars, "local", -1))
            return false;
        for (size_t v = 0; v < s_.varspace_vars.size(); v++)
            if (!struct_ref(s_.varspace_vars[v], "varspace", (long)v)) return false;
        for (size_t p = 0; p < s_.procs.size(); p++)
            if (!struct_ref(s_.procs[p].privars, "process private", (long)p) ||
                !struct_ref(s_.procs[p].pubvars, "process public", (long)p))
                return false;
        return true;
    }

    uint64_t type_size(const TypeDesc &t) const {
        uint64_t count = 1;
        int i = 0;
        for (; i < MAX_TYPECHUNKS && t.base[i] == TYPE_ARRAY; i++) count = mul_cap(count, t.count[i]);
        if (i == MAX_TYPECHUNKS) return 0;
        uint64_t elem = t.base[i] == TYPE_STRUCT ? struct_size_[t.varspace] : element_size(t.base[i]);
        return mul_cap(count, elem);
    }

    // Depth-first walk over "contains by value"; a varspace met again while
    // it is still open is a cycle. Sizes are summed as each one closes.
    bool struct_nesting() {
        size_t n = s_.varspace_recs.size();
        std::vector<uint8_t> state(n, 0);   // 0 new, 1 open, 2 closed
        struct Frame { size_t vs, member; };
        std::vector<Frame> stack;
        struct_size_.assign(n, 0);
        for (size_t root = 0; root < n; root++) {
            if (state[root]) continue;
            stack.push_back({root, 0});
            state[root] = 1;
            while (!stack.empty()) {
                Frame &f = stack.back();
                const std::vector<VarDesc> &members = s_.varspace_vars[f.vs];
                if (f.member == members.size()) {
                    uint64_t total = 0;
                    for (const VarDesc &m : members) total = add_cap(total, type_size(m.type));
                    struct_size_[f.vs] = total;
                    state[f.vs] = 2;
                    stack.pop_back();
                    continue;
                }
                int inner = contained_varspace(members[f.member++].type);
                if (inner < 0 || state[inner] == 2) continue;
                if (state[inner] == 1)
                    return fault_.fail("varspace %d contains itself", inner);
                if (stack.size() >= (size_t)DCB_MAX_STRUCT_DEPTH)
                    return fault_.fail("its structures are nested more than %d deep",
                                       DCB_MAX_STRUCT_DEPTH);
                state[inner] = 1;
                stack.push_back({(size_t)inner, 0});
            }
        }
        return true;
    }

    // Variables and string variables inside a data block of `size` bytes.
    bool placed(const std::vector<VarDesc> &vars, const std::vector<uint32_t> &strs,
                uint64_t size, const char *block, long owner) {
        char who[48] = "";
        if (owner >= 0) snprintf(who, sizeof who, "process %ld ", owner);
        for (size_t i = 0; i < vars.size(); i++)
            if ((uint64_t)vars[i].offset + type_size(vars[i].type) > size)
                return fault_.fail("%s%s variable %zu lies outside the %s data", who, block, i,
                                   block);
        for (size_t i = 0; i < strs.size(); i++)
            if ((uint64_t)strs[i] + 4 > size)
                return fault_.fail("%s%s string %zu lies outside the %s data", who, block, i,
                                   block);
        return true;
    }

    bool globals_and_locals() {
        static const std::vector<uint32_t> none;
        return placed(s_.glovars, none, s_.header.global_size, "global", -1) &&
               placed(s_.locvars, s_.localstr, s_.header.local_data_size, "local", -1);
    }

    bool processes() {
        for (size_t i = 0; i < s_.procs.size(); i++) {
            const DcbStagedProc &p = s_.procs[i];
            const ProcRecord &r = p.rec;
            if ((uint64_t)r.params * 4 > r.private_size)
                return fault_.fail("process %zu has %u parameters but %u bytes of private data",
                                   i, r.params, r.private_size);
            uint32_t words = r.code_size / 4;
            if (words && (r.exit_entry >= words || r.error_entry >= words))
                return fault_.fail("process %zu handler entry lies outside its code", i);
            if (!placed(p.privars, p.strings, r.private_size, "private", (long)i) ||
                !placed(p.pubvars, p.pubstrings, r.public_size, "public", (long)i))
                return false;
        }
        return true;
    }
};

}  // namespace

bool dcb_validate(const DcbStage &stage, DcbFault &fault) {
    return Validator(stage, fault).run();
}
