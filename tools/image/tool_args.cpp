/*
 * Walks the arguments once from left to right and fills in ToolArgs. The tool's own callback sees
 * an argument before the shared options do, so it can take over even --base or --help.
 */
#include "tools/image/tool_args.h"

#include <cstdio>

#include "tools/image/asm_syntax.h"

namespace orv {

int tool_read_args(int argc, char **argv, ToolArgs &args, const std::function<OptionResult(int &i)> &own) {
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (own) {
            const OptionResult r = own(i);
            if (r.kind == OptionResult::EXIT) return r.status;
            if (r.kind == OptionResult::TAKEN) continue;
        }
        if (a == "--base" && i + 1 < argc) {
            // The value is consumed here by advancing i. A --base in last place has no value,
            // fails the test above and ends as an unexpected argument.
            auto v = asm_parse_int(argv[++i]);
            if (!v) {
                fprintf(stderr, "%s: bad base offset %s\n", args.tool, argv[i]);
                return 2;
            }
            args.base = *v;
        } else if (a == "-h" || a == "--help") {
            fputs(args.usage, stdout);
            return 0;
        } else if (a[0] == '-' || !args.input.empty()) {
            fprintf(stderr, "%s: unexpected argument %s\n%s", args.tool, a.c_str(), args.usage);
            return 2;
        } else {
            args.input = a;
        }
    }
    if (args.input.empty()) {
        fputs(args.usage, stderr);
        return 2;
    }
    return -1;
}

}  // namespace orv
