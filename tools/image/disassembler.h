// The disassembler: an image model (as image_read gives it) to assembly text
// in the explicit form of docs/assembly.md.
//
// The listing assembles back into the same image: every table is written
// literally (identifiers, strings, descriptors, data bytes, code words), and
// a symbolic operand (label, process name, "string", system function) is
// written only where the assembler resolves it back to the same value; other
// operands stay numbers. Header offsets, descriptor values, variable names
// of offsets and the source lines of SENTENCEs appear as comments.
#pragma once

#include <string>
#include <vector>

#include "tools/image/image_reader.h"

namespace orv {

struct DisOptions {
    // Folders tried, in order, for relative source file names (the current
    // folder is always tried first).
    std::vector<std::string> source_dirs;
};

std::string disassemble(const ImageModel &m, const ImageReport &report, const DisOptions &options);

} // namespace orv
