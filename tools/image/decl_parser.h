// Declarations of variables and types, laid out into image data blocks.
//
//   decl := type item {',' item} ';'
//         | STRUCT name {'[' N ']'} decl* END [';']     inline structure variable
//         | TYPE name decl* END [';']                    named structure type
//   type := INT | DWORD | SHORT | WORD | BYTE | SIGNED BYTE | CHAR | FLOAT
//         | STRING | typename
//   item := [POINTER] name {'[' N ']'} ['=' init]
//   init := number | float | "string" | '(' init {',' init} ')'
//
// Keywords and names are case-insensitive; names become upper-case
// identifiers. `[N]` declares indexes 0..N (N + 1 elements). Variables are
// packed one after another (no padding). Member initialisers of a structure
// apply to every element of a structure array; an item's initialiser fills
// the scalar leaves of its type in memory order (nested lists flatten, a
// string fills consecutive CHAR leaves). STRING variables hold ids of string
// constants; every STRING leaf's offset is recorded in the block's string
// offsets.
//
// With DECL_RAW (the assembler's explicit form), four more statements
// describe a block literally:
//   size N;                             the block has N zero bytes
//   var NAME TYPE @OFFSET [reserved N]; one descriptor, TYPE in chunk form
//   strings N {',' N};                  string-variable offsets
//   bytes @OFFSET "hex";                bytes at OFFSET
// where NAME is a name, a "quoted name" or #code, and the chunk form lists
// the descriptor's chunks: ARRAY(n)... [POINTER...] INT | ... | STRUCT(varspace),
// or RAW(b0,..,b7; c0,..,c7; varspace) for any other descriptor.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/image/image_writer.h"

namespace orv {

// A named structure type: its descriptor and the member defaults every
// variable of the type starts with.
struct NamedType {
    TypeDesc desc;
    std::vector<uint8_t> init;          // default bytes of one value
    std::vector<uint32_t> strings;      // STRING leaves, relative offsets
};

// Everything the declarations of one image share.
struct DeclContext {
    ImageModel *image = nullptr;
    std::map<std::string, NamedType> types;  // by upper-case name
};

struct DeclError {
    int line = 0;
    std::string message;
};

enum : unsigned {
    DECL_RAW = 1,    // accept the explicit-form statements
    // A variable declared again with the same shape is the same variable
    // (modules declare some variables they share, e.g. both libgrbase and
    // librender declare alpha_steps); otherwise a second declaration of a
    // name in one block is an error.
    DECL_MERGE = 2,
};

// Parses `text` (lines counted from `first_line`) and lays it out at the end
// of `block`. False with `err` set on the first error; the block may then hold
// part of the declarations.
bool decl_parse(const std::string &text, DeclContext &ctx, ImageData &block, unsigned flags,
                DeclError &err, int first_line = 1);

// Reads a name reference as the explicit form writes it (NAME, "name" or
// #code) and answers its identifier code, adding a name that is not known.
// `text` is the reference text; false when it is not a reference.
bool decl_name_ref(ImageModel &image, const std::string &text, uint32_t &code);

// Descriptor in chunk form (what `var` lines and the disassembler write).
std::string decl_type_text(const TypeDesc &t);

// Resolves a variable path (NAME {'[' i ']'} {'.' MEMBER}) against a block's
// descriptors: the byte offset inside the block and the final type. Index
// bounds are checked. False with `err` set when the path does not resolve.
bool decl_resolve_path(const ImageModel &image, const ImageData &block, const std::string &path,
                       uint32_t &offset, TypeDesc &type, std::string &err);

} // namespace orv
