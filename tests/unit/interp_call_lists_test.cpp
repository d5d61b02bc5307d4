// Instances created by CALL are in every lookup structure whenever anything
// outside the interpreter can look: destroy hooks, and whoever inspects the
// lists after the slice. Each case runs with called processes run inline and
// through nested instance_go, which must give the same lists.
#include <vector>

#include "tests/unit/interp_fixture.h"

namespace {

// The ids along the all-list, one type chain or one priority bucket.
std::vector<int> all_ids() {
    std::vector<int> ids;
    for (Instance *r = instance_first(); r; r = r->next) ids.push_back(r->live_id);
    return ids;
}

std::vector<int> type_ids(int type) {
    std::vector<int> ids;
    Instance *cursor = nullptr;
    while (Instance *r = instance_get_by_type(type, &cursor)) ids.push_back(r->live_id);
    return ids;
}

std::vector<int> bucket0_ids() {
    std::vector<int> ids;
    for (Instance *r = hashed_by_priority ? hashed_by_priority[32768] : nullptr; r; r = r->next_by_priority)
        ids.push_back(r->live_id);
    return ids;
}

class InterpCallLists : public VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        add_proc({MN_END});   // type 0 cannot be iterated by type
    }
    void TearDown() override {
        interp_inline_calls = 1;
        VmTest::TearDown();
    }
    // Runs `main` once per way of calling, from a clean state each time.
    template <class F> void both_ways(int main, F check) {
        for (int inline_calls : {1, 0}) {
            SCOPED_TRACE(inline_calls ? "inline calls" : "nested calls");
            instance_reset_all();
            interp_inline_calls = inline_calls;
            run(main);
            check();
        }
    }
};

TEST_F(InterpCallLists, DestroyHooksSeeTheWholeCallChainFiled) {
    static std::vector<std::vector<int>> seen;
    static std::vector<int> exists;
    InstanceHookFunc hook = [](Instance *r) {
        seen.push_back(all_ids());
        exists.push_back(instance_exists(r));
    };
    int g = add_proc({MN_PUSH, 7, MN_RETURN});
    int f = add_proc({MN_CALL, (uint32_t)g, MN_RETURN});
    int main = add_proc({MN_CALL, (uint32_t)f, MN_POP, MN_PUSH, 0, MN_RETURN});
    InstanceHookFunc *old_list = instance_destroy_hook_list;
    int old_count = instance_destroy_hook_count;
    instance_destroy_hook_list = &hook;
    instance_destroy_hook_count = 1;
    both_ways(main, [&] {
        EXPECT_EQ(seen, (std::vector<std::vector<int>>{{65538, 65537, 65536}, {65537, 65536}, {65536}}));
        EXPECT_EQ(exists, (std::vector<int>{1, 1, 1}));
        EXPECT_EQ(instance_count(), 0);
        seen.clear();
        exists.clear();
    });
    instance_destroy_hook_list = old_list;
    instance_destroy_hook_count = old_count;
}

TEST_F(InterpCallLists, AYieldingCalleeStaysFiledAfterItsCallerReturned) {
    // MAIN calls F, F calls G; G yields, F returns, MAIN yields.
    int g = add_proc({MN_PUSH, 100, MN_FRAME, MN_PUSH, 0, MN_RETURN});
    int f = add_proc({MN_CALL, (uint32_t)g, MN_RETURN});
    int main = add_proc({MN_CALL, (uint32_t)f, MN_POP, MN_PUSH, 100, MN_FRAME, MN_PUSH, 0, MN_RETURN});
    both_ways(main, [&] {
        EXPECT_EQ(all_ids(), (std::vector<int>{65538, 65536}));
        EXPECT_EQ(bucket0_ids(), (std::vector<int>{65538, 65536}));
        EXPECT_EQ(type_ids(g), (std::vector<int>{65538}));
        EXPECT_EQ(type_ids(f), (std::vector<int>{}));
        EXPECT_EQ(type_ids(main), (std::vector<int>{65536}));
        EXPECT_EQ(instance_exists(instance_get(65538)), 1);
        EXPECT_EQ(instance_count(), 2);
        // The next pass runs the newest first.
        instance_cursor_restart();
        Instance *first = instance_next_by_priority();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->live_id, 65538);
    });
}

} // namespace
