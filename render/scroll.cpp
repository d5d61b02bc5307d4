// Scrolls (see scroll.h).
//
// The program's `scroll[n]` structure is the source of every setting an
// update reads (z, camera, ratio, speed, regions, follow) and receives the
// positions it computes (x0, y0, x1, y1). The engine record keeps only
// numbers and references to engine data: the camera is looked up by id at
// every update, so a dead camera simply stops being followed.
#include "render/scroll.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/instance.h"
#include "core/sysproc.h"
#include "core/fixup.h"
#include "graphics/bitmap.h"
#include "graphics/blit.h"
#include "graphics/clear.h"
#include "graphics/grlib.h"
#include "render/instance_draw.h"
#include "render/render_object.h"
#include "render/video.h"

// Moves and draws scrolling planes: a foreground graph, an optional background graph and the
// instances shown in the scroll. scroll_start registers a render object whose user data is the
// scroll number. In each render pass scroll_info runs scroll_update, which turns the program's
// settings into positions and tile offsets, and scroll_draw later paints from them. The update has
// to come first, since drawing reads the positions and offsets it left in scrolls. Stopping or
// resetting removes the object through its handle in scrolls_objects.
FixupRows scroll_globals, scroll_locals;

ScrollState scrolls[SCROLL_COUNT];
// Render object handle of each scroll, 0 when it has none.
int32_t scrolls_objects[SCROLL_COUNT];

namespace {


// A single unbound row gives false, which turns off both camera following and instance drawing.
bool locals_bound() {
    for (int i = 0; i < SL_COUNT; i++)
        if (scroll_locals[i].size <= 0) return false;
    return true;
}

int32_t loc(Instance *i, ScrollLocal l) { return instance_local<int32_t>(i, scroll_locals[l].data); }

bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Wraps negative positions too, where % alone would give a negative offset: -10 in a 320 wide
// graph gives 310. m must be positive.
int32_t positive_mod(int32_t v, int32_t m) {
    const int32_t r = v % m;
    return r < 0 ? r + m : r;
}

int32_t clamp_to(int64_t v, int64_t lo, int64_t hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return (int32_t)v;
}

// value * 100 / ratio without overflow, truncated to 32 bits like the
// program's own arithmetic would be.
int32_t ratio_scale(int32_t value, int32_t ratio) {
    return ratio ? (int32_t)((int64_t)value * 100 / ratio) : value;
}

// One step of at most `limit` from `from` towards `to`, never past it.
int32_t approach(int32_t from, int32_t to, int64_t limit) {
    // The difference is taken in 64 bits because two far-apart 32-bit positions would overflow.
    // With limit 8, 0 towards 50 gives 8, and 48 towards 50 gives 50.
    const int64_t d = (int64_t)to - from;
    if (d > limit) return (int32_t)(from + limit);
    if (d < -limit) return (int32_t)(from - limit);
    return to;
}

// The graphs of a started scroll; false when the foreground is missing or a
// background is named but missing.
bool scroll_graphs(const ScrollState &s, Graph **fg, Graph **bg) {
    *fg = bitmap_get(s.file, s.graph);
    *bg = s.backgraph ? bitmap_get(s.file, s.backgraph) : nullptr;
    return *fg && (!s.backgraph || *bg);
}

// The scroll-speed limit given by the camera's box against region1/region2.
int64_t camera_limit(const ScrollState &s, const ScrollVars &v, Instance *cam, int64_t limit) {
    // A camera without a graph has no box to test, so the speed limit stands.
    Graph *g = instance_graph(cam);
    if (!g) return limit;
    Region box;
    instance_get_bbox(cam, g, &box);
    // Moves the box from scroll coordinates to coordinates relative to the view: with x0 at 450, a
    // box starting at 500 starts at 50.
    box.x -= v.x0;
    box.x2 -= v.x0;
    box.y -= v.y0;
    box.y2 -= v.y0;
    if (s.region1) {
        const Region &r = *s.region1;
        // While the box overlaps region1 the limit is 0, so the view stands still.
        if (box.x < r.x2 && box.y < r.y2 && box.x2 > r.x && box.y2 > r.y) return 0;
    }
    if (s.region2) {
        const Region &r = *s.region2;
        // Outside region2 the limit becomes the distance to it, replacing the speed: a box ending
        // at 40 above a region starting at 50 allows 10. The first side that matches decides, and
        // that one limit then serves both axes.
        if (box.y2 < r.y) return (int64_t)r.y - box.y2;
        if (box.x2 < r.x) return (int64_t)r.x - box.x2;
        if (box.y > r.y2) return (int64_t)box.y - r.y2;
        if (box.x > r.x2) return (int64_t)box.x - r.x2;
    }
    return limit;
}

void follow_camera(const ScrollState &s, ScrollVars &v, int w, int h) {
    Instance *cam = s.camera ? instance_get(s.camera) : nullptr;
    if (!cam || !locals_bound()) return;
    // Speed 0 means a step so large that it hardly limits; a negative speed counts by its size.
    // The 64-bit type lets even the lowest 32-bit value be negated.
    int64_t limit = v.speed ? (int64_t)v.speed : 9999999;
    if (limit < 0) limit = -limit;
    limit = camera_limit(s, v, cam, limit);
    const int res = loc(cam, SL_RESOLUTION);
    // The target puts the camera in the middle of the view: a camera at 500 in a view 320 wide
    // asks for x0 = 340.
    const int32_t tx = (int32_t)((int64_t)render_resolve_coord(loc(cam, SL_X), res) - w / 2);
    const int32_t ty = (int32_t)((int64_t)render_resolve_coord(loc(cam, SL_Y), res) - h / 2);
    v.x0 = approach(v.x0, tx, limit);
    v.y0 = approach(v.y0, ty, limit);
}

// The tile origin of a plane and its centre for gr_blit.
void plane_centre(Graph *g, int *cx, int *cy) {
    if (g->cpoint_count > 0 && g->cpoints[0].x != CPOINT_UNDEFINED && g->cpoints[0].x >= 0) {
        *cx = g->cpoints[0].x;
        *cy = g->cpoints[0].y;
    } else {
        *cx = (int)(g->width / 2);
        *cy = (int)(g->height / 2);
    }
}

// Tiles `g` over `area` (the scroll's region) starting offset pixels before
// its top-left corner; only tiles that reach `visible` are drawn.
void draw_plane(Graph *dest, const Region *clip, const Region &area, const Region &visible,
                int off_x, int off_y, int flags, int alpha, int r, int gr, int b, Graph *g) {
    int cx, cy;
    plane_centre(g, &cx, &cy);
    const int64_t gw = g->width, gh = g->height;
    int64_t y0 = (int64_t)area.y - off_y, x0 = (int64_t)area.x - off_x;
    // Skips whole tiles before the visible part but keeps the one that reaches into it: from -30
    // with visible.y at 100 and height 64, two tiles are skipped and drawing starts at 98.
    if (visible.y > y0) y0 += ((visible.y - y0) / gh) * gh;
    if (visible.x > x0) x0 += ((visible.x - x0) / gw) * gw;
    // Tiles start up to and including the region's last row and column, so
    // a tile boundary on that row or column leaves no gap.
    const int64_t y_end = (int64_t)std::min(area.y2, visible.y2) + 1;
    const int64_t x_end = (int64_t)std::min(area.x2, visible.x2) + 1;
    // Alpha goes into bits 8 to 15 beside the plane's own flags; only its low byte is used, so 256
    // acts as 0.
    const int bflags = flags | (alpha & 0xFF) << 8 | B_ALPHA;
    for (int64_t y = y0; y < y_end; y += gh)
        for (int64_t x = x0; x < x_end; x += gw)
            gr_blit(dest, clip, (int)(x + cx), (int)(y + cy), bflags, r, gr, b, g);
}

struct Entry {
    Instance *inst;
    int32_t z, id;
};

// Kept between calls so its storage is reused. The instance pointers in it are used only within
// the call that filled it.
std::vector<Entry> draw_list;

void draw_instances(int n, const ScrollState &s, Region *clip, Graph *dest) {
    if (!locals_bound()) return;
    draw_list.clear();
    for (Instance *i = instance_first(); i; i = i->next) {
        if (loc(i, SL_CTYPE) != C_SCROLL) continue;
        // The waiting bits are masked off, so an instance that is running or frozen is drawn
        // whether or not it also waits.
        const int status = loc(i, SL_STATUS) & ~STATUS_WAITING_MASK;
        if (status != STATUS_RUNNING && status != STATUS_FROZEN) continue;
        const uint32_t cn = (uint32_t)loc(i, SL_CNUMBER);
        // A zero mask shows the instance in every scroll; otherwise bit n must be set, so 5
        // selects scrolls 0 and 2.
        if (cn && !(cn & (1u << n))) continue;
        if (draw_list.size() == draw_list.capacity()) draw_list.reserve(draw_list.size() + 16);
        draw_list.push_back({i, loc(i, SL_Z), loc(i, SL_ID)});
    }
    // Larger z is painted first and so ends up behind. Equal z falls back to the lower id first,
    // which keeps the order the same from frame to frame.
    std::sort(draw_list.begin(), draw_list.end(), [](const Entry &a, const Entry &b) {
        return a.z != b.z ? a.z > b.z : a.id < b.id;
    });
    for (const Entry &e : draw_list) {
        const int res = loc(e.inst, SL_RESOLUTION);
        // From scroll coordinates to the destination: an instance at 500 with the region at 20 and
        // x0 at 450 lands at 70.
        const int64_t x = (int64_t)render_resolve_coord(loc(e.inst, SL_X), res) + s.region->x - s.x0;
        const int64_t y = (int64_t)render_resolve_coord(loc(e.inst, SL_Y), res) + s.region->y - s.y0;
        draw_instance_at(e.inst, clip, (int32_t)x, (int32_t)y, dest);
    }
}

int scroll_info(void *user_data, Region *bbox, RenderObject *object, int *ready) {
    const int n = (int)(intptr_t)user_data;
    ScrollState &s = scrolls[n];
    object->z = s.z;
    *ready = 1;
    *bbox = *s.region;
    scroll_update(n);
    // Cleared during the info walk, which finishes before the first draw callback, so nothing
    // drawn into the graph in this pass is wiped.
    if (s.destgraph) {
        Graph *dest = bitmap_get(s.destfile, s.destgraph);
        if (dest) gr_clear_region(dest, s.region);
    }
    return 1;
}

void scroll_draw_cb(void *user_data, Region *clip) { scroll_draw((int)(intptr_t)user_data, clip); }

}  // namespace

namespace {

uint8_t *scroll_vars_bytes(int n) {
    const DlVarFixup &f = scroll_globals[SCROLL_VAR_STRUCTS];
    // A structure smaller than ScrollVars counts as absent, since loading or storing one would run
    // past its end. Loads then fail and stores do nothing.
    if (n < 0 || n >= SCROLL_COUNT || f.size < (int)sizeof(ScrollVars)) return nullptr;
    return fixup_global_bytes(f, sizeof(ScrollVars), n);
}

void set_scroll_reserved(int n, int32_t value) {
    ScrollVars v;
    if (!scroll_vars_load(n, &v)) return;
    v.reserved[0] = value;
    scroll_vars_store(n, v);
}

}  // namespace

bool scroll_vars_load(int n, ScrollVars *out) {
    const uint8_t *p = scroll_vars_bytes(n);
    if (!p) return false;
    *out = mem_load<ScrollVars>(p);
    return true;
}

void scroll_vars_store(int n, const ScrollVars &v) {
    if (uint8_t *p = scroll_vars_bytes(n)) mem_store<ScrollVars>(p, v);
}

ScrollState *scroll_get(int n) {
    if (n < 0 || n >= SCROLL_COUNT || !scrolls[n].active) return nullptr;
    return &scrolls[n];
}

void scroll_start(int n, int file, int graph, int backgraph, int region, int flags,
                  int destfile, int destgraph) {
    if (n < 0 || n >= SCROLL_COUNT) return;
    ScrollState &s = scrolls[n];
    // Starting again wipes the positions and offsets of an earlier run, and its render object is
    // replaced below.
    s = ScrollState{};
    s.active = 1;
    s.file = file;
    s.graph = graph;
    s.backgraph = backgraph;
    // A region number out of range falls back to region 0, so the updates and draws can use the
    // pointer without a test.
    s.region = region_get(in_range(region, 0, REGION_COUNT - 1) ? region : 0);
    s.flags = flags;
    s.destfile = destfile;
    s.destgraph = destgraph;
    // Holds the scroll number plus one while started, so scroll 0 also gives a non-zero value;
    // scroll_stop sets it back to 0.
    set_scroll_reserved(n, n + 1);
    gr_destroy_object(gr_object_from_handle(scrolls_objects[n]));
    RenderObject *o = gr_new_object(0, scroll_info, scroll_draw_cb, (void *)(intptr_t)n);
    scrolls_objects[n] = o ? o->handle : 0;
}

void scroll_stop(int n) {
    if (n < 0 || n >= SCROLL_COUNT || !scrolls_objects[n]) return;
    gr_destroy_object(gr_object_from_handle(scrolls_objects[n]));
    scrolls_objects[n] = 0;
    scrolls[n].active = 0;
    set_scroll_reserved(n, 0);
}

void scroll_update(int n) {
    ScrollState *sp = scroll_get(n);
    ScrollVars v;
    Graph *fg, *bg;
    // Any failure here returns before the state or the program's structure is touched, so both
    // keep their last values.
    if (!sp || !scroll_vars_load(n, &v) || !scroll_graphs(*sp, &fg, &bg)) return;
    ScrollState &s = *sp;
    const int64_t w = (int64_t)s.region->x2 - s.region->x + 1;
    const int64_t h = (int64_t)s.region->y2 - s.region->y + 1;

    s.z = v.z;
    s.camera = v.camera;
    s.ratio = v.ratio;
    s.speed = v.speed;
    // 0 is a valid region number, so a program switches the test off with a number out of range
    // such as -1. The same goes for follow.
    s.region1 = in_range(v.region1, 0, REGION_COUNT - 1) ? region_get(v.region1) : nullptr;
    s.region2 = in_range(v.region2, 0, REGION_COUNT - 1) ? region_get(v.region2) : nullptr;
    s.follow = in_range(v.follow, 0, SCROLL_COUNT - 1) ? &scrolls[v.follow] : nullptr;

    if (s.follow) {
        // The start position comes from the followed scroll's wrapped offset: 300 at ratio 200
        // gives 150. Camera following then moves on from there.
        v.x0 = ratio_scale(s.follow->fg_offset_x, v.ratio);
        v.y0 = ratio_scale(s.follow->fg_offset_y, v.ratio);
    }
    follow_camera(s, v, (int)w, (int)h);

    // Without wrapping the view stays inside the graph: 1000 wide with a 320 wide view allows 0 to
    // 680. A graph narrower than the view gives a negative maximum, which the lower bound turns
    // into 0.
    if (!(s.flags & SCROLL_FG_WRAP_X)) v.x0 = clamp_to(std::min<int64_t>(v.x0, fg->width - w), 0, INT32_MAX);
    if (!(s.flags & SCROLL_FG_WRAP_Y)) v.y0 = clamp_to(std::min<int64_t>(v.y0, fg->height - h), 0, INT32_MAX);
    // Runs after the clamp so the background follows the final foreground position. With ratio 0
    // the program's own x1 and y1 are kept.
    if (v.ratio) {
        v.x1 = ratio_scale(v.x0, v.ratio);
        v.y1 = ratio_scale(v.y0, v.ratio);
    }
    if (bg) {
        if (!(s.flags & SCROLL_BG_WRAP_X)) v.x1 = clamp_to(std::min<int64_t>(v.x1, bg->width - w), 0, INT32_MAX);
        if (!(s.flags & SCROLL_BG_WRAP_Y)) v.y1 = clamp_to(std::min<int64_t>(v.y1, bg->height - h), 0, INT32_MAX);
    }

    // The unwrapped position is kept for placing instances; the wrapped offsets below serve only
    // the tiling and scrolls that follow this one.
    s.x0 = v.x0;
    s.y0 = v.y0;
    s.fg_offset_x = positive_mod(v.x0, (int32_t)fg->width);
    s.fg_offset_y = positive_mod(v.y0, (int32_t)fg->height);
    if (bg) {
        s.bg_offset_x = positive_mod(v.x1, (int32_t)bg->width);
        s.bg_offset_y = positive_mod(v.y1, (int32_t)bg->height);
    }
    scroll_vars_store(n, v);
}

void scroll_draw(int n, Region *clip) {
    ScrollState *sp = scroll_get(n);
    ScrollVars v;
    Graph *fg, *bg;
    // Flags, alpha and colours are read again here, so they apply as they stand at draw time,
    // while positions come from the last update.
    if (!sp || !scroll_vars_load(n, &v) || !scroll_graphs(*sp, &fg, &bg)) return;
    ScrollState &s = *sp;

    Graph *dest = nullptr;
    Region bounds;
    if (s.destgraph) {
        dest = bitmap_get(s.destfile, s.destgraph);
        if (!dest) return;
        bounds = {0, 0, (int32_t)dest->width - 1, (int32_t)dest->height - 1};
    } else {
        bounds = {0, 0, scr_width - 1, scr_height - 1};
    }
    Region rclip = *s.region;
    // The caller's clip applies only to the screen, not to a destination graph.
    if (!dest && clip) region_union(&rclip, clip);
    // Decides only which tiles are tried; the blits themselves are clipped to rclip.
    Region visible = rclip;
    region_union(&visible, &bounds);
    if (region_is_empty(&visible)) return;

    if (bg)
        draw_plane(dest, &rclip, *s.region, visible, s.bg_offset_x, s.bg_offset_y, v.flags2,
                   v.alpha2, v.modr2, v.modg2, v.modb2, bg);
    draw_plane(dest, &rclip, *s.region, visible, s.fg_offset_x, s.fg_offset_y, v.flags1,
               v.alpha1, v.modr1, v.modg1, v.modb1, fg);
    // Drawn last so that instances lie over both planes.
    draw_instances(n, s, &rclip, dest);
}

void scroll_reset_all() {
    for (int n = 0; n < SCROLL_COUNT; n++) {
        // Handle 0 resolves to no object and destroying none is ignored, so scrolls that were not
        // started pass through harmlessly.
        gr_destroy_object(gr_object_from_handle(scrolls_objects[n]));
        scrolls_objects[n] = 0;
        scrolls[n] = ScrollState{};
    }
}
