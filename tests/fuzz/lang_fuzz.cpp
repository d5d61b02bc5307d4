// Fuzz target: the language's compiler (lexer, parser, checker, code
// generator and the assembler behind it) over arbitrary source text. Any
// input must give an image or error messages, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/lang/lang_compile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    orv::lang::CompileOptions options;
    options.base_dir = "/nonexistent"; // embedded files never reach real ones
    orv::lang::CompileResult result;
    orv::lang::compile(std::string((const char *)data, size), "fuzz.orv", options, result);
    return 0;
}
