// The command line the image tools share: one input file, `--base N` (filler
// bytes before the image), `-h`/`--help`; each tool's own options go to its
// callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orv {

struct ToolArgs {
    const char *tool;    // name in messages ("orvasm")
    const char *usage;   // usage text, printed for -h and after a bad argument
    std::string input;
    uint32_t base = 0;
};

// What a tool's option callback answers for argv[i] (it may advance i past
// the option's value): the option is not the tool's, it was taken, or the
// tool is done and exits with `status`.
struct OptionResult {
    enum Kind { NOT_MINE, TAKEN, EXIT } kind;
    int status = 0;
};

// Reads argv into `args`; answers -1 to go on, or the exit status (0 after
// -h, 2 for a bad or missing argument, as the callback decides for its own).
int tool_read_args(int argc, char **argv, ToolArgs &args,
                   const std::function<OptionResult(int &i)> &own = nullptr);

}  // namespace orv
