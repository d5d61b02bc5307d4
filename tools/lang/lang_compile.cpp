// The compiler's passes in order: lexer, parser, checker and code generator,
// then the assembler (see lang_compile.h).
#include "tools/lang/lang_compile.h"

#include <fstream>
#include <sstream>

#include "tools/image/assembler.h"
#include "tools/lang/lang_codegen.h"
#include "tools/lang/lang_parser.h"

namespace orv::lang {

bool compile(const std::string &source, const std::string &file, const CompileOptions &options,
             CompileResult &out) {
    // Cleared first, so nothing from an earlier compilation stays in `out` when a pass fails.
    out = CompileResult{};
    Diagnostics diags;
    std::vector<Token> tokens = lex(source);
    std::vector<NodeP> program = parse(tokens, diags);
    std::vector<Line> lines;
    // The generator gets only a tree that parsed without errors.
    if (!diags.any()) {
        std::string name = options.recorded_name.empty() ? file : options.recorded_name;
        CodeGen gen(program, diags, name, options.debug, options.base_dir);
        if (gen.run(lines)) {
            for (const Line &l : lines) out.assembly += l.text + "\n";
            // These errors point into the generated text, so they are filed at 1:1; Diagnostics
            // keeps one error per place, and the first one is shown.
            std::vector<std::string> errors;
            AsmOptions asm_options;
            asm_options.base_dir = options.base_dir;
            if (!assemble(out.assembly, name, asm_options, out.image, errors))
                for (const std::string &e : errors) diags.error(Pos{1, 1}, "internal error: " + e);
        }
    }
    // Messages use `file`, while the assembler and the generator were given the recorded name.
    out.messages = diags.format(file, source);
    return !diags.any();
}

bool compile_file(const std::string &path, const CompileOptions &options, CompileResult &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out = CompileResult{};
        out.messages = path + ": cannot read this file\n";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // The caller's options stay untouched. A base folder already set wins; otherwise "src/a.x"
    // gives "src" and a path without a slash gives ".".
    CompileOptions with_dir = options;
    if (with_dir.base_dir.empty()) {
        size_t slash = path.rfind('/');
        with_dir.base_dir = slash == std::string::npos ? "." : path.substr(0, slash);
    }
    return compile(ss.str(), path, with_dir, out);
}

} // namespace orv::lang
