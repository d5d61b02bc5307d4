// Descriptors in chunk form and variable paths over a block's descriptors
// (see decl_parser.h).
#include <cctype>
#include <cstring>

#include "core/datatypes.h"
#include "tools/image/asm_syntax.h"
#include "tools/image/decl_parser.h"

namespace orv {

// Descriptors are turned into chunk-form text, and variable paths are resolved to a byte offset
// and type. The text form rebuilds a descriptor from what it has written and falls back to RAW
// when the two differ, so unusual contents are not lost. Path resolution finds the variable
// through the identifier table, then walks indexes and members, narrowing the type and adding to
// the offset at each step.
std::string decl_type_text(const TypeDesc &t) {
    std::string out;
    TypeDesc rebuilt = {};
    bool canonical = false;
    for (int i = 0; i < MAX_TYPECHUNKS; i++) {
        uint8_t b = t.base[i];
        const char *n = asm_type_name(b);
        if (!n) break;
        rebuilt.base[i] = b;
        if (!out.empty()) out += ' ';
        out += n;
        if (b == TYPE_ARRAY) {
            out += "(" + std::to_string(t.count[i]) + ")";
            rebuilt.count[i] = t.count[i];
            continue;
        }
        // A pointer needs a following chunk, so a descriptor made only of arrays and pointers
        // never becomes canonical.
        if (b == TYPE_POINTER) continue;
        if (b == TYPE_STRUCT) {
            out += "(" + std::to_string(t.varspace) + ")";
            rebuilt.varspace = t.varspace;
        }
        canonical = true;
        break;
    }
    // Catches values the short form cannot show, such as a count left on a scalar chunk; those
    // descriptors are written as RAW.
    if (canonical && memcmp(&rebuilt, &t, sizeof t) == 0) return out;
    out = "RAW(";
    for (int i = 0; i < MAX_TYPECHUNKS; i++) out += (i ? "," : "") + std::to_string(t.base[i]);
    out += "; ";
    for (int i = 0; i < MAX_TYPECHUNKS; i++) out += (i ? "," : "") + std::to_string(t.count[i]);
    return out + "; " + std::to_string(t.varspace) + ")";
}

namespace {

const VarDesc *find_var(const ImageModel &image, const std::vector<VarDesc> &vars, const std::string &name) {
    for (size_t i = 0; i < image.identifiers.size(); i++) {
        if (image.identifiers[i].name != name) continue;
        // Several identifiers can share a name, so each code with that name is tried until one
        // occurs in this list.
        uint32_t code = identifier_code(image, i);
        for (const VarDesc &v : vars)
            if (v.id == code) return &v;
    }
    return nullptr;
}

} // namespace

bool decl_resolve_path(const ImageModel &image, const ImageData &block, const std::string &path,
                       uint32_t &offset, TypeDesc &type, std::string &err) {
    size_t at = 0;
    auto read_name = [&](std::string &n) {
        size_t s = at;
        while (at < path.size() && (isalnum((unsigned char)path[at]) || path[at] == '_')) at++;
        n = asm_upper(path.substr(s, at - s));
        return !n.empty();
    };
    // One buffer serves the variable name and later each member name.
    std::string n;
    if (!read_name(n)) {
        err = "expected a variable name";
        return false;
    }
    const VarDesc *v = find_var(image, block.vars, n);
    if (!v) {
        err = "unknown variable '" + n + "'";
        return false;
    }
    type = v->type;
    // Both outputs are updated during the walk, so after a failure they may describe only the part
    // already resolved.
    offset = v->offset;
    while (at < path.size()) {
        char c = path[at++];
        if (c == '[') {
            size_t close = path.find(']', at);
            auto i = close == std::string::npos ? std::nullopt : asm_parse_int(path.substr(at, close - at));
            if (!i) {
                err = "bad index in '" + path + "'";
                return false;
            }
            // A count of 10 admits indexes 0 to 9.
            if (type.base[0] != TYPE_ARRAY || *i >= type.count[0]) {
                err = "index out of range in '" + path + "'";
                return false;
            }
            // The type is narrowed first because the step is the element's size. With A at 100,
            // 12-byte elements and X at offset 4, `A[2].X` gives 100 + 24 + 4 = 128.
            type = typedef_element(&type);
            offset += *i * type_size(type, image.varspaces);
            at = close + 1;
        } else if (c == '.') {
            // Members are taken only from a structure itself; a pointer to one is not followed.
            if (!read_name(n) || type.base[0] != TYPE_STRUCT || type.varspace >= image.varspaces.size()) {
                err = "bad member in '" + path + "'";
                return false;
            }
            const VarDesc *m = find_var(image, image.varspaces[type.varspace], n);
            if (!m) {
                err = "no member '" + n + "' in '" + path + "'";
                return false;
            }
            type = m->type;
            offset += m->offset;
        } else {
            err = "bad variable path '" + path + "'";
            return false;
        }
    }
    return true;
}

} // namespace orv
