// The registry fake-loads exactly the imported modules, in import order,
// registers their functions, matches them to the image's call codes and
// orders the handler hooks by descending priority.
#include <gtest/gtest.h>

#include <vector>

#include "core/datatypes.h"
#include "sysproc_test_support.h"

using namespace sysproc_test;

namespace {

// Runs the system function registry against made-up modules and checks the tables it builds. A
// test loads an image that names imports and call codes, calls sysproc_init, then looks functions
// up by code or inspects the hook lists. Initialisers and handler hooks append their names to this
// shared trace, which therefore shows the order they ran in. The image must be loaded before
// sysproc_init, because imports and codes come from it. The fixture clears the trace and
// reinstalls the fake tables for each test.
std::vector<std::string> trace;

// The tests compare the addresses of these two functions to tell the overloads apart; they are not
// called.
int ping_none(Instance *, int *) { return 10; }
int ping_int(Instance *, int *) { return 20; }
void alpha_init() { trace.push_back("alpha init"); }
void beta_init() { trace.push_back("beta init"); }
void alpha_fini() { trace.push_back("alpha fini"); }
void on_create(Instance *) {}
void on_destroy(Instance *) {}
void on_exec(Instance *) {}

// HOOK(9500) defines hook_9500, which appends "9500" to the trace, so the trace reads as the list
// of priorities in running order.
#define HOOK(n) \
    void hook_##n() { trace.push_back(#n); }
HOOK(9500) HOOK(9000) HOOK(5500) HOOK(5000) HOOK(4900) HOOK(4800) HOOK(4700) HOOK(3000) HOOK(100)
HOOK(first500) HOOK(second500)
#undef HOOK

const ExportedFunction alpha_functions[] = {
    {"PING", "", TYPE_INT, ping_none},
    {"PING", "I", TYPE_INT, ping_int},
    {nullptr, nullptr, 0, nullptr},
};

// The hook lists are deliberately unsorted and end at a null hook. Their lengths, 3, 4 and 4, are
// built into the counts the tests expect.
HandlerHook alpha_hooks[] = {{9000, hook_9000}, {100, hook_100}, {9500, hook_9500}, {0, nullptr}};
// first500 shares priority 500 with gamma's second500. Which of them runs first depends on import
// order, not on these names.
HandlerHook beta_hooks[] = {{4800, hook_4800}, {5500, hook_5500}, {4700, hook_4700},
                            {500, hook_first500}, {0, nullptr}};
HandlerHook gamma_hooks[] = {{5000, hook_5000}, {3000, hook_3000}, {4900, hook_4900},
                             {500, hook_second500}, {0, nullptr}};

// Row n here and row n of fake_runtime describe the same module, so both tables must keep the same
// order and end with an empty row. An import named "alpha" selects "alpha.fakelib".
const ModuleRecord fake_list[] = {
    {"alpha.fakelib", nullptr, nullptr, nullptr, nullptr, nullptr, alpha_functions},
    {"beta.fakelib", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"gamma.fakelib", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
// The modules differ in what they supply: only alpha has a finaliser and a create hook, only beta
// has destroy and exec hooks, and gamma has nothing but handler hooks. That lets a test tell whose
// entry reached a list.
const ModuleRuntime fake_runtime[] = {
    {nullptr, nullptr, alpha_init, alpha_fini, on_create, nullptr, nullptr, alpha_hooks},
    {nullptr, nullptr, beta_init, nullptr, nullptr, on_destroy, on_exec, beta_hooks},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, gamma_hooks},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

class SysprocRegistry : public testing::Test {
protected:
    void SetUp() override {
        fresh_core();
        // Has to follow fresh_core, which sets the module tables to null.
        sysproc_use_module_tables(fake_list, fake_runtime);
        trace.clear();
    }
    void TearDown() override { fresh_core(); }

    // An image importing `imports` that calls PING() as code 7 and PING(I) as code 3.
    orv::ImageModel model(std::vector<std::string> imports) {
        orv::ImageModel m;
        const uint32_t ping = m.ident("PING");
        m.imports = std::move(imports);
        // The codes are out of order and leave gaps, so a lookup that used the position in the
        // table instead of the code would fail.
        m.sysprocs.push_back({ping, TYPE_INT, "", 7});
        m.sysprocs.push_back({ping, TYPE_INT, "I", 3});
        return m;
    }
};

// These three are present after a reset alone, without an image or sysproc_init. Module functions
// therefore start at slot 3.
TEST_F(SysprocRegistry, BuiltinsOccupyTheFirstThreeSlots) {
    EXPECT_EQ(sysproc_used(), 3);
    const struct { const char *name, *sig; int type; SysFunc f; } expected[] = {
        {"#COPY#", "PV++I", TYPE_POINTER, orv_copy_struct},
        {"#MEMCOPY#", "PPI", TYPE_INT, orv_internal_memcopy},
        {"#COPYSTRA#", "PPI", TYPE_INT, orv_internal_copy_string_array},
    };
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(sysprocs[i].name, expected[i].name);
        EXPECT_STREQ(sysprocs[i].paramtypes, expected[i].sig);
        // The parameter count is the length of the signature string, so "PV++I" counts as 5, plus
        // signs included.
        EXPECT_EQ(sysprocs[i].params, (int)strlen(expected[i].sig));
        EXPECT_EQ(sysprocs[i].type, expected[i].type);
        EXPECT_EQ(sysprocs[i].func, expected[i].f);
    }
    // A null func marks the end of the used slots.
    EXPECT_EQ(sysprocs[3].func, nullptr);
}

TEST_F(SysprocRegistry, BuiltinsMatchTheImagesCallCodes) {
    orv::ImageModel m;
    m.sysprocs.push_back({m.ident("#COPYSTRA#"), TYPE_INT, "PPI", 2});
    m.sysprocs.push_back({m.ident("#COPY#"), TYPE_POINTER, "PV++I", 0});
    ASSERT_TRUE(load_image(m));
    sysproc_init();
    ASSERT_NE(sysproc_get(0), nullptr);
    EXPECT_EQ(sysproc_get(0)->func, orv_copy_struct);
    // Code 1 lies between two used codes but the image never mentions it, so the lookup has to
    // report a gap as null.
    EXPECT_EQ(sysproc_get(1), nullptr);
    EXPECT_EQ(sysproc_get(2)->func, orv_internal_copy_string_array);
}

TEST_F(SysprocRegistry, OverloadsMatchSeparateCodesAndUnknownCodesResolveToNull) {
    ASSERT_TRUE(load_image(model({"alpha"})));
    sysproc_init();
    ASSERT_NE(sysproc_get(7), nullptr);
    ASSERT_NE(sysproc_get(3), nullptr);
    EXPECT_EQ(sysproc_get(7)->func, ping_none);
    EXPECT_EQ(sysproc_get(3)->func, ping_int);
    EXPECT_EQ(sysproc_get(3)->code, 3);
    // Covers a negative code, gaps, the value just past the highest code 7, and values far beyond
    // it that must not be used as an index unchecked.
    for (int code : {-1, 0, 4, 8, 1 << 20, 1 << 30}) EXPECT_EQ(sysproc_get(code), nullptr) << code;
    EXPECT_STREQ(sysproc_name(3), "PING");
    EXPECT_EQ(sysproc_name(5), nullptr);
}

// Each reference differs from alpha's PING functions in one respect, so none may match. Slots 3
// and 4 hold those two functions, and their code stays at -1.
TEST_F(SysprocRegistry, MatchingNeedsReturnTypeSignatureAndName) {
    orv::ImageModel m;
    const uint32_t ping = m.ident("PING");
    m.imports = {"alpha"};
    m.sysprocs.push_back({ping, TYPE_FLOAT, "", 1});      // other return type
    m.sysprocs.push_back({ping, TYPE_INT, "S", 2});       // other signature
    m.sysprocs.push_back({m.ident("PONG"), TYPE_INT, "", 4});  // other name
    ASSERT_TRUE(load_image(m));
    sysproc_init();
    EXPECT_EQ(sysprocs[3].code, -1);
    EXPECT_EQ(sysprocs[4].code, -1);
    for (int code : {1, 2, 4}) EXPECT_EQ(sysproc_get(code), nullptr);
}

// No ident call is made, so the image has no identifiers and registered functions get id -1.
// 0xFFFFFFFF is the same 32 bits as -1 and matches by type and signature; id 0 does not.
TEST_F(SysprocRegistry, WithoutIdentifierTableReferencesMustCarryIdMinusOne) {
    orv::ImageModel m;
    m.imports = {"alpha"};
    m.sysprocs.push_back({0xFFFFFFFFu, TYPE_INT, "I", 5});
    m.sysprocs.push_back({0, TYPE_INT, "", 6});
    ASSERT_TRUE(load_image(m));
    sysproc_init();
    ASSERT_NE(sysproc_get(5), nullptr);
    EXPECT_EQ(sysproc_get(5)->func, ping_int);
    EXPECT_EQ(sysproc_get(6), nullptr);
}

// Gamma is imported before beta, so at priority 500 second500 has to run before first500. The
// comparison returns 0 for that pair, and qsort alone would not promise to keep their order.
TEST_F(SysprocRegistry, HandlerHooksRunInDescendingPriorityStableForTies) {
    ASSERT_TRUE(load_image(model({"gamma", "beta", "alpha"})));
    sysproc_init();
    // Drops the entries the initialisers made, leaving just the hooks.
    trace.clear();
    for (int i = 0; i < handler_hook_count; i++) handler_hook_list[i].hook();
    EXPECT_EQ(trace, (std::vector<std::string>{"9500", "9000", "5500", "5000", "4900", "4800",
                                               "4700", "3000", "second500", "first500", "100"}));
}

// Gamma has no initialiser and so leaves no entry between beta and alpha.
TEST_F(SysprocRegistry, HooksAndInitialisersFollowImportOrder) {
    ASSERT_TRUE(load_image(model({"beta", "gamma", "alpha"})));
    sysproc_init();
    EXPECT_EQ(trace, (std::vector<std::string>{"beta init", "alpha init"}));
    ASSERT_EQ(module_finalize_count, 1);
    EXPECT_EQ(module_finalize_list[0], alpha_fini);
    ASSERT_EQ(instance_create_hook_count, 1);
    EXPECT_EQ(instance_create_hook_list[0], on_create);
    ASSERT_EQ(instance_destroy_hook_count, 1);
    EXPECT_EQ(instance_destroy_hook_list[0], on_destroy);
    ASSERT_EQ(process_exec_hook_count, 1);
    EXPECT_EQ(process_exec_hook_list[0], on_exec);
    EXPECT_EQ(instance_pre_execute_hook_count, 0);
    EXPECT_EQ(instance_pos_execute_hook_count, 0);
    // 4 from beta, 4 from gamma and 3 from alpha.
    EXPECT_EQ(handler_hook_count, 11);
    EXPECT_GE(handler_hook_allocated, handler_hook_count);
    // Capacity is a multiple of five, so 11 hooks need room for at least 15.
    EXPECT_EQ(handler_hook_allocated % 5, 0);
}

// The first copy fills slots 3 and 4, the second 5 and 6. Both copies receive the codes, yet the
// lookup returns the later slots. The 3 hooks of alpha are listed twice as well.
TEST_F(SysprocRegistry, ModuleImportedTwiceRegistersTwiceAndTheLaterSetWins) {
    ASSERT_TRUE(load_image(model({"alpha", "alpha"})));
    sysproc_init();
    EXPECT_EQ(trace, (std::vector<std::string>{"alpha init", "alpha init"}));
    EXPECT_EQ(sysproc_used(), 3 + 4);
    EXPECT_EQ(sysprocs[3].code, 7);
    EXPECT_EQ(sysprocs[5].code, 7);
    EXPECT_EQ(sysproc_get(7), &sysprocs[5]);
    EXPECT_EQ(sysproc_get(3), &sysprocs[6]);
    EXPECT_EQ(handler_hook_count, 6);
}

TEST_F(SysprocRegistry, NothingImportedStillMatchesTheBuiltins) {
    orv::ImageModel m;
    m.sysprocs.push_back({m.ident("#MEMCOPY#"), TYPE_INT, "PPI", 0});
    ASSERT_TRUE(load_image(m));
    sysproc_init();
    // Code 0 leads to slot 1, showing that codes and slots are independent.
    EXPECT_EQ(sysproc_get(0), &sysprocs[1]);
    EXPECT_EQ(sysproc_used(), 3);
}

TEST_F(SysprocRegistry, UnknownModuleEndsTheProcessWithStatusOne) {
    ASSERT_TRUE(load_image(model({"alpha", "nosuch"})));
    // The death test runs sysproc_init in a child process, so its exit does not end the test run.
    // The text is a regular expression, hence the escaped dots.
    EXPECT_EXIT(sysproc_init(), testing::ExitedWithCode(1),
                "FATAL ERROR: Couldn't open library \"nosuch\\.fakelib\", quitting\\. \"\"");
}

// The last slot stays free for the null func that ends the table. With 3 built-ins present, 3071 -
// 3 = 3068 additions succeed; after that sysproc_add returns a negative value and sysproc_add_tab
// reports 0 added.
TEST_F(SysprocRegistry, TableIsFullAt3071Slots) {
    int added = 0;
    while (sysproc_add("FILLER", "I", TYPE_INT, ping_int) >= 0) added++;
    EXPECT_EQ(added, MAX_SYSPROCS - 1 - 3);
    EXPECT_EQ(sysproc_used(), MAX_SYSPROCS - 1);
    EXPECT_EQ(sysprocs[MAX_SYSPROCS - 1].func, nullptr);
    EXPECT_EQ(sysproc_add_tab(alpha_functions), 0);
    EXPECT_EQ(sysproc_used(), MAX_SYSPROCS - 1);
}

// The code stays -1 until an image is matched. Adding one function and then alpha's two gives 3 +
// 1 + 2 = 6 used slots.
TEST_F(SysprocRegistry, AddFillsSlotFromTheSignature) {
    const int slot = sysproc_add("PING", "V++I", TYPE_STRING, ping_int);
    ASSERT_EQ(slot, 3);
    EXPECT_EQ(sysprocs[3].code, -1);
    EXPECT_EQ(sysprocs[3].params, 4);
    EXPECT_EQ(sysprocs[3].id, -1);  // no image, so no identifier
    EXPECT_EQ(sysprocs[4].func, nullptr);
    EXPECT_EQ(sysproc_add_tab(alpha_functions), 2);
    EXPECT_EQ(sysproc_used(), 6);
}

// A positive result means the second hook has the higher priority and belongs first, which yields
// descending order.
TEST_F(SysprocRegistry, ComparePriorityIsSecondMinusFirst) {
    const HandlerHook a{9000, nullptr}, b{9500, nullptr};
    EXPECT_EQ(compare_priority(&a, &b), 500);
    EXPECT_EQ(compare_priority(&b, &a), -500);
    EXPECT_EQ(compare_priority(&a, &a), 0);
}

}  // namespace
