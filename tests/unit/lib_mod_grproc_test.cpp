// mod_grproc on a hand-made caller: fixed-point steps, control points in
// the caller's terms (mirrors, angles, scale, resolution) and the failure
// values. Scans and tests between processes run in tests/e2e/lib_grproc.
#include <vector>

#include "core/dcb.h"
#include "core/vm_mem.h"
#include "lib_test_vm.h"
#include "modules/mod_grproc/mod_grproc.h"
#include "render_test_support.h"

extern DlVarFixup mod_grproc_locals_fixup[];

namespace {

using rendertest::FIRST_WORD;
using L = rendertest::Local;

// Words of the caller for each mod_grproc local, in fixup order; the scan
// words borrow render words that no render pass reads here.
constexpr int GRPROC_WORDS[] = {
    LOC_ID, LOC_STATUS, FIRST_WORD + L::CTYPE, FIRST_WORD + L::CNUMBER, FIRST_WORD + L::X,
    FIRST_WORD + L::Y, FIRST_WORD + L::ANGLE, FIRST_WORD + L::SIZE, FIRST_WORD + L::SIZE_X,
    FIRST_WORD + L::SIZE_Y, FIRST_WORD + L::FLAGS, FIRST_WORD + L::RESOLUTION,
    FIRST_WORD + 30, FIRST_WORD + 31, FIRST_WORD + 32,
};

class LibGrproc : public RenderFixture {
protected:
    int saved_local_size = 0;
    int xy = 0;

    void SetUp() override {
        RenderFixture::SetUp();
        saved_local_size = local_size;
        local_size = rendertest::LOCAL_WORDS * 4;
        for (int i = 0; mod_grproc_locals_fixup[i].var; i++) {
            DlVarFixup &f = mod_grproc_locals_fixup[i];
            f.data = GRPROC_WORDS[i] * 4, f.size = 4, f.elements = 1;
        }
        xy = libtest::vm_block(8);
    }
    void TearDown() override {
        for (int i = 0; mod_grproc_locals_fixup[i].var; i++) {
            DlVarFixup &f = mod_grproc_locals_fixup[i];
            f.data = 0, f.size = f.elements = -1;
        }
        vm_free(vm_ptr((uint32_t)xy));
        local_size = saved_local_size;
        mod_grproc_finalize();
        RenderFixture::TearDown();
    }

    static int call(SysFunc f, rendertest::TestInstance &t, std::vector<int> p) { return f(&t.inst, p.data()); }
    // GET_REAL_POINT(n) as (result, x, y).
    std::vector<int> real_point(rendertest::TestInstance &t, int n) {
        const int ok = call(modgrproc_get_real_point, t, {n, xy, xy + 4});
        return {ok, libtest::at<int>(xy)[0], libtest::at<int>(xy)[1]};
    }
};

TEST_F(LibGrproc, FixedPointSteps) {
    struct Case {
        int angle, distance, dx, dy;
    };
    const Case cases[] = {
        {0, 10, 9, 0},        // the fixed-point product loses one unit
        {0, 1, 0, 0},
        {0, -10, -9, 0},
        {90000, 10, 0, -9},   // up: y decreases
        {90000, -10, 0, 9},
        {180000, 100, -99, 0},
        {45000, 100, 70, -70},
    };
    for (const Case &c : cases) {
        auto &t = spawn();
        t.set(L::X, 50).set(L::Y, 50).set(L::RESOLUTION, 10).set(L::ANGLE, c.angle);
        EXPECT_EQ(call(modgrproc_advance, t, {c.distance}), 1);
        EXPECT_EQ(t.at(L::X) - 50, c.dx) << c.angle << " " << c.distance;
        EXPECT_EQ(t.at(L::Y) - 50, c.dy) << c.angle << " " << c.distance;
        auto &u = spawn();
        EXPECT_EQ(call(modgrproc_xadvance, u, {c.angle, c.distance}), 1);
        EXPECT_EQ(u.at(L::X), c.dx);
        EXPECT_EQ(u.at(L::Y), c.dy);
    }
}

TEST_F(LibGrproc, RealPointsFollowMirrorsAnglesScaleAndResolution) {
    Graph *g = solid(20, 20, 0xffff0000);   // centre (10, 10)
    ASSERT_EQ(g->cpoint_count, 0u);
    ASSERT_TRUE(bitmap_add_cpoint(g, 10, 10));
    ASSERT_TRUE(bitmap_add_cpoint(g, 20, 15));   // point 1: offset (10, 5)
    struct Case {
        int flags, angle, size, resolution, x, y, ex, ey;
    };
    const Case cases[] = {
        {0, 0, 100, 0, 100, 100, 110, 105},
        {1, 0, 100, 0, 100, 100, 90, 105},       // horizontal mirror
        {2, 0, 100, 0, 100, 100, 110, 95},       // vertical mirror
        {3, 0, 100, 0, 100, 100, 90, 95},
        // (10, 5) turned a quarter counter-clockwise is (5, -10); the turn's
        // cosine is a hair off 0, so a 5 can truncate to 4 (likewise the sine of
        // a half turn). Mirrors act after
        // the turn.
        {0, 90000, 100, 0, 100, 100, 104, 90},
        {1, 90000, 100, 0, 100, 100, 95, 90},
        {2, 90000, 100, 0, 100, 100, 104, 110},
        {3, 90000, 100, 0, 100, 100, 95, 109},
        {0, 180000, 100, 0, 100, 100, 90, 96},
        {0, 0, 50, 0, 100, 100, 105, 102},       // scaled offsets truncate
        {0, 0, 0, 0, 100, 100, 110, 105},        // size 0 leaves the offset unscaled
        {0, 0, 100, 10, 1009, 1009, 1100, 1050}, // pixel (100, 100), then back to units
        {0, 0, 100, -2, 50, 50, 55, 52},         // pixel (100, 100) -> ((100 + 10) / 2, (100 + 5) / 2)
    };
    for (const Case &c : cases) {
        auto &t = spawn();
        t.set(L::GRAPH, g->code).set(L::FLAGS, c.flags).set(L::ANGLE, c.angle).set(L::SIZE, c.size);
        t.set(L::RESOLUTION, c.resolution).set(L::X, c.x).set(L::Y, c.y);
        EXPECT_EQ(real_point(t, 1), (std::vector<int>{1, c.ex, c.ey}))
            << "flags " << c.flags << " angle " << c.angle << " size " << c.size << " res " << c.resolution;
    }
}

TEST_F(LibGrproc, RealPointZeroIsAddedAndBadPointsFail) {
    Graph *g = solid(9, 7, 0xffff0000);
    auto &t = spawn();
    t.set(L::GRAPH, g->code).set(L::X, 30).set(L::Y, 40).set(L::ANGLE, 30000);
    EXPECT_EQ(real_point(t, 0), (std::vector<int>{1, 30, 40}));
    ASSERT_EQ(g->cpoint_count, 1u);
    EXPECT_EQ(g->cpoints[0].x, 4);
    EXPECT_EQ(g->cpoints[0].y, 3);
    ASSERT_TRUE(bitmap_set_cpoint(g, 3, 1, 1));   // points 1 and 2 stay undefined
    EXPECT_EQ(real_point(t, 2)[0], 0);
    EXPECT_EQ(real_point(t, 4)[0], 0);
    EXPECT_EQ(real_point(t, -1)[0], 0);
    EXPECT_EQ(call(modgrproc_get_real_point, t, {3, 0, xy}), 0);   // bad address
    auto &none = spawn();                                          // no graph
    EXPECT_EQ(real_point(none, 0)[0], 0);
}

TEST_F(LibGrproc, MissingTargetsAndGraphsAnswerNo) {
    auto &t = spawn();
    for (int target : {70000, 1, 0, -2, 200000}) {
        EXPECT_EQ(call(modgrproc_get_angle, t, {target}), -1);
        EXPECT_EQ(call(modgrproc_get_dist, t, {target}), -1);
    }
    Graph *g = solid(4, 4, 0xffff0000);
    auto &with_graph = spawn();
    with_graph.set(L::GRAPH, g->code);
    for (SysFunc f : {modgrproc_collision, modgrproc_collision_box, modgrproc_collision_circle}) {
        for (int target : {-1, 0, 1, 70000}) EXPECT_EQ(call(f, t, {target}), 0);   // caller without graph
        for (int target : {0, 1, 70000, -7}) EXPECT_EQ(call(f, with_graph, {target}), 0);
        EXPECT_EQ(call(f, with_graph, {-1}), 0);   // no mouse variables bound
    }
}

TEST_F(LibGrproc, ExecHookClearsTheScan) {
    auto &t = spawn();
    for (int w = 30; w <= 32; w++) t.words[FIRST_WORD + w] = 77;
    mod_grproc_process_exec_hook(&t.inst);
    for (int w = 30; w <= 32; w++) EXPECT_EQ(t.words[FIRST_WORD + w], 0);
}

}  // namespace
