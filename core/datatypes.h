// Data types: walking the image's type descriptors, typed copy with string
// reference counting, and the byte encoding of SAVE/LOAD (FWRITE/FREAD).
//
// A TypeDesc is read left to right: every leading array position multiplies
// the element count by its count; the first non-array code is the element
// kind. Structure members follow one another with no gaps, so a structure's
// size is the sum of its members' sizes and member offsets are never needed
// to walk data. Invalid codes (0, 7, 10..15, an unknown varspace, a
// description with no element kind, nesting deeper than TYPEDEF_MAX_DEPTH)
// have size 0.
//
// The encoding is little-endian with no header and no gaps: 32-bit kinds as
// uint32, 16-bit kinds as uint16, bytes as they are, strings as a uint32
// byte length followed by the text without terminator (or the raw id when
// raw_strings is set), structures member by member.
#pragma once

#include "core/api.h"
#include <cstdint>

#include "core/dcb.h"

struct FileHandle;
struct Instance;

constexpr int TYPEDEF_MAX_DEPTH = 32;  // structure nesting accepted when walking

// Element kinds of a walked descriptor.
enum TypeKind {
    TYPEKIND_INVALID = 0,
    TYPEKIND_WORD32,   // INT, DWORD, FLOAT, POINTER
    TYPEKIND_WORD16,   // SHORT, WORD
    TYPEKIND_BYTE,     // SIGNED BYTE, BYTE, CHAR
    TYPEKIND_STRING,   // string-pool id
    TYPEKIND_STRUCT,   // members of a varspace
};

// Result of walking a descriptor: `count` elements of `kind`, each
// `element_size` bytes; `members` is set for structures.
struct TypeWalk {
    TypeKind kind;
    int base;               // base-type code of the element kind
    uint32_t count;         // product of the leading array counts
    uint32_t element_size;
    const VarSpace *members;
    bool has_strings;       // a string id lies somewhere in the item
    bool has_invalid;       // some structure member, at any depth, is invalid
};

// Walks `t`; false (kind TYPEKIND_INVALID, count 0) for an invalid description or
// a total size above INT32_MAX.
bool typedef_walk(const TypeDesc *t, TypeWalk *w);
// Total size in bytes (element size x count), 0 for an invalid description.
int typedef_size(const TypeDesc *t);
// The description without its outer array level (the element type of an array).
ORV_API TypeDesc typedef_element(const TypeDesc *t);
// Members of a STRUCT description (first code 18), null otherwise or when the
// varspace index is out of range.
const VarSpace *typedef_varspace(const TypeDesc *t);

// Typed copy of `count` repetitions of `ntypes` consecutive described items;
// strings take a reference on the source id and release the destination's.
// Returns the bytes copied (0 when ntypes or count is not positive). An
// invalid description logs an error and ends the process with status 1.
int copytypes(void *dst, void *src, TypeDesc *t, int ntypes, int count);
// The same over `n` consecutive variables (VarDesc records).
int copyvars(void *dst, void *src, VarDesc *v, int n);

// SAVE/LOAD encoding. savetype/loadtype return the bytes of data covered by
// one item (loadtype: bytes actually read for plain kinds), -1 for an
// invalid description or a string that could not be loaded; the plural
// forms sum their items.
int savetype(FileHandle *f, void *data, TypeDesc *t, int raw_strings);
int loadtype(FileHandle *f, void *data, TypeDesc *t, int raw_strings);
int savetypes(FileHandle *f, void *data, TypeDesc *t, int ntypes, int raw_strings);
int loadtypes(FileHandle *f, void *data, TypeDesc *t, int ntypes, int raw_strings);
int savevars(FileHandle *f, void *data, VarDesc *v, int n, int raw_strings);
int loadvars(FileHandle *f, void *data, VarDesc *v, int n, int raw_strings);

// Built-in system functions, the first three sysprocs slots.
// "#COPY#" PV++I: dst, src, TypeDesc address, descriptor count, repetitions;
// answers the bytes copied.
int orv_copy_struct(Instance *caller, int *params);
// "#MEMCOPY#" PPI: dst, src, n bytes (areas may overlap); answers 1.
int orv_internal_memcopy(Instance *caller, int *params);
// "#COPYSTRA#" PPI: dst, src, n string ids, copied last to first with a
// reference taken on each; answers 1.
int orv_internal_copy_string_array(Instance *caller, int *params);
// All three answer 0 without touching memory when an address range (or the
// descriptor range) is not valid VM memory or a count is negative.
