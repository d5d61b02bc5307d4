// mod_proc: signals on single instances, types, trees and everything; ignore
// bits; GET_ID scans; status queries; LET_ME_ALONE; EXIT.
#include <vector>

#include "modules/mod_proc/mod_proc.h"
#include "tests/unit/interp_fixture.h"

namespace {

// Byte offsets of the seven bound locals in the fixture's 64-byte local data.
constexpr int OFF_ID_SCAN = 44, OFF_TYPE_SCAN = 48, OFF_CONTEXT = 52, OFF_SIGNAL_ACTION = 56;
constexpr int BOUND_OFFSETS[] = {0, 4, 12, OFF_ID_SCAN, OFF_TYPE_SCAN, OFF_CONTEXT, OFF_SIGNAL_ACTION};

constexpr int S_KILL = 0, S_WAKEUP = 1, S_SLEEP = 2, S_FREEZE = 3;
constexpr int S_KILL_FORCE = 50, S_KILL_TREE = 100, S_FREEZE_TREE = 103;
constexpr int S_DFL = 0, S_IGN = 1;
constexpr int WAITING = STATUS_WAITING_MASK;

class LibProc : public VmTest {
protected:
    int type_a = 0, type_b = 0;

    void SetUp() override {
        VmTest::SetUp();
        add_proc({MN_END});  // type 0 cannot be addressed as a type
        type_a = add_proc({MN_END});
        type_b = add_proc({MN_END});
        bind(true);
        must_exit = 0;
        exit_value = 0;
    }
    void TearDown() override {
        bind(false);
        must_exit = 0;
        exit_value = 0;
        VmTest::TearDown();
    }
    static void bind(bool bound) {
        for (int i = 0; i < 7; i++) {
            DlVarFixup &f = mod_proc_locals_fixup[i];
            f.data = bound ? BOUND_OFFSETS[i] : 0;
            f.size = bound ? 4 : -1;
            f.elements = bound ? 1 : -1;
        }
    }

    Instance *make(int type, Instance *father = nullptr) { return instance_new(proc(type), father); }
    static int id(Instance *r) { return LOCWORD(r, LOC_ID); }
    static int32_t &status(Instance *r) { return LOCWORD(r, LOC_STATUS); }
    static VarInt ignored(Instance *r) { return instance_local<int32_t>(r, OFF_SIGNAL_ACTION); }

    static int call(SysFunc f, Instance *caller, std::vector<int> params) { return f(caller, params.data()); }
    static int signal(Instance *caller, int target, int sig) { return call(modproc_signal, caller, {target, sig}); }
    static int get_id(Instance *caller, int type) { return call(modproc_get_id, caller, {type}); }
    // Every id GET_ID answers until its first 0.
    static std::vector<int> scan(Instance *caller, int type) {
        std::vector<int> ids;
        for (int i = 0; i < 100; i++) {
            const int found = get_id(caller, type);
            if (!found) break;
            ids.push_back(found);
        }
        return ids;
    }
};

// One instance, one signal: (initial status, ignore bits, signal) -> status.
TEST_F(LibProc, SignalTableOnOneInstance) {
    struct Case {
        int initial, ignore, sig, expected;
    };
    const Case cases[] = {
        {2, 0, S_KILL, 1},
        {2, 0x1, S_KILL, 2},              // ignored
        {2, 0x1, S_KILL_FORCE, 1},        // forced signals cannot be ignored
        {WAITING | 2, 0, S_KILL, 1},      // S_KILL clears the waiting bit
        {WAITING | 2, 0, S_KILL_TREE, WAITING | 1},  // the tree form keeps it
        {WAITING | 3, 0, S_WAKEUP, WAITING | 2},
        {2, 0, S_SLEEP, 3},
        {2, 0x4, S_SLEEP, 2},
        {2, 0x4, 52, 3},
        {3, 0, S_FREEZE, 4},
        {4, 0x8, S_FREEZE, 4},
        {4, 0x2, S_WAKEUP, 4},
        {4, 0x2, 151, 2},
        {2, 0x800, S_FREEZE_TREE, 2},
        {2, 0x8, S_FREEZE_TREE, 4},       // the plain bit does not cover the tree form
        {2, 0, 153, 4},
        {2, 0, 7, 2},                     // unknown signals change nothing
        {2, 0, 104, 2},
        {2, 0, -1, 2},
        {1, 0, S_WAKEUP, 1},              // only alive instances change
        {0, 0, S_KILL_FORCE, 0},
        {WAITING | 1, 0, S_SLEEP, WAITING | 1},
    };
    for (const Case &c : cases) {
        Instance *r = make(type_a);
        status(r) = c.initial;
        ignored(r) = c.ignore;
        EXPECT_EQ(signal(nullptr, id(r), c.sig), 1);
        EXPECT_EQ(status(r), c.expected) << "initial " << c.initial << " ignore " << c.ignore << " signal " << c.sig;
        instance_destroy(r);
    }
}

TEST_F(LibProc, TypeSignalReachesEveryInstanceOfTheTypeButNotTheirChildren) {
    Instance *a1 = make(type_a), *a2 = make(type_a), *b = make(type_b);
    Instance *child = make(type_b, a1);
    ignored(a2) = 0x1;
    EXPECT_EQ(signal(b, type_a, S_KILL), 0);
    EXPECT_EQ(status(a1), 1);
    EXPECT_EQ(status(a2), 2);
    EXPECT_EQ(status(b), 2);
    EXPECT_EQ(status(child), 2);
    // Tree signals by type reach the families.
    EXPECT_EQ(signal(b, type_a, S_FREEZE_TREE), 0);
    EXPECT_EQ(status(a2), 4);
    EXPECT_EQ(status(child), 4);
    EXPECT_EQ(status(a1), 1);
}

TEST_F(LibProc, KillTreePassesThroughAnInstanceThatIgnoresIt) {
    Instance *root = make(type_a);
    Instance *older = make(type_a, root), *younger = make(type_b, root);
    Instance *grandchild = make(type_b, older), *great = make(type_b, grandchild);
    Instance *stranger = make(type_a);
    ignored(older) = 0x100;
    EXPECT_EQ(signal(stranger, id(root), S_KILL_TREE), 1);
    EXPECT_EQ(status(root), 1);
    EXPECT_EQ(status(older), 2);
    EXPECT_EQ(status(younger), 1);
    EXPECT_EQ(status(grandchild), 1);
    EXPECT_EQ(status(great), 1);
    EXPECT_EQ(status(stranger), 2);
    // A killed parent does not stop the tree either.
    EXPECT_EQ(signal(stranger, id(root), 101), 1);
    EXPECT_EQ(status(root), 1);
    EXPECT_EQ(status(older), 2);
}

TEST_F(LibProc, TreeWalkSurvivesLinksWrittenIntoCycles) {
    Instance *a = make(type_a), *b = make(type_a, a), *c = make(type_a, b);
    LOCWORD(c, LOC_SON) = id(a);     // back to the root
    LOCWORD(b, LOC_BIGBRO) = id(b);  // a sibling chain that loops
    LOCWORD(c, LOC_BIGBRO) = 131071 + 65536;  // not an id
    EXPECT_EQ(signal(nullptr, id(a), 102), 1);
    EXPECT_EQ(status(a), 3);
    EXPECT_EQ(status(b), 3);
    EXPECT_EQ(status(c), 3);
}

TEST_F(LibProc, AllProcessDropsTheTreePartAndSparesTheCaller) {
    Instance *father = make(type_a);
    Instance *caller = make(type_b, father);
    Instance *sibling = make(type_a, father), *nephew = make(type_b, sibling);
    Instance *dead = make(type_a);
    status(dead) = 1;
    EXPECT_EQ(signal(caller, 0, S_FREEZE_TREE), 0);
    EXPECT_EQ(status(caller), 2);  // a tree signal from `father` would have reached it
    EXPECT_EQ(status(father), 4);
    EXPECT_EQ(status(sibling), 4);
    EXPECT_EQ(status(nephew), 4);
    EXPECT_EQ(status(dead), 1);
    // Ignore bits apply to the signal without its tree part.
    ignored(sibling) = 0x2;
    EXPECT_EQ(signal(caller, 0, 101), 0);
    EXPECT_EQ(status(sibling), 4);
    EXPECT_EQ(status(father), 2);
}

TEST_F(LibProc, SignalToAMissingIdOrTypeChangesNothing) {
    Instance *r = make(type_a);
    const int gone_id = id(make(type_b));
    instance_destroy(instance_get(gone_id));
    EXPECT_EQ(signal(r, gone_id, S_KILL), 1);
    EXPECT_EQ(signal(r, id(r) + 65536, S_KILL), 1);  // same low 16 bits, not its id
    EXPECT_EQ(signal(r, 0x7FFFFFFF, S_KILL), 1);
    EXPECT_EQ(signal(r, type_b, S_KILL), 0);
    EXPECT_EQ(signal(r, 4000, S_KILL), 0);
    EXPECT_EQ(signal(r, -5, S_KILL), 0);
    EXPECT_EQ(status(r), 2);
}

TEST_F(LibProc, SignalActionSetsAndClearsIgnoreBits) {
    Instance *me = make(type_a), *other = make(type_a), *b = make(type_b);
    struct Case {
        int sig, action, expected;
    };
    const Case own[] = {
        {S_KILL, S_IGN, 0x1},   {S_FREEZE, S_IGN, 0x9},     {S_KILL_TREE, S_IGN, 0x109},
        {S_KILL, S_DFL, 0x108}, {S_KILL_FORCE, S_IGN, 0x108},  // forced: no bit
        {103, S_IGN, 0x908},    {S_SLEEP, 2, 0x908},        // unknown action
    };
    for (const Case &c : own) {
        EXPECT_EQ(call(modproc_signal_action, me, {c.sig, c.action}), 1);
        EXPECT_EQ(ignored(me), c.expected) << c.sig << "/" << c.action;
    }
    EXPECT_EQ(ignored(other), 0);

    EXPECT_EQ(call(modproc_signal_action3, me, {type_b, S_SLEEP, S_IGN}), 0);
    EXPECT_EQ(ignored(b), 0x4);
    EXPECT_EQ(call(modproc_signal_action3, me, {id(other), S_WAKEUP, S_IGN}), 1);
    EXPECT_EQ(ignored(other), 0x2);
    EXPECT_EQ(call(modproc_signal_action3, me, {0, S_WAKEUP, S_IGN}), 0);
    EXPECT_EQ(ignored(me), 0x90A);
    EXPECT_EQ(ignored(b), 0x6);
    EXPECT_EQ(call(modproc_signal_action3, me, {0x1FFFF, S_WAKEUP, S_DFL}), 1);
    EXPECT_EQ(call(modproc_signal_action3, me, {0, S_WAKEUP, S_DFL}), 0);
    EXPECT_EQ(ignored(other), 0);
    // The ignore bit protects against the signal.
    EXPECT_EQ(signal(other, id(me), S_FREEZE), 1);
    EXPECT_EQ(status(me), 2);
}

TEST_F(LibProc, GetIdByTypeReturnsEachAliveInstanceOnceThenRestarts) {
    Instance *me = make(type_b);
    Instance *a1 = make(type_a), *a2 = make(type_a), *a3 = make(type_a), *a4 = make(type_a);
    status(a2) = 1;
    status(a3) = WAITING | 3;  // asleep and waiting still counts as alive
    const std::vector<int> expected = {id(a4), id(a3), id(a1)};
    EXPECT_EQ(scan(me, type_a), expected);
    EXPECT_EQ(scan(me, type_a), expected);  // the 0 emptied the cursor
    // A scan of another type starts afresh and clears the all-instances scan.
    EXPECT_EQ(get_id(me, type_a), id(a4));
    instance_local<int32_t>(me, OFF_ID_SCAN) = id(a1);
    EXPECT_EQ(scan(me, type_b), std::vector<int>{id(me)});
    EXPECT_EQ(instance_local<int32_t>(me, OFF_ID_SCAN), 0);
    EXPECT_EQ(get_id(me, type_a), id(a4));
    // The exec hook restarts a half-done scan.
    modproc_process_exec_hook(me);
    EXPECT_EQ(instance_local<int32_t>(me, OFF_TYPE_SCAN), 0);
    EXPECT_EQ(instance_local<int32_t>(me, OFF_CONTEXT), 0);
    EXPECT_EQ(get_id(me, type_a), id(a4));
    // The cursor's instance disappears: the scan ends, then starts again.
    instance_destroy(a3);
    EXPECT_EQ(get_id(me, type_a), 0);
    EXPECT_EQ(get_id(me, type_a), id(a4));
    // Values the program wrote into the cursor are not trusted.
    instance_local<int32_t>(me, OFF_CONTEXT) = id(me);  // an instance of another type
    EXPECT_EQ(get_id(me, type_a), 0);
    instance_local<int32_t>(me, OFF_CONTEXT) = 12345;
    EXPECT_EQ(get_id(me, type_a), 0);
    EXPECT_EQ(get_id(me, 70000), 0);
    EXPECT_EQ(get_id(me, -3), 0);
}

TEST_F(LibProc, GetIdOfAllWalksTheListNewestFirstOnce) {
    Instance *a = make(type_a), *b = make(type_b), *c = make(type_a), *d = make(type_b);
    status(c) = 1;
    instance_local<int32_t>(a, OFF_TYPE_SCAN) = type_a;
    EXPECT_EQ(scan(a, 0), (std::vector<int>{id(d), id(b), id(a)}));
    EXPECT_EQ(instance_local<int32_t>(a, OFF_TYPE_SCAN), 0);
    EXPECT_EQ(get_id(a, 0), 0);  // the scan stays finished within the slice
    modproc_process_exec_hook(a);
    EXPECT_EQ(get_id(a, 0), id(d));
    instance_destroy(d);  // the last id returned is gone
    EXPECT_EQ(get_id(a, 0), 0);
    modproc_process_exec_hook(a);
    EXPECT_EQ(get_id(a, 0), id(b));
}

TEST_F(LibProc, StatusAndExistence) {
    Instance *r = make(type_a);
    const int gone = id(make(type_b));
    instance_destroy(instance_get(gone));
    struct Case {
        int status, get_status, exists;
    };
    const Case cases[] = {
        {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {WAITING | 2, WAITING | 2, 1}, {1, 1, 0}, {0, 0, 0}, {WAITING | 1, WAITING | 1, 0},
    };
    for (const Case &c : cases) {
        status(r) = c.status;
        EXPECT_EQ(call(modproc_get_status, r, {id(r)}), c.get_status) << c.status;
        EXPECT_EQ(call(modproc_running, r, {id(r)}), c.exists) << c.status;
        EXPECT_EQ(call(modproc_running, r, {type_a}), c.exists) << c.status;
    }
    for (int target : {0, gone, type_b, -1, id(r) + 65536}) {
        EXPECT_EQ(call(modproc_get_status, r, {target}), 0) << target;
        EXPECT_EQ(call(modproc_running, r, {target}), 0) << target;
    }
}

TEST_F(LibProc, LetMeAloneKillsEveryoneElseKeepingWaitingBits) {
    Instance *father = make(type_a);
    Instance *me = make(type_b, father);
    Instance *waiting = make(type_a), *asleep = make(type_a), *finishing = make(type_a);
    status(father) = WAITING | 2;
    status(asleep) = 3;
    status(finishing) = 0;
    status(waiting) = WAITING | 4;
    EXPECT_EQ(call(modproc_let_me_alone, me, {}), 1);
    EXPECT_EQ(status(father), WAITING | 1);
    EXPECT_EQ(status(waiting), WAITING | 1);
    EXPECT_EQ(status(asleep), 1);
    EXPECT_EQ(status(finishing), 0);
    EXPECT_EQ(status(me), 2);
}

TEST_F(LibProc, ExitFormsSetTheExitValueAndReleaseTheMessage) {
    Instance *a = make(type_a), *b = make(type_b);
    const int message = string_new("bye");
    string_use(message);
    string_use(message);  // one reference kept by the test
    status(b) = WAITING | 3;

    EXPECT_EQ(call(modproc_exit_1, a, {message}), 1);
    EXPECT_EQ(must_exit, 1);
    EXPECT_EQ(exit_value, 0);
    EXPECT_EQ(string_refcount(message), 1);
    EXPECT_EQ(status(b), WAITING | 3);

    must_exit = 0;
    string_use(message);
    EXPECT_EQ(call(modproc_exit, a, {message, 3}), 1);
    EXPECT_EQ(must_exit, 1);
    EXPECT_EQ(exit_value, 3);
    EXPECT_EQ(string_refcount(message), 1);
    EXPECT_EQ(status(a), 1);
    EXPECT_EQ(status(b), 1);

    must_exit = 0;
    exit_value = 9;
    EXPECT_EQ(call(modproc_exit_0, a, {}), 1);
    EXPECT_EQ(must_exit, 1);
    EXPECT_EQ(exit_value, 0);
}

// While the module's own locals are unbound nothing is written over other
// locals; the reserved words are found at their fixed places.
TEST_F(LibProc, UnboundLocalsNeverCorruptOtherWords) {
    bind(false);
    Instance *me = make(type_b), *a1 = make(type_a), *a2 = make(type_a);
    EXPECT_EQ(get_id(me, type_a), id(a2));
    EXPECT_EQ(get_id(me, type_a), id(a2));  // no cursor to continue from
    EXPECT_EQ(call(modproc_signal_action, me, {S_KILL, S_IGN}), 1);
    EXPECT_EQ(signal(me, type_a, S_KILL), 0);
    EXPECT_EQ(status(a1), 1);
    EXPECT_EQ(status(a2), 1);
    for (Instance *r : {me, a1, a2}) {
        EXPECT_EQ(LOCWORD(r, LOC_ID), r->live_id);
        for (int off : {OFF_ID_SCAN, OFF_TYPE_SCAN, OFF_CONTEXT, OFF_SIGNAL_ACTION}) EXPECT_EQ(instance_local<int32_t>(r, off), 0);
    }
}

}  // namespace
