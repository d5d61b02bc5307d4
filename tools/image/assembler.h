// The assembler: assembly text (docs/assembly.md) to an image model.
//
// Errors are reported as "file:line: message"; when there is any error the
// model must not be written. The assembler reads the module declaration
// tables (symbol_list) to lay out imported modules' variables and to find the
// return types of system functions.
#pragma once

#include <string>
#include <vector>

#include "tools/image/image_writer.h"

namespace orv {

struct AsmOptions {
    // Record `file_name` as source file 0 and put a SENTENCE (file 0, line)
    // before the code of every instruction line.
    bool debug = false;
    // Folder that relative paths of `.file ... from "path"` start from.
    std::string base_dir;
    // The source file's name as recorded in the debug information (the run
    // time opens it from the game's folder); empty: the name as given.
    std::string source_name;
    // A text in the automatic layout without a process named MAIN is an
    // error (the program would have nowhere to start).
    bool require_main = false;
};

// Assembles `text` (named `file_name` in messages and debug information).
// True when there were no errors.
bool assemble(const std::string &text, const std::string &file_name, const AsmOptions &options,
              ImageModel &out, std::vector<std::string> &errors);

// Reads the file and assembles it (base_dir defaults to the file's folder).
bool assemble_file(const std::string &path, AsmOptions options, ImageModel &out,
                   std::vector<std::string> &errors);

} // namespace orv
