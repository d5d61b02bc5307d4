// Instance records, ids, family links, the four lookup structures, priority
// buckets and the scheduler's cursor.
#include <vector>

#include "tests/unit/interp_fixture.h"

namespace {

// Creates, links, reprioritises and destroys instance records, then checks that the id table,
// family words, type lists and priority buckets agree. Records come from a minimal procedure
// through make, and set_priority moves them between buckets. The scheduler's cursor is global and
// keeps its place between calls, so the outcome of a pass depends on the calls before it. Tests
// that need a known starting point call instance_cursor_restart or first use up the null that
// positions the cursor.
class InstanceTest : public VmTest {
protected:
    int type = 0;
    void SetUp() override {
        VmTest::SetUp();
        add_proc({MN_END});            // type 0 cannot be iterated by type
        type = add_proc({MN_END});
    }
    Instance *make(Instance *father = nullptr) { return instance_new(proc(type), father); }
    static int w(Instance *r, int word) { return LOCWORD(r, word); }
    void set_priority(Instance *r, int p) {
        // The word is written first because instance_dirty works from it: it clamps the value and
        // refiles the record in the matching bucket.
        LOCWORD(r, LOC_PRIORITY) = p;
        instance_dirty(r);
    }
    // One pass of the cursor: everything up to the null that ends it.
    static std::vector<Instance *> pass() {
        // The closing null is used up here, and it also places the cursor for the next pass, so
        // back-to-back calls give consecutive passes without a restart.
        std::vector<Instance *> out;
        while (Instance *r = instance_next_by_priority()) out.push_back(r);
        return out;
    }
};

TEST_F(InstanceTest, CreationFillsTheRecordAndReservedWords) {
    ProcDef *pd = proc(add_proc({MN_END}, 8));
    pd->exit_entry = 0;
    Instance *r = instance_new(pd, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(w(r, LOC_ID), FIRST_INSTANCE_ID);
    EXPECT_EQ(w(r, LOC_PROCESS_TYPE), pd->type);
    EXPECT_EQ(w(r, LOC_STATUS), STATUS_RUNNING);
    EXPECT_EQ(w(r, LOC_FATHER), 0);
    EXPECT_EQ(r->fresh, 1);
    // The stack's first word holds its size in bytes, so the first free word is stack + 1.
    EXPECT_EQ(r->stack[0], STACK_SIZE_BYTES);
    EXPECT_EQ(r->stack_ptr, r->stack + 1);
    EXPECT_EQ(r->code, pd->code);
    EXPECT_EQ(r->ip, pd->code);
    EXPECT_TRUE(vm_contains(r->locals) && vm_contains(r->privates) && vm_contains(r->publics));
    EXPECT_EQ(instance_first(), r);
    EXPECT_EQ(instance_get(FIRST_INSTANCE_ID), r);
    EXPECT_EQ(instance_exists(r), 1);
    EXPECT_EQ(instance_count(), 1);
    // Destroying must take the record out of the id table and the instance list together, or a
    // lookup could still return it.
    instance_destroy(r);
    EXPECT_EQ(instance_exists(r), 0);
    EXPECT_EQ(instance_get(FIRST_INSTANCE_ID), nullptr);
    EXPECT_EQ(instance_first(), nullptr);
}

TEST_F(InstanceTest, TemplatesAreCopiedAndStringsReferenced) {
    int s = string_new("kept");
    ProcDef *pd = proc(add_proc({MN_END}, 8));
    static uint8_t pri[8];
    // The private template is a string id in bytes 0 to 3 followed by the byte 7. The table below
    // gives offset 0 as the place of the string, which tells creation and destruction whose
    // reference to count.
    memcpy(pri, &s, 4);
    pri[4] = 7;
    static uint32_t pri_strings[] = {0};
    pd->pridata = pri;
    pd->strings = pri_strings;
    pd->string_count = 1;
    Instance *a = instance_new(pd, nullptr);
    Instance *b = instance_new(pd, nullptr);
    EXPECT_EQ(a->privates[4], 7);
    // The test takes no reference of its own, so the count of 2 comes from the two instances
    // alone.
    EXPECT_EQ(string_refcount(s), 2);
    instance_destroy(a);
    EXPECT_EQ(string_refcount(s), 1);
    instance_destroy(b);
    EXPECT_FALSE(string_is_used(s));   // the last reference freed it
}

TEST_F(InstanceTest, IdsAreSequentialWrapAndReuseFreedIds) {
    Instance *a = make();
    Instance *b = make();
    EXPECT_EQ(w(a, LOC_ID), 65536);
    EXPECT_EQ(w(b, LOC_ID), 65537);
    instance_destroy(a);
    // The counter moves on; the freed id comes back only after the wrap.
    Instance *c = make();
    EXPECT_EQ(w(c, LOC_ID), 65538);
    // Each round uses up one id and frees it at once, so the counter runs to its end while only b
    // and c stay alive.
    for (int i = 65539; i <= LAST_INSTANCE_ID; i++) instance_destroy(make());
    Instance *d = make();                       // counter past the end: first free id
    EXPECT_EQ(w(d, LOC_ID), 65536);
    Instance *e = make();                       // 65537 and 65538 are taken: scan upward
    EXPECT_EQ(w(e, LOC_ID), 65539);
}

TEST_F(InstanceTest, CreationFailsWhenEveryIdIsTaken) {
    // Every id slot taken (65,535 by a stand-in record, one by a real
    // instance) without keeping 65,536 instances and their stacks alive.
    Instance *src = make();
    Instance standin{};
    for (int i = 0; i < 65536; i++)
        if (!hashed_by_id[i]) hashed_by_id[i] = &standin;
    // A failed creation or duplication must leave nothing behind, which is why the count below is
    // still 1.
    EXPECT_EQ(make(), nullptr);
    EXPECT_EQ(instance_getid(), -1);
    EXPECT_EQ(instance_duplicate(src), nullptr);
    EXPECT_EQ(instance_count(), 1);
    // The slot is the id's low 16 bits: 66536 - 65536 = 1000.
    hashed_by_id[1000] = nullptr;               // 66536 is free again
    Instance *r = make();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(w(r, LOC_ID), 66536);
    for (int i = 0; i < 65536; i++)
        if (hashed_by_id[i] == &standin) hashed_by_id[i] = nullptr;
}

TEST_F(InstanceTest, GetLooksUpTheLow16Bits) {
    std::vector<Instance *> v;
    for (int i = 0; i < 6; i++) v.push_back(make());
    EXPECT_EQ(instance_get(5), v[5]);
    // 65541 and 131077 both have 5 in their low 16 bits, so they find the same record. Id 0 is the
    // exception: it means no instance, although slot 0 holds v[0], whose id is 65536.
    EXPECT_EQ(instance_get(65541 + 65536), v[5]);
    EXPECT_EQ(instance_get(0), nullptr);
    EXPECT_EQ(instance_get(9), nullptr);
}

TEST_F(InstanceTest, FamilyLinksOnCreateAndDestroy) {
    Instance *f = make();
    Instance *a = make(f), *b = make(f), *c = make(f);
    // The ids are read up front because ida is still compared after a itself has been destroyed.
    int ida = w(a, LOC_ID), idb = w(b, LOC_ID), idc = w(c, LOC_ID);
    // The son word names the newest child. From there the bigbro words lead to older siblings and
    // the smallbro words back to younger ones, with 0 at either end.
    EXPECT_EQ(w(f, LOC_SON), idc);
    EXPECT_EQ(w(c, LOC_FATHER), w(f, LOC_ID));
    EXPECT_EQ(w(c, LOC_BIGBRO), idb);
    EXPECT_EQ(w(b, LOC_SMALLBRO), idc);
    EXPECT_EQ(w(b, LOC_BIGBRO), ida);
    EXPECT_EQ(w(a, LOC_SMALLBRO), idb);
    EXPECT_EQ(w(a, LOC_BIGBRO), 0);
    EXPECT_EQ(instance_getson(f), c);
    EXPECT_EQ(instance_getbigbro(c), b);
    EXPECT_EQ(instance_getsmallbro(a), b);
    EXPECT_EQ(instance_getfather(a), f);

    instance_destroy(b);                        // middle child: both siblings relink
    EXPECT_EQ(w(a, LOC_SMALLBRO), idc);
    EXPECT_EQ(w(c, LOC_BIGBRO), ida);
    instance_destroy(c);                        // youngest: its bigbro becomes the son
    EXPECT_EQ(w(f, LOC_SON), ida);
    EXPECT_EQ(w(a, LOC_SMALLBRO), 0);
    Instance *g = make(a);
    instance_destroy(a);                        // children keep their father id
    EXPECT_EQ(w(g, LOC_FATHER), ida);
    EXPECT_EQ(instance_getfather(g), nullptr);
    EXPECT_EQ(w(f, LOC_SON), 0);
}

TEST_F(InstanceTest, CursorPassesRunByPriorityNewestFirst) {
    EXPECT_EQ(instance_next_by_priority(), nullptr);   // the very first call
    Instance *a = make(), *b = make(), *c = make(), *d = make();
    set_priority(a, 5);
    set_priority(d, -3);
    // A null result ends a pass and places the cursor on the next one's first.
    EXPECT_EQ(instance_next_by_priority(), nullptr);
    // Buckets: 5 {a}, 0 {c, b} (newest first), -3 {d}.
    EXPECT_EQ(pass(), (std::vector<Instance *>{a, c, b, d}));
    // The order repeats without a restart, because the null that ended the previous pass put the
    // cursor back on a.
    EXPECT_EQ(pass(), (std::vector<Instance *>{a, c, b, d}));
}

TEST_F(InstanceTest, TheFirstPassAfterStartUpIsEmptyThenMainRuns) {
    Instance *main = make();
    // The cursor starts out unset, so the first call only positions it and main is returned by the
    // second. With a single instance the results then alternate between null and main.
    EXPECT_EQ(instance_next_by_priority(), nullptr);
    EXPECT_EQ(instance_next_by_priority(), main);
    EXPECT_EQ(instance_next_by_priority(), nullptr);
    EXPECT_EQ(instance_next_by_priority(), main);
}

TEST_F(InstanceTest, InstancesCreatedDuringAPassAreReachedOnlyBeforeTheCursorGetsThere) {
    Instance *a = make(), *b = make(), *a2 = make();
    set_priority(a, 5);
    set_priority(a2, 5);
    instance_cursor_restart();
    // The cursor holds the record to return next, so after a2 it is already on a.
    EXPECT_EQ(instance_next_by_priority(), a2);        // cursor still in bucket 5
    Instance *e = make();                               // head of bucket 0
    EXPECT_EQ(instance_next_by_priority(), a);
    EXPECT_EQ(instance_next_by_priority(), e);
    // The new record goes in at the head of bucket 0, ahead of e. The cursor has moved past that
    // point to b, so f has to wait for the next pass.
    Instance *f = make();                               // cursor already in bucket 0
    EXPECT_EQ(instance_next_by_priority(), b);
    EXPECT_EQ(instance_next_by_priority(), nullptr);
    EXPECT_EQ(pass(), (std::vector<Instance *>{a2, a, f, e, b}));
}

TEST_F(InstanceTest, DestroyMovesTheCursorOffTheRecord) {
    Instance *a = make(), *b = make(), *c = make();
    instance_cursor_restart();
    EXPECT_EQ(instance_next_by_priority(), c);         // cursor now on b
    // The cursor points at b at this moment. Destruction has to advance it to a, or the next call
    // would return a freed record.
    instance_destroy(b);
    EXPECT_EQ(instance_next_by_priority(), a);
    EXPECT_EQ(instance_next_by_priority(), nullptr);
    // Destroying the last of a bucket while the cursor is on it ends the
    // pass early; the next one continues below it, the one after that
    // starts at the top again.
    Instance *x = make(), *z = make();
    set_priority(x, 2);
    // The buckets are now 2 {x}, 1 {c} and 0 {z, a}, so c is alone in its bucket when it is
    // destroyed below.
    set_priority(c, 1);
    instance_cursor_restart();
    EXPECT_EQ(instance_next_by_priority(), x);         // cursor on c
    instance_destroy(c);
    EXPECT_EQ(pass(), std::vector<Instance *>{});
    EXPECT_EQ(pass(), (std::vector<Instance *>{z, a}));
    EXPECT_EQ(pass(), (std::vector<Instance *>{x, z, a}));
}

TEST_F(InstanceTest, DirtyClampsThePriorityAndNarrowsTheRange) {
    Instance *a = make(), *b = make();
    set_priority(a, 40000);
    EXPECT_EQ(w(a, LOC_PRIORITY), MAX_PRIORITY);
    // last_priority follows the clamped word rather than the 40000 that was asked for.
    EXPECT_EQ(a->last_priority, MAX_PRIORITY);
    set_priority(b, -99999);
    EXPECT_EQ(w(b, LOC_PRIORITY), MIN_PRIORITY);
    instance_cursor_restart();
    EXPECT_EQ(pass(), (std::vector<Instance *>{a, b}));
    instance_destroy(a);
    instance_destroy(b);
    EXPECT_EQ(pass(), std::vector<Instance *>{});
    Instance *c = make();
    EXPECT_EQ(pass(), std::vector<Instance *>{});      // positions the cursor
    EXPECT_EQ(pass(), std::vector<Instance *>{c});
}

TEST_F(InstanceTest, TypeIterationNewestFirstThenRestarts) {
    int other = add_proc({MN_END});
    // x is created between a and b but has another type, so iterating over type must skip it.
    Instance *a = make(), *x = instance_new(proc(other), nullptr), *b = make();
    Instance *cursor = nullptr;
    EXPECT_EQ(instance_get_by_type(type, &cursor), b);
    EXPECT_EQ(instance_get_by_type(type, &cursor), a);
    EXPECT_EQ(instance_get_by_type(type, &cursor), nullptr);
    // The null that ends an iteration also clears the caller's cursor, which is why the next call
    // starts over at b.
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(instance_get_by_type(type, &cursor), b);
    EXPECT_EQ(instance_get_by_type(0, &cursor), nullptr);
    EXPECT_EQ(instance_get_by_type(type, nullptr), nullptr);
    // A cursor left on a destroyed instance ends the iteration safely.
    instance_destroy(a);
    EXPECT_EQ(instance_get_by_type(type, &cursor), nullptr);
    cursor = nullptr;
    EXPECT_EQ(instance_get_by_type(other, &cursor), x);
}

TEST_F(InstanceTest, DuplicateCopiesDataAndFilesTheCloneAsAChild) {
    Instance *src = make();
    src->privates[0] = 42;
    // Written without instance_dirty, so the source keeps an out-of-range word and the clone's
    // priority has to be clamped during duplication.
    LOCWORD(src, LOC_PRIORITY) = 70000;
    src->stack_ptr[0] = 11;
    src->stack_ptr[1] = 12;
    src->stack_ptr += 2;
    src->ip = src->code;
    src->ncall_depth = 1;
    Instance *c = instance_duplicate(src);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->privates[0], 42);
    EXPECT_NE(c->privates, src->privates);
    EXPECT_EQ(w(c, LOC_FATHER), w(src, LOC_ID));
    EXPECT_EQ(w(src, LOC_SON), w(c, LOC_ID));
    EXPECT_EQ(w(c, LOC_PRIORITY), MAX_PRIORITY);
    EXPECT_EQ(c->last_priority, MAX_PRIORITY);
    EXPECT_EQ(c->stack_ptr, c->stack + 1);             // empty, but the words were copied
    // Word 0 is the stack's size, so the 11 pushed first sits in word 1. The clone's stack pointer
    // is back at the base even though the words above it were copied.
    EXPECT_EQ(c->stack[1], 11);
    EXPECT_EQ(c->ncall_depth, 1);
    EXPECT_EQ(w(c, LOC_STATUS), STATUS_RUNNING);
}

TEST_F(InstanceTest, HooksRunOnCreateAndDestroy) {
    // The hooks are plain function pointers, so their lambdas cannot capture anything; a static
    // vector is still reachable from them.
    static std::vector<int> seen;
    seen.clear();
    InstanceHookFunc create = [](Instance *r) { seen.push_back(LOCWORD(r, LOC_ID)); };
    // The id is read inside the hook, so destroy hooks must run while the record's words are still
    // intact. The minus sign tells the two kinds of call apart.
    InstanceHookFunc destroy = [](Instance *r) { seen.push_back(-LOCWORD(r, LOC_ID)); };
    InstanceHookFunc *old_c = instance_create_hook_list, *old_d = instance_destroy_hook_list;
    int old_cn = instance_create_hook_count, old_dn = instance_destroy_hook_count;
    instance_create_hook_list = &create;
    instance_create_hook_count = 1;
    instance_destroy_hook_list = &destroy;
    instance_destroy_hook_count = 1;
    Instance *a = make();
    instance_destroy(a);
    // The lists point at local variables, so the old ones must be back before the test returns.
    instance_create_hook_list = old_c;
    instance_create_hook_count = old_cn;
    instance_destroy_hook_list = old_d;
    instance_destroy_hook_count = old_dn;
    EXPECT_EQ(seen, (std::vector<int>{65536, -65536}));
}

TEST_F(InstanceTest, DestroyAllKeepsTheException) {
    Instance *a = make(), *b = make();
    make();
    // The instance kept is the middle one, so the walk has to step over it and still destroy the
    // records on both sides.
    instance_destroy_all(b);
    EXPECT_EQ(instance_count(), 1);
    EXPECT_EQ(instance_first(), b);
    EXPECT_FALSE(instance_exists(a));
}

} // namespace
