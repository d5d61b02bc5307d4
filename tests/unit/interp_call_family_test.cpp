// The family words around a called function: whatever MAIN's and its
// child's words held when the call began, and whether the function stored
// anything, calls made inline (pending instances unmade in the run loop)
// leave every word as calls made through instance_new and instance_destroy
// do.
#include <string>
#include <vector>

#include "tests/unit/interp_fixture.h"

namespace {

constexpr uint32_t word(int w) { return 4 * (uint32_t)w; }

// Global words: 0 the function's result, 1 the worker's id, 2.. the family
// words read after the call.
constexpr int RESULT = 0, WORKER_ID = 1, WORDS = 2;
constexpr int FAMILY[] = {LOC_SON, LOC_SMALLBRO, LOC_BIGBRO};

class InterpCallFamily : public VmTest {
protected:
    void TearDown() override {
        interp_inline_calls = 1;
        VmTest::TearDown();
    }
};

TEST_F(InterpCallFamily, InlineCallsLeaveTheFamilyWordsAsNestedCallsDo) {
    // What a function sees of its family, folded into one value.
    const std::vector<uint32_t> sees = {MN_GET_LOCAL, word(LOC_FATHER), MN_PUSH, 31, MN_MUL,
                                        MN_GET_LOCAL, word(LOC_BIGBRO), MN_ADD,  MN_PUSH, 31,
                                        MN_MUL,       MN_GET_LOCAL, word(LOC_SON), MN_ADD, MN_RETURN};
    auto then_sees = [&](std::vector<uint32_t> code) {
        code.insert(code.end(), sees.begin(), sees.end());
        return code;
    };
    int g = add_proc(sees, 8, 0, PROC_FLAG_WAIT_RETURN);
    int worker = add_proc({MN_PUSH, 100, MN_FRAME, MN_PUSH, 0, MN_RETURN});
    struct Function {
        const char *name;
        std::vector<uint32_t> code;
    };
    const Function functions[] = {
        {"stores nothing", sees},
        {"calls a function that stores nothing", then_sees({MN_CALL, (uint32_t)g, MN_POP})},
        {"clears its own older-sibling word", then_sees({MN_LOCAL, word(LOC_BIGBRO), MN_PUSH, 0, MN_LETNP})},
        {"clears MAIN's son word", then_sees({MN_PUSH, 65536, MN_REMOTE, word(LOC_SON), MN_PUSH, 0, MN_LETNP})},
    };
    struct Setup {
        const char *name;
        bool worker;
        std::vector<uint32_t> code;   // run by MAIN before the call
    };
    const Setup setups[] = {
        {"no child", false, {}},
        {"a child", true, {}},
        {"a son word naming no instance", false, {MN_LOCAL, word(LOC_SON), MN_PUSH, 12345, MN_LETNP}},
        {"a son word naming MAIN", false, {MN_LOCAL, word(LOC_SON), MN_GET_LOCAL, word(LOC_ID), MN_LETNP}},
        {"a son word naming the child's slot by another value",
         true,
         {MN_LOCAL, word(LOC_SON), MN_GET_GLOBAL, word(WORKER_ID), MN_PUSH, 65536, MN_ADD, MN_LETNP}},
        {"a child whose id word changed",
         true,
         {MN_GET_GLOBAL, word(WORKER_ID), MN_REMOTE, word(LOC_ID), MN_PUSH, 5, MN_LETNP}},
        {"MAIN's id word changed", false, {MN_LOCAL, word(LOC_ID), MN_PUSH, 77, MN_LETNP}},
    };
    for (const Function &fn : functions) {
        int f = add_proc(fn.code, 8, 0, PROC_FLAG_WAIT_RETURN);
        for (const Setup &s : setups) {
            SCOPED_TRACE(std::string("function that ") + fn.name + ", MAIN with " + s.name);
            std::vector<uint32_t> m;
            if (s.worker)
                m.insert(m.end(), {MN_PROCESS, (uint32_t)worker, MN_GLOBAL, word(WORKER_ID), MN_GET_LOCAL,
                                   word(LOC_SON), MN_LETNP});
            m.insert(m.end(), s.code.begin(), s.code.end());
            m.insert(m.end(), {MN_GLOBAL, word(RESULT), MN_CALL, (uint32_t)f, MN_LETNP});
            int at = WORDS;
            for (int w : FAMILY) m.insert(m.end(), {MN_GLOBAL, word(at++), MN_GET_LOCAL, word(w), MN_LETNP});
            if (s.worker)
                for (int w : FAMILY)
                    m.insert(m.end(), {MN_GLOBAL, word(at++), MN_GET_GLOBAL, word(WORKER_ID), MN_GET_REMOTE,
                                       word(w), MN_LETNP});
            m.insert(m.end(), {MN_PUSH, 0, MN_RETURN});
            int main = add_proc(m);
            std::vector<int32_t> seen[2];
            for (int inline_calls : {1, 0}) {
                instance_reset_all();
                for (int i = 0; i < WORDS + 6; i++) global(i) = -1;
                interp_inline_calls = inline_calls;
                run(main);
                for (int i = 0; i < WORDS + 6; i++) seen[inline_calls].push_back(global(i));
            }
            EXPECT_EQ(seen[1], seen[0]);
        }
    }
}

// The case the words of most calls describe: the child is MAIN's son again
// after the call and has no younger sibling.
TEST_F(InterpCallFamily, AFunctionCalledBesideAChildLeavesItTheYoungest) {
    int f = add_proc({MN_GET_LOCAL, word(LOC_BIGBRO), MN_RETURN}, 8, 0, PROC_FLAG_WAIT_RETURN);
    int worker = add_proc({MN_PUSH, 100, MN_FRAME, MN_PUSH, 0, MN_RETURN});
    int main = add_proc({MN_PROCESS, (uint32_t)worker, MN_GLOBAL, word(RESULT), MN_CALL, (uint32_t)f, MN_LETNP,
                         MN_GLOBAL, word(WORDS), MN_GET_LOCAL, word(LOC_SON), MN_LETNP, MN_GLOBAL, word(WORDS + 1),
                         MN_PUSH, 65537, MN_GET_REMOTE, word(LOC_SMALLBRO), MN_LETNP, MN_PUSH, 0, MN_RETURN});
    run(main);
    EXPECT_EQ(global(RESULT), 65537);      // the function's older sibling
    EXPECT_EQ(global(WORDS), 65537);       // MAIN's son
    EXPECT_EQ(global(WORDS + 1), 0);       // the child's younger sibling
}

} // namespace
