// mod_timers: counting in hundredths, timers written by the program, and the
// hook reading the bound `timer` global.
#include <gtest/gtest.h>

#include <cstring>

#include "core/vm_mem.h"
#include "modules/mod_timers/mod_timers.h"

namespace {

// Drives modtimers_update with made-up millisecond clock values and checks the hundredths it
// leaves in a plain local array, then runs the hook against a global in program memory. An element
// changed between two updates becomes the new starting value for that timer, so the order of
// writes and updates is what the tests exercise. The fixup table entry and the timers' internal
// state outlive a test, which is why both are put back to the unbound, reset condition afterwards.
class LibTimers : public ::testing::Test {
protected:
    int32_t timer[MODTIMERS_COUNT] = {};
    void SetUp() override { modtimers_reset(); }
    void TearDown() override {
        DlVarFixup &f = mod_timers_globals_fixup[0];
        f.data = 0;
        f.size = -1;
        f.elements = -1;
        modtimers_reset();
    }
};

TEST_F(LibTimers, CountFromZeroInHundredths) {
    modtimers_update(timer, MODTIMERS_COUNT, 5000);
    for (int v : timer) EXPECT_EQ(v, 0);
    // 999 ms have passed since the first update; partial hundredths are dropped, so 99 and not
    // 100.
    modtimers_update(timer, MODTIMERS_COUNT, 5999);
    for (int v : timer) EXPECT_EQ(v, 99);
    modtimers_update(timer, MODTIMERS_COUNT, 6000);
    EXPECT_EQ(timer[9], 100);
}

TEST_F(LibTimers, ProgramWrittenValuesCountOn) {
    modtimers_update(timer, MODTIMERS_COUNT, 1000);
    timer[3] = 500;
    timer[4] = -1;
    // This update notices the two written values and restarts them from there. At 2500, 1000 ms
    // later, timer 3 is 500 + 100 = 600, while the untouched timer 0 counts from 1000 and reads
    // 150.
    modtimers_update(timer, MODTIMERS_COUNT, 1500);
    EXPECT_EQ(timer[3], 500);
    EXPECT_EQ(timer[4], -1);
    EXPECT_EQ(timer[0], 50);
    modtimers_update(timer, MODTIMERS_COUNT, 2500);
    EXPECT_EQ(timer[3], 600);
    EXPECT_EQ(timer[0], 150);
    // Values near the int range do not overflow the zero point.
    timer[5] = 2147483000;
    // The clock does not move here, so this call only picks up the written value; the next one
    // adds 100.
    modtimers_update(timer, MODTIMERS_COUNT, 2500);
    modtimers_update(timer, MODTIMERS_COUNT, 3500);
    EXPECT_EQ(timer[5], 2147483100);
}

// Written -1 before the very first update still counts from -1.
TEST_F(LibTimers, FirstUpdateTakesTheCurrentValue) {
    timer[0] = -1;
    timer[1] = 300;
    modtimers_update(timer, MODTIMERS_COUNT, 100);
    EXPECT_EQ(timer[0], -1);
    EXPECT_EQ(timer[1], 300);
}

TEST_F(LibTimers, HookUpdatesOnlyABoundValidGlobal) {
    auto *global = (int32_t *)vm_calloc(MODTIMERS_COUNT, 4);
    ASSERT_TRUE(global);
    global[2] = 700;
    DlVarFixup &f = mod_timers_globals_fixup[0];
    EXPECT_STREQ(f.var, "timer");

    modtimers_advance_timers();  // unbound: nothing happens
    EXPECT_EQ(global[2], 700);

    f.data = (int)vm_addr(global);
    f.size = 4;
    f.elements = MODTIMERS_COUNT;
    global[2] = 700;
    modtimers_advance_timers();
    EXPECT_EQ(global[2], 700);
    EXPECT_EQ(global[0], 0);

    f.data = (int)(vm_top - 8);  // would run past committed memory
    modtimers_advance_timers();

    EXPECT_EQ(mod_timers_handler_hooks[0].prio, 100);
    EXPECT_EQ(mod_timers_handler_hooks[0].hook, modtimers_advance_timers);
    EXPECT_EQ(mod_timers_handler_hooks[1].hook, nullptr);
    vm_free(global);
}

}  // namespace
