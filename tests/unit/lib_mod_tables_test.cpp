// The function tables of the basic modules: as many functions as each module
// provides, each with a native function, a signature of parameter letters
// and a result type among the codes natives may return.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "modules/mod_math/mod_math.h"
#include "modules/mod_mem/mod_mem.h"
#include "modules/mod_rand/mod_rand.h"
#include "modules/mod_string/mod_string.h"
#include "modules/mod_sys/mod_sys.h"
#include "modules/mod_time/mod_time.h"

namespace {

TEST(LibBasicModuleTables, EveryEntryIsCompleteAndUnique) {
    struct Module {
        const char *name;
        const ExportedFunction *table;
        int functions;
    } modules[] = {
        {"mod_string", mod_string_exported_functions, 22}, {"mod_math", mod_math_exported_functions, 21},
        {"mod_rand", mod_rand_exported_functions, 2},      {"mod_time", mod_time_exported_functions, 3},
        {"mod_mem", mod_mem_exported_functions, 24},       {"mod_sys", mod_sys_exported_functions, 2},
    };
    const std::set<int> result_types = {0, 1, 6, 9, 16, 19};
    for (const Module &m : modules) {
        std::set<std::string> overloads;
        int n = 0;
        for (const ExportedFunction *f = m.table; f->name; f++, n++) {
            EXPECT_TRUE(f->func) << m.name << " " << f->name;
            EXPECT_EQ(strspn(f->paramtypes, "IBWFSP"), strlen(f->paramtypes)) << f->name;
            EXPECT_TRUE(result_types.count(f->type)) << f->name;
            EXPECT_TRUE(overloads.insert(std::string(f->name) + "/" + f->paramtypes).second)
                << "duplicate " << f->name << " " << f->paramtypes;
        }
        EXPECT_EQ(n, m.functions) << m.name;
    }
}

}  // namespace
