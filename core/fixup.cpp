// The fixup binder: resolves a module variable's path ("mouse.x",
// "scroll", "_render_reserved_._saved_.x", "timer[3]") against the image's
// variable descriptors, giving its address (or local offset), element size
// and element count.
//
// Guarantees: a path that does not resolve completely leaves the fixup
// unbound (data 0, size -1, elements -1); an index is accepted only inside
// the array's bounds; member lookups only look at the structure's own
// varspace; the path text is never read past its terminator.
#include <cstdint>
#include <cstring>

#include "core/c_type.h"
#include "core/datatypes.h"
#include "core/dcb.h"
#include "core/sysproc.h"

namespace {

enum PathTokenKind { PT_END, PT_NUMBER, PT_IDENT, PT_OTHER };

struct PathToken {
    PathTokenKind kind;
    uint64_t number;  // PT_NUMBER (saturated)
    int code;         // PT_IDENT: identifier code
    char ch;          // PT_OTHER: the (upper-cased) first character
};

constexpr int NAME_MAX_CHARS = 59;  // identifier records hold 60 bytes with the NUL

// Reads one token at *p and advances *p past it.
PathToken next_token(const char **p) {
    const char *s = *p;
    while (*s == ' ' || *s == '\t' || ISSPACE(*s)) s++;
    if (!*s) {
        *p = s;
        return {PT_END, 0, -1, 0};
    }
    if (*s >= '0' && *s <= '9') {
        uint64_t n = 0;
        for (; *s >= '0' && *s <= '9'; s++) n = n > UINT32_MAX ? n : n * 10 + (*s - '0');
        *p = s;
        return {PT_NUMBER, n, -1, 0};
    }
    char text[NAME_MAX_CHARS + 2];
    int len = 0;
    text[len++] = (char)TOUPPER(*s++);
    if (ISALNUM(text[0]) && ISALNUM(*s))
        for (; ISALNUM(*s); s++)
            if (len <= NAME_MAX_CHARS) text[len++] = (char)TOUPPER(*s);
    text[len] = 0;
    *p = s;
    const int code = len <= NAME_MAX_CHARS ? getid(text) : -1;
    if (code >= 0) return {PT_IDENT, 0, code, text[0]};
    return {PT_OTHER, 0, -1, text[0]};
}

bool is_char(const PathToken &t, char c) { return t.kind == PT_OTHER && t.ch == c; }

const VarDesc *find_var(const VarDesc *vars, int count, int code) {
    for (int i = 0; vars && i < count; i++)
        if (vars[i].id == (uint32_t)code) return &vars[i];
    return nullptr;
}

}  // namespace

void sysproc_bind_fixup(DlVarFixup *fixup, VarDesc *vars, int count, int base) {
    fixup->data = 0;
    fixup->size = -1;
    fixup->elements = -1;
    if (!c_type_initialized) init_c_type();

    const char *p = fixup->var;
    PathToken tok = next_token(&p);
    if (tok.kind != PT_IDENT) return;
    const VarDesc *var = find_var(vars, count, tok.code);
    if (!var) return;
    TypeDesc type = var->type;
    uint32_t offset = (uint32_t)base + var->offset;

    for (;;) {
        const char *here = p;
        tok = next_token(&p);
        if (is_char(tok, '[')) {
            if (type.base[0] != TYPE_ARRAY) return;
            tok = next_token(&p);
            if (tok.kind != PT_NUMBER || tok.number >= type.count[0]) return;
            const TypeDesc element = typedef_element(&type);
            offset += (uint32_t)tok.number * (uint32_t)typedef_size(&element);
            type = element;
            here = p;
            if (!is_char(next_token(&p), ']')) p = here;
        } else if (is_char(tok, '.')) {
            const VarSpace *members = typedef_varspace(&type);
            if (!members) return;
            tok = next_token(&p);
            if (tok.kind != PT_IDENT) return;
            const VarDesc *member = find_var(members->vars, members->count, tok.code);
            if (!member) return;
            offset += member->offset;
            type = member->type;
        } else {
            p = here;
            break;
        }
    }

    const int elements = type.base[0] == TYPE_ARRAY ? (int)type.count[0] : 1;
    fixup->data = (int)offset;
    fixup->elements = elements;
    if (elements > 0) {
        fixup->size = typedef_size(&type) / elements;
    } else {  // an empty array: report the size of one element
        const TypeDesc element = typedef_element(&type);
        fixup->size = typedef_size(&element);
    }
}
