// Render objects: z order of drawing, order among equal z, moves when the
// info callback changes z, one info call per object and pass, and the
// freeing of empty containers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/render_object.h"

namespace {

// A drawable whose info callback sets its z to `want_z` and reports ready.
struct Probe {
    std::string name;
    int want_z;
    int info_calls = 0;
    bool visible = true;
};

std::vector<std::string> drawn;

int probe_info(void *data, Region *, RenderObject *o, int *ready) {
    Probe *p = (Probe *)data;
    p->info_calls++;
    o->z = p->want_z;
    *ready = p->visible;
    return 0;
}

void probe_draw(void *data, Region *clip) {
    EXPECT_EQ(clip, nullptr);
    drawn.push_back(((Probe *)data)->name);
}

class RenderObjects : public ::testing::Test {
protected:
    void SetUp() override { drawn.clear(); }
    void TearDown() override { gr_render_objects_clear(); }

    RenderObject *add(Probe &p) { return gr_new_object(p.want_z, probe_info, probe_draw, &p); }
    std::vector<std::string> frame() {
        drawn.clear();
        gr_render_objects_info(++pass);
        gr_render_objects_draw();
        return drawn;
    }
    static int containers() {
        int n = 0;
        for (RenderContainer *c = sorted_object_list; c; c = c->next) n++;
        return n;
    }
    static bool descending() {
        for (RenderContainer *c = sorted_object_list; c && c->next; c = c->next)
            if (c->z <= c->next->z) return false;
        return true;
    }
    unsigned pass = 0;
};

using Order = std::vector<std::string>;

TEST_F(RenderObjects, NewObjectStartsNotReadyWithUnknownBox) {
    Probe p{"a", 3};
    RenderObject *o = add(p);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ready, 0);
    EXPECT_EQ(o->pass, 0u);
    EXPECT_EQ(o->bbox.x, -2);
    EXPECT_EQ(o->bbox.y2, -2);
    EXPECT_EQ(gr_object_from_handle(o->handle), o);
    EXPECT_EQ(gr_render_object_count(), 1);
}

TEST_F(RenderObjects, FartherObjectsAreDrawnFirst) {
    Probe near{"near", -10}, far{"far", 5}, mid{"mid", 0};
    add(near), add(far), add(mid);
    EXPECT_EQ(frame(), (Order{"far", "mid", "near"}));
    EXPECT_TRUE(descending());
}

TEST_F(RenderObjects, AmongEqualZTheOldestIsDrawnLast) {
    Probe first{"first", 0}, second{"second", 0};
    add(first), add(second);
    EXPECT_EQ(frame(), (Order{"second", "first"}));
    // Setting the same z again moves nothing.
    first.want_z = 0;
    EXPECT_EQ(frame(), (Order{"second", "first"}));
    // To 1 and back to 0: it is put at the head of the z 0 container.
    first.want_z = 1;
    EXPECT_EQ(frame(), (Order{"first", "second"}));
    first.want_z = 0;
    EXPECT_EQ(frame(), (Order{"first", "second"}));
}

TEST_F(RenderObjects, EveryObjectIsAskedOncePerPassEvenWhenItMovesAhead) {
    Probe a{"a", 10}, b{"b", 10}, c{"c", 0};
    add(a), add(b), add(c);
    a.want_z = b.want_z = -5;   // move into a container walked after theirs
    frame();
    EXPECT_EQ(a.info_calls, 1);
    EXPECT_EQ(b.info_calls, 1);
    EXPECT_EQ(c.info_calls, 1);
    EXPECT_EQ(frame(), (Order{"c", "a", "b"}));
    EXPECT_EQ(a.info_calls, 2);
}

TEST_F(RenderObjects, InvisibleObjectsAreNotDrawn) {
    Probe a{"a", 0}, b{"b", 0};
    add(a), add(b);
    b.visible = false;
    EXPECT_EQ(frame(), (Order{"a"}));
}

TEST_F(RenderObjects, EmptyContainersAreFreed) {
    Probe a{"a", 1}, b{"b", 2}, c{"c", 2};
    RenderObject *oa = add(a), *ob = add(b), *oc = add(c);
    EXPECT_EQ(containers(), 2);
    gr_destroy_object(ob);
    EXPECT_EQ(containers(), 2);
    gr_destroy_object(oc);
    EXPECT_EQ(containers(), 1);
    a.want_z = 7;   // moving out of its container frees it
    frame();
    ASSERT_EQ(containers(), 1);
    EXPECT_EQ(sorted_object_list->z, 7);
    gr_destroy_object(oa);
    gr_destroy_object(nullptr);
    EXPECT_EQ(sorted_object_list, nullptr);
    EXPECT_EQ(gr_render_object_count(), 0);
}

TEST_F(RenderObjects, HandlesOfDestroyedObjectsAnswerNone) {
    Probe a{"a", 0}, b{"b", 0};
    RenderObject *oa = add(a);
    const int handle = oa->handle;
    gr_destroy_object(oa);
    EXPECT_EQ(gr_object_from_handle(handle), nullptr);
    EXPECT_EQ(gr_object_from_handle(0), nullptr);
    EXPECT_EQ(gr_object_from_handle(-3), nullptr);
    EXPECT_EQ(gr_object_from_handle(1 << 30), nullptr);
    RenderObject *ob = add(b);   // the free handle is reused for the new object
    EXPECT_EQ(gr_object_from_handle(ob->handle), ob);
}

}  // namespace
