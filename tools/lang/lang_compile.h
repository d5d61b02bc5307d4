// The compiler's entry: Orvane-language source to a program image model
// (and the equivalent assembly text). Used by orvc, the launcher and tests.
#pragma once

#include <string>

#include "tools/image/image_writer.h"

namespace orv::lang {

struct CompileOptions {
    // Record the source as source file 0 and a SENTENCE before every
    // statement, so traces and run-time errors show the program's lines.
    bool debug = false;
    // The source file name recorded in the image (default: the file name
    // given to compile).
    std::string recorded_name;
    // The folder that paths of embedded files start from (compile_file: the
    // source file's folder).
    std::string base_dir;
};

struct CompileResult {
    std::string assembly;   // the program as assembly text (docs/assembly.md)
    ImageModel image;
    std::string messages;   // formatted errors, empty when it compiled
};

// Compiles `source`, named `file` in messages. True when there were no errors.
bool compile(const std::string &source, const std::string &file, const CompileOptions &options,
             CompileResult &out);

// Reads and compiles a file; an unreadable file is an error in `messages`.
bool compile_file(const std::string &path, const CompileOptions &options, CompileResult &out);

} // namespace orv::lang
