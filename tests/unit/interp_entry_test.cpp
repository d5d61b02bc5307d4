// Run-time entry (arguments and OS_ID into the reserved globals) and the
// background loader.
#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core/bgload.h"
#include "core/fixed.h"
#include "core/orvex.h"
#include "core/run_options.h"
#include "tests/unit/interp_fixture.h"

namespace {

class InterpEntry : public VmTest {};

TEST_F(InterpEntry, ArgumentsAndOsIdFillTheReservedGlobals) {
    std::vector<std::string> storage;
    std::vector<char *> argv;
    for (int i = 0; i < 40; i++) storage.push_back("arg" + std::to_string(i));
    for (auto &s : storage) argv.push_back(s.data());
    global(33) = 77;   // beyond the 32 stored arguments: keeps its value
    setenv("OS_ID", "7", 1);
    orvex_entry((int)argv.size(), argv.data());
    unsetenv("OS_ID");
    EXPECT_EQ(global(GLO_ARGC), 40);
    EXPECT_STREQ(string_get(global(GLO_ARGV)), "arg0");
    EXPECT_STREQ(string_get(global(GLO_ARGV + 31)), "arg31");
    EXPECT_EQ(string_refcount(global(GLO_ARGV + 31)), 1);
    EXPECT_EQ(global(33), 77);
    EXPECT_EQ(global(GLO_OS_ID), 7);
    EXPECT_EQ(fixed_cos(60000), 5000);   // the cosine table is built
    orvex_entry(0, argv.data());
    EXPECT_EQ(global(GLO_OS_ID), OS_ID_DEFAULT);
}

TEST_F(InterpEntry, EntryWritesOnlyInsideTheImagesGlobalData) {
    dcb.data.global_size = 8;   // room for argc and argv[0] only
    global(GLO_OS_ID) = 123;
    global(2) = 55;
    char a0[] = "main.dcb", a1[] = "x", a2[] = "y";
    char *argv[] = {a0, a1, a2};
    orvex_entry(3, argv);
    EXPECT_EQ(global(GLO_ARGC), 3);
    EXPECT_STREQ(string_get(global(GLO_ARGV)), "main.dcb");
    EXPECT_EQ(global(2), 55);
    EXPECT_EQ(global(GLO_OS_ID), 123);
}

std::atomic<int> loader_gate{0};

int slow_loader(const char *name) {
    while (!loader_gate.load()) SDL_Delay(1);
    return (int)strlen(name) + 100;
}

int wait_for(const int *var) {
    for (int i = 0; i < 5000 && bgload_result_read(var) == -2; i++) SDL_Delay(1);
    return bgload_result_read(var);
}

TEST_F(InterpEntry, BackgroundLoadMarksTheVariableThenStoresTheResult) {
    int *var = (int *)vm_calloc(1, sizeof(int));
    int name = string_new("abcde");
    string_use(name);
    int params[2] = {name, (int)vm_addr(var)};
    loader_gate = 0;
    EXPECT_EQ(bgload(slow_loader, params), 0);
    EXPECT_EQ(bgload_result_read(var), -2);   // pending until the loader ends
    EXPECT_FALSE(string_is_used(name));      // the name was released at once
    loader_gate = 1;
    EXPECT_EQ(wait_for(var), 105);
    vm_free(var);
}

// Recorded and replayed runs: the result is there before bgload returns,
// so no frame can see the load still pending.
TEST_F(InterpEntry, SynchronousLoadsStoreTheResultBeforeReturning) {
    int *var = (int *)vm_calloc(1, sizeof(int));
    int name = string_new("abc");
    string_use(name);
    int params[2] = {name, (int)vm_addr(var)};
    loader_gate = 1;
    run_options.synchronous_loads = true;
    EXPECT_EQ(bgload(slow_loader, params), 0);
    run_options.synchronous_loads = false;
    EXPECT_EQ(bgload_result_read(var), 103);
    vm_free(var);
}

TEST_F(InterpEntry, BackgroundLoadRefusesAnInvalidResultAddress) {
    int name = string_new("file");
    string_use(name);
    int params[2] = {name, 0};
    EXPECT_EQ(bgload(slow_loader, params), 0);
    EXPECT_FALSE(string_is_used(name));
}

TEST_F(InterpEntry, RegistryLockIsRecursiveAndExcludesOtherThreads) {
    std::atomic<bool> inside{false};
    std::atomic<int> seen{-1};
    std::thread t;
    {
        RegistryLock a;
        RegistryLock b;   // the same thread may take it again
        inside = true;
        t = std::thread([&] {
            RegistryLock c;
            seen = inside.load() ? 1 : 0;
        });
        SDL_Delay(20);
        EXPECT_EQ(seen.load(), -1);   // still waiting for the lock
        inside = false;
    }
    t.join();
    EXPECT_EQ(seen.load(), 0);
}

} // namespace
