// Instance drawing through the render pass on a software renderer: the
// render locals (position, resolution, sizes, alpha, status, ctype, z),
// change detection of the info callback, the create/destroy hooks, and the
// palette swapped in by draw_instance_at.
#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics/clear.h"
#include "graphics/colour.h"
#include "graphics/palette.h"
#include "render/render_pass.h"
#include "render_test_support.h"

namespace {

using namespace rendertest;

// Fully opaque ARGB values, so a drawn pixel can be compared whole. Checks for an empty pixel mask
// the alpha byte away instead.
constexpr uint32_t RED = 0xffff0000, GREEN = 0xff00ff00;

class RenderInstance : public RenderFixture {
protected:
    // An instance showing a w x h graph of `colour` centred at (x, y).
    TestInstance &show(int w, int h, uint32_t colour, int x, int y) {
        // The instance refers to the graph by its code in library 0. The returned reference lets a
        // test change further locals before the next pass.
        Graph *g = solid(w, h, colour);
        TestInstance &i = spawn();
        i.set(GRAPH, g->code).set(X, x).set(Y, y);
        return i;
    }
    // Runs the info callback on its own, without drawing. The box is written into the object
    // itself; the result tells whether something changed, and ready whether there is something to
    // draw.
    int info(TestInstance &i, int *ready) {
        RenderObject *o = i.object();
        return draw_instance_info(o->user_data, &o->bbox, o, ready);
    }
};

TEST_F(RenderInstance, HooksGiveEachInstanceItsObject) {
    TestInstance &a = spawn();
    RenderObject *o = a.object();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->handle, a.at(OBJECT_ID));
    EXPECT_EQ(o->z, 0);
    // Destroying the object also zeroes the local that held its handle.
    librender_instance_destroy_hook(&a.inst);
    EXPECT_EQ(a.at(OBJECT_ID), 0);
    EXPECT_EQ(a.object(), nullptr);
    EXPECT_EQ(gr_render_object_count(), 0);
    librender_instance_destroy_hook(&a.inst);   // twice: nothing
    // A handle the program wrote into its local changes nothing: each hook
    // destroys only its own instance's object.
    TestInstance &b = spawn();
    TestInstance &c = spawn();
    // Now c's local names b's object. Destroying c must still remove c's object and leave b's,
    // which is the one counted at the end.
    c.set(OBJECT_ID, b.at(OBJECT_ID));
    librender_instance_destroy_hook(&c.inst);
    EXPECT_NE(b.object(), nullptr);
    EXPECT_EQ(c.object(), nullptr);
    EXPECT_EQ(gr_render_object_count(), 1);
}

TEST_F(RenderInstance, GraphIsDrawnWithItsCentreOnThePosition) {
    // The centre of a 4 x 4 graph is (2, 2), so at (10, 20) it covers columns 8..11 and rows
    // 18..21. The checks take two opposite corners and a pixel just outside each side.
    show(4, 4, RED, 10, 20);
    gr_render_pass();
    EXPECT_EQ(screen_at(8, 18), RED);
    EXPECT_EQ(screen_at(11, 21), RED);
    EXPECT_EQ(screen_at(12, 21) & 0xffffff, 0u);
    EXPECT_EQ(screen_at(7, 18) & 0xffffff, 0u);
}

// Locals that start three bytes past a word boundary, as packed layouts
// leave them: drawing, change tracking and the colour bytes read them alike.
class RenderInstancePacked : public RenderInstance {
protected:
    void SetUp() override {
        // Set before the base set-up and cleared only after the base tear-down, so the fixture
        // sees one shift for its whole life and later tests get aligned locals again.
        byte_shift = 3;
        RenderInstance::SetUp();
    }
    void TearDown() override {
        RenderInstance::TearDown();
        byte_shift = 0;
    }
};

TEST_F(RenderInstancePacked, UnalignedLocalsDrawAndTrackChanges) {
    TestInstance &i = show(4, 4, 0xffffffff, 10, 20);
    // Byte 1 of the colour is green: a white graph without it is drawn as magenta, 0xffff00ff.
    instance_local<uint8_t>(&i.inst, colour_byte_offset(1)) = 0;   // no green
    gr_render_pass();
    EXPECT_EQ(screen_at(8, 18), 0xffff00ffu);
    EXPECT_EQ(i.at(OBJECT_ID), i.object()->handle);
    EXPECT_EQ(i.at(GRAPH_PTR), 1);
    i.set(X, 30);
    gr_render_pass();
    EXPECT_EQ(screen_at(28, 18), 0xffff00ffu);
    // The place the instance left must be repainted, which depends on the move being noticed in
    // the unaligned locals.
    EXPECT_EQ(screen_at(8, 18) & 0xffffff, 0u);
}

TEST_F(RenderInstance, AlphaHidesBlendsOrIsIgnoredAbove255) {
    struct Case { int alpha; bool drawn; bool opaque; };
    // Zero and below hide the instance, 128 gives a red weaker than RED, and 255 or more draws it
    // opaque.
    for (Case c : {Case{0, false, false}, Case{-4, false, false}, Case{128, true, false},
                   Case{255, true, true}, Case{300, true, true}}) {
        TestInstance &i = show(4, 4, RED, 10, 10);
        i.set(ALPHA, c.alpha);
        gr_render_pass();
        const uint32_t p = screen_at(10, 10);
        EXPECT_EQ((p & 0xff0000) != 0, c.drawn) << c.alpha;
        EXPECT_EQ(p == RED, c.opaque) << c.alpha;
        // The cases share one position, so an instance left alive would show through in the next
        // case.
        librender_instance_destroy_hook(&i.inst);
    }
}

TEST_F(RenderInstance, ResolutionDividesDownwardsOrMultiplies) {
    struct Case { int value, resolution, expected; };
    // A positive resolution divides and rounds down, where plain integer division would round
    // towards zero: -5 / 10 gives -1, not 0. A negative one multiplies by its magnitude, 7 * 2 =
    // 14, and zero leaves the value as it is.
    for (Case c : {Case{-5, 10, -1}, Case{5, 10, 0}, Case{-10, 10, -1}, Case{-11, 10, -2},
                   Case{7, -2, 14}, Case{7, 0, 7}, Case{25, 10, 2}})
        EXPECT_EQ(render_resolve_coord(c.value, c.resolution), c.expected) << c.value << "/" << c.resolution;

    TestInstance &i = show(2, 2, RED, 7, 3);   // drawn at (14, 6): covers 13..14, 5..6
    i.set(RESOLUTION, -2);
    gr_render_pass();
    EXPECT_EQ(screen_at(13, 5), RED);
    EXPECT_EQ(screen_at(14, 6), RED);
    // Would be lit if the resolution were ignored, as the graph would then cover 6..7, 2..3.
    EXPECT_EQ(screen_at(6, 2) & 0xffffff, 0u);
}

TEST_F(RenderInstance, SizeAppliesOnlyWhileBothAxesAre100) {
    TestInstance &i = show(8, 8, RED, 30, 24);
    i.set(SIZE, 200);
    gr_render_pass();
    EXPECT_EQ(lit_columns(24), 16);
    EXPECT_EQ(lit_rows(30), 16);
    // The height tells the cases apart: it returns to 8, whereas a size still in force would keep
    // it at 16.
    i.set(SIZE_X, 50);   // size ignored: half width, natural height
    gr_render_pass();
    EXPECT_EQ(lit_columns(24), 4);
    EXPECT_EQ(lit_rows(30), 8);
}

TEST_F(RenderInstance, StatusAndCoordinateTypeDecideVisibility) {
    struct Case { int status, ctype; bool drawn; };
    // The waiting bit does not hide a running instance, and a frozen one stays visible. Coordinate
    // type 1 hides even a running one.
    for (Case c : {Case{STATUS_RUNNING, 0, true}, Case{STATUS_FROZEN, 0, true},
                   Case{STATUS_RUNNING | STATUS_WAITING_MASK, 0, true}, Case{STATUS_SLEEPING, 0, false},
                   Case{STATUS_KILLED, 0, false}, Case{STATUS_RUNNING, 1, false}}) {
        TestInstance &i = show(4, 4, RED, 10, 10);
        i.words[LOC_STATUS] = c.status;
        i.set(CTYPE, c.ctype);
        gr_render_pass();
        EXPECT_EQ(screen_at(10, 10) == RED, c.drawn) << c.status << " " << c.ctype;
        EXPECT_EQ(i.object()->ready, c.drawn);
        librender_instance_destroy_hook(&i.inst);
    }
}

TEST_F(RenderInstance, NearerInstancesCoverFartherOnesAndTheOldestIsOnTop) {
    TestInstance &near = show(4, 4, RED, 10, 10), &far = show(4, 4, GREEN, 10, 10);
    // A lower z is nearer: -10 is drawn after 5 and covers it, although both share one position.
    near.set(Z, -10);
    far.set(Z, 5);
    gr_render_pass();
    EXPECT_EQ(screen_at(10, 10), RED);

    TestInstance &older = show(4, 4, RED, 40, 10), &newer = show(4, 4, GREEN, 40, 10);
    (void)newer;
    gr_render_pass();
    EXPECT_EQ(screen_at(40, 10), RED);
    older.set(Z, 1);   // to 1 and back: now at the head of z 0, drawn first
    // This pass in between is needed: z is taken over only when the instance is examined, so going
    // to 1 and back without it would leave the order unchanged.
    gr_render_pass();
    older.set(Z, 0);
    gr_render_pass();
    EXPECT_EQ(screen_at(40, 10), GREEN);
}

TEST_F(RenderInstance, InfoReportsChangesOnlyWhenSomethingChanged) {
    TestInstance &i = show(4, 4, RED, 10, 10);
    int ready;
    EXPECT_EQ(info(i, &ready), 1);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(i.at(GRAPH_PTR), 1);
    EXPECT_EQ(i.object()->bbox.x, 8);
    EXPECT_EQ(i.object()->bbox.y, 8);
    // The graph's modified mark counts as a change by itself. No pass runs here to reset it, so it
    // is cleared by hand before expecting 0.
    bitmap_get(0, i.at(GRAPH))->modified = GRAPH_UNCHANGED;
    EXPECT_EQ(info(i, &ready), 0);

    i.set(X, 11);
    EXPECT_EQ(info(i, &ready), 1);
    EXPECT_EQ(i.object()->bbox.x, 9);
    i.set(RESOLUTION, 1);   // same coordinates after resolution
    EXPECT_EQ(info(i, &ready), 0);
    i.set(Z, 3);
    EXPECT_EQ(info(i, &ready), 1);
    EXPECT_EQ(i.object()->z, 3);
    // Moving the control point is reported too, though no local of the instance changed.
    bitmap_set_cpoint(bitmap_get(0, i.at(GRAPH)), 0, 1, 1);
    EXPECT_EQ(info(i, &ready), 1);
    bitmap_get(0, i.at(GRAPH))->modified = GRAPH_UNCHANGED;
    EXPECT_EQ(info(i, &ready), 0);

    i.set(GRAPH, 0);
    // Losing the graph is not reported as a change; it shows only in ready and in the cleared
    // GRAPH_PTR.
    EXPECT_EQ(info(i, &ready), 0);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(i.at(GRAPH_PTR), 0);
    i.set(GRAPH, 999);   // missing graph
    EXPECT_EQ(info(i, &ready), 0);
    EXPECT_EQ(ready, 0);
}

TEST_F(RenderInstance, DrawingResetsTheGraphsModifiedMark) {
    TestInstance &i = show(4, 4, RED, 10, 10);
    Graph *g = bitmap_get(0, i.at(GRAPH));
    g->modified = GRAPH_PIXELS_WRITTEN;
    gr_render_pass();
    EXPECT_EQ(g->modified, GRAPH_UNCHANGED);
}

TEST_F(RenderInstance, RegionClipsTheInstance) {
    TestInstance &i = show(8, 8, RED, 10, 10);   // covers 6..13
    // Of columns 6..13 only 6..9 lie inside the region, which leaves 4.
    region_define(3, 0, 0, 10, 48);                // columns 0..9
    i.set(REGION, 3);
    gr_render_pass();
    EXPECT_EQ(lit_columns(10), 4);
    i.set(REGION, 40);   // outside 1..31: region 0
    gr_render_pass();
    EXPECT_EQ(lit_columns(10), 8);
}

TEST_F(RenderInstance, DrawAtUsesThePaletteHandleAndPutsTheGraphsBack) {
    Graph *src = bitmap_new_syslib(2, 2, 8);
    ASSERT_NE(src, nullptr);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++) pixel<uint8_t>(src, x, y) = 5;
    uint8_t rgb[768] = {};
    // Three bytes per colour: index 5 starts at byte 15 with red, and its blue is byte 17.
    rgb[15] = 255;   // index 5 red
    Palette *own = pal_new_rgb(rgb);
    rgb[15] = 0, rgb[17] = 255;   // index 5 blue
    Palette *other = pal_new_rgb(rgb);
    ASSERT_EQ(pal_map_assign(0, src->code, own), 1);

    Graph *dest = bitmap_new(0, 4, 4, 32);
    gr_clear(dest);
    TestInstance &i = spawn();
    i.set(GRAPH, src->code).set(PALETTE, pal_handle(other));
    // The 2 x 2 graph centred at (1, 1) covers (0, 0), the pixel checked next. Blue there means
    // the instance's palette won over the red one assigned to the graph.
    draw_instance_at(&i.inst, nullptr, 1, 1, dest);
    EXPECT_EQ(pixel<uint32_t>(dest, 0, 0) & 0xffffff, 0x0000ffu);
    // The swap lasts only for the drawing; the graph must keep its own palette for whatever draws
    // it next.
    EXPECT_EQ(src->format->palette, own);

    // The assignment is removed before the palettes are destroyed, so the graph is not left tied
    // to a destroyed one.
    pal_map_remove(0, src->code);
    pal_destroy(own);
    pal_destroy(other);
    bitmap_destroy(dest);
}

}  // namespace
