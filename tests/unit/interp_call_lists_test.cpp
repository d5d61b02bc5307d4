// Instances created by CALL are in every lookup structure whenever anything
// outside the interpreter can look: hooks, and whoever inspects the
// lists after the slice. Each case runs with called processes run inline and
// through nested instance_go, which must give the same lists.
#include <string>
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

// Hooks of a module come in pairs: a called instance that ends before it is
// ever filed gets neither; one that yields gets its create hook as it is
// filed (seeing the chain filed, oldest first) and its destroy hook at its end.
TEST_F(InterpCallLists, HooksRunOnlyForCalledInstancesThatGetFiled) {
    static std::vector<std::string> log;
    static std::vector<int> filed_when_created;
    InstanceHookFunc create = [](Instance *r) {
        log.push_back("create " + std::to_string(r->live_id));
        filed_when_created.push_back(instance_exists(r));
    };
    InstanceHookFunc destroy = [](Instance *r) { log.push_back("destroy " + std::to_string(r->live_id)); };
    // MAIN calls F twice; F calls G; G returns at once the first time and
    // yields the second time (its argument).
    int g = add_proc({MN_GET_PRIVATE, 0, MN_JFALSE, 7, MN_PUSH, 100, MN_FRAME, MN_PUSH, 7, MN_RETURN}, 64, 1,
                     PROC_FLAG_WAIT_RETURN);
    int f = add_proc({MN_GET_PRIVATE, 0, MN_CALL, (uint32_t)g, MN_RETURN}, 64, 1, PROC_FLAG_WAIT_RETURN);
    int main = add_proc({MN_PUSH, 0, MN_CALL, (uint32_t)f, MN_POP, MN_PUSH, 1, MN_CALL, (uint32_t)f, MN_POP,
                         MN_PUSH, 100, MN_FRAME, MN_PUSH, 0, MN_RETURN});
    InstanceHookFunc *old_c = instance_create_hook_list, *old_d = instance_destroy_hook_list;
    int old_cn = instance_create_hook_count, old_dn = instance_destroy_hook_count;
    instance_create_hook_list = &create;
    instance_destroy_hook_list = &destroy;
    instance_create_hook_count = instance_destroy_hook_count = 1;
    for (int inline_calls : {1, 0}) {
        SCOPED_TRACE(inline_calls ? "inline calls" : "nested calls");
        instance_reset_all();
        log.clear();
        filed_when_created.clear();
        interp_inline_calls = inline_calls;
        run(main);
        instance_destroy_all(nullptr);
        if (inline_calls) {
            // 65537 and 65538 (the first F and G) were never filed.
            EXPECT_EQ(log, (std::vector<std::string>{"create 65536", "create 65539", "create 65540",
                                                     "destroy 65540", "destroy 65539", "destroy 65536"}));
        } else {
            EXPECT_EQ(log.size(), 10u);
        }
        for (int filed : filed_when_created) EXPECT_EQ(filed, 1);
        EXPECT_EQ(instance_count(), 0);
    }
    instance_create_hook_list = old_c;
    instance_destroy_hook_list = old_d;
    instance_create_hook_count = old_cn;
    instance_destroy_hook_count = old_dn;
}

// Pending instances are filed oldest first, each followed by its create
// hooks: one destroyed by an older one's hook is left out of the lists and
// the counts.
TEST_F(InterpCallLists, ACreateHookMayDestroyAYoungerInstanceOfItsBatch) {
    InstanceHookFunc create = [](Instance *r) {
        if (r->live_id == 65537) instance_destroy(instance_get(65538));
    };
    // MAIN calls F, F calls G, G yields: F and G are filed together.
    int g = add_proc({MN_PUSH, 100, MN_FRAME, MN_PUSH, 0, MN_RETURN});
    int f = add_proc({MN_CALL, (uint32_t)g, MN_RETURN});
    int main = add_proc({MN_CALL, (uint32_t)f, MN_POP, MN_PUSH, 100, MN_FRAME, MN_PUSH, 0, MN_RETURN});
    InstanceHookFunc *old_c = instance_create_hook_list;
    int old_cn = instance_create_hook_count;
    instance_create_hook_list = &create;
    instance_create_hook_count = 1;
    run(main);
    instance_create_hook_list = old_c;
    instance_create_hook_count = old_cn;
    EXPECT_EQ(instance_get(65538), nullptr);
    EXPECT_EQ(type_ids(g), (std::vector<int>{}));
    EXPECT_EQ(all_ids(), (std::vector<int>{65536}));
    EXPECT_EQ(bucket0_ids(), (std::vector<int>{65536}));
    EXPECT_EQ(instance_count(), 1);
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
