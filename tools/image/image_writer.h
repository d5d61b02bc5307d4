// Program-image writer: builds complete images from an in-memory model.
//
// The model is plain data. image_write() lays every section out in one fixed
// order (header, process table, identifiers, string offsets, text, global
// data and descriptors, local data, descriptors and string offsets, varspace
// table and members, per-process blocks and code, imports, source files,
// system-function references, embedded-file table, embedded-file data), each
// section starting on a 4-byte boundary, so the same model always gives the
// same bytes. Offsets inside the image are relative to the image start even
// when the image is written after `base_offset` filler bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/dcb.h"

namespace orv {

// One identifier; `code` < 0 means "the record's index".
struct ImageIdentifier {
    std::string name;
    int64_t code = -1;
};

// A data block (global data, local data, a process's private or public data)
// with its variable descriptors and the byte offsets of its STRING variables
// (the format has no such table for global data: there they are not written).
struct ImageData {
    std::vector<uint8_t> bytes;
    std::vector<VarDesc> vars;
    std::vector<uint32_t> strings;
};

struct ImageProcess {
    uint32_t id = 0;                // identifier code of the name
    uint32_t flags = 0;             // PROC_FLAG_WAIT_RETURN ...
    uint32_t params = 0;            // parameters occupy the first private words
    ImageData privates;
    ImageData publics;
    std::vector<uint32_t> code;
    uint32_t exit_entry = 0;        // word offsets into the code, 0 = none
    uint32_t error_entry = 0;
};

struct ImageSysProc {
    uint32_t id = 0;                // identifier code of the function name
    uint32_t type = 0;              // return base-type code
    std::string signature;          // parameter letters, e.g. "SV++"
    uint32_t code = 0;              // call code (SYSCALL/SYSPROC operand)
};

struct ImageFile {
    std::string name;               // relative path as the program opens it
    uint8_t flag = 0;
    std::vector<uint8_t> data;
};

struct ImageModel {
    uint32_t version = DCB_VERSION;
    std::vector<ImageIdentifier> identifiers;
    std::vector<std::string> strings;          // constant i becomes string id i
    ImageData globals;
    ImageData locals;
    std::vector<std::vector<VarDesc>> varspaces;
    std::vector<std::string> imports;          // module names, e.g. "mod_say"
    std::vector<std::string> sources;          // source file names
    std::vector<ImageSysProc> sysprocs;
    std::vector<ImageFile> files;
    std::vector<ImageProcess> processes;       // index = process type

    // Code of the first identifier named `name`, adding it (code = index)
    // when absent.
    uint32_t ident(const std::string &name);
    // Id of the first string constant equal to `text`, appending it when absent.
    uint32_t constant(const std::string &text);
};

// Code an identifier record stores (its index when `code` is negative).
uint32_t identifier_code(const ImageModel &m, size_t index);

// The image's bytes, preceded by `base_offset` filler bytes. Imports are
// stored as string ids: each import name uses the first equal string
// constant, appended to the constants when there is none.
std::vector<uint8_t> image_write(const ImageModel &model, uint32_t base_offset = 0);

// Writes image_write(model, base_offset) to `path`; false (errno set) on failure.
bool image_write_file(const ImageModel &model, const std::string &path, uint32_t base_offset = 0);

// Type descriptors. `type_simple(TYPE_INT)`; an array of `count` elements of
// `element` (the chunks move one place right; false when there is no room);
// a STRUCT of varspace `varspace`; a pointer to `target`.
TypeDesc type_simple(BaseType base);
TypeDesc type_struct(uint32_t varspace);
bool type_array(TypeDesc &element, uint32_t count);
bool type_pointer(TypeDesc &target);
// Size in bytes of the data a descriptor describes (structure sizes from the
// varspaces; invalid chunks and self-containing structures count 0; sizes
// above 32 bits are clamped).
uint32_t type_size(const TypeDesc &t, const std::vector<std::vector<VarDesc>> &varspaces);

// A variable descriptor.
VarDesc var_desc(const TypeDesc &type, uint32_t id, uint32_t offset);

} // namespace orv
