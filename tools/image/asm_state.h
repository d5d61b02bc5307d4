// The assembler's working state, shared by its two halves: assembler.cpp
// (directives, data blocks, processes, the image's tables) and asm_code.cpp
// (instruction lines and their operands). Internal to orvimage.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/image/asm_lexer.h"
#include "tools/image/assembler.h"
#include "tools/image/decl_parser.h"

namespace orv {

using Tokens = std::vector<Token>;

// A use of a label, patched when the process ends.
struct LabelUse {
    size_t word;        // code index of the operand word
    std::string label;
    int line;
};

// A use of a process by name, patched when the whole text is read.
struct ProcUse {
    size_t process;
    size_t word;
    std::string name;
    int line;
};

struct ProcState {
    size_t index = 0;                       // into image.processes
    int line = 0;                           // of the .process line
    std::map<std::string, uint32_t> labels; // word offsets
    std::vector<LabelUse> uses;
    std::string exit_label, error_label;
    int exit_line = 0, error_line = 0;
};

class Assembler {
public:
    Assembler(const std::string &text, const std::string &file, const AsmOptions &options,
              ImageModel &out, std::vector<std::string> &errors);
    bool run();

    // --- shared by both halves ---
    void error(int line, const std::string &message);
    ImageModel &image() { return image_; }
    ProcState *proc() { return proc_ ? &proc_state_ : nullptr; }
    ImageProcess &process() { return image_.processes[proc_state_.index]; }

    // asm_code.cpp
    void code_line(const Tokens &t, int line);

private:
    // assembler.cpp
    void top_line(const Tokens &t, int line);
    void directive(const Tokens &t, int line);
    bool collect_block(int line, std::string &text, int &first_line);
    void data_block(ImageData &block, int line, const char *what);
    void start_layout(int line);
    void import(const Tokens &t, int line);
    void layout_module(const std::string &name, int line);
    void ident(const Tokens &t, int line);
    void sysproc(const Tokens &t, int line);
    void file(const Tokens &t, int line);
    void varspace(int line);
    void begin_process(const Tokens &t, int line, bool function);
    bool parameters(const std::string &list, int line);
    void end_process(int line);
    void finish();

    // asm_code.cpp
    void emit(uint32_t word);
    void instruction(const Tokens &t, size_t first, int line);
    bool operand(uint32_t word, const Tokens &t, size_t first, int line);
    bool offset_operand(uint32_t base, const Tokens &t, size_t first, int line, uint32_t &value);
    bool value_operand(uint32_t word, const Tokens &t, size_t first, int line, uint32_t &value);
    bool syscall_operand(const Tokens &t, size_t first, int line, uint32_t &value);
    void typedesc(const Tokens &t, size_t first, int line);
    uint32_t place_typedesc(const TypeDesc &type);
    void push_typedesc(uint32_t at);

public:
    // Shared helpers.
    bool name_ref(const Tokens &t, size_t &at, int line, uint32_t &code, bool create);
    bool number(const Tokens &t, size_t &at, int line, uint32_t &value);
    bool end_of_line(const Tokens &t, size_t at, int line);
    int find_process(const std::string &name) const;

private:
    std::string file_;
    AsmOptions options_;
    ImageModel &image_;
    std::vector<std::string> &errors_;
    std::vector<std::string> lines_;
    size_t next_line_ = 0;

    bool explicit_ = false;     // no automatic layout
    bool started_ = false;      // reserved layout emitted / first statement seen
    bool program_data_ = false; // a program declaration or process was seen
    DeclContext decl_;
    std::vector<std::string> modules_;  // imported, with dependencies
    std::vector<ProcUse> proc_uses_;
    bool proc_ = false;
    ProcState proc_state_;
    std::map<std::string, uint32_t> typedescs_; // 44 descriptor bytes -> global offset
};

} // namespace orv
