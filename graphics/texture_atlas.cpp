// Atlas pages: shelf packing, growth, uploads with a repeated border.
//
// A page packs its rectangles on shelves (rows as tall as the first
// rectangle put on them, filled left to right; a rectangle goes on the
// lowest shelf it fits, or on a new one when that shelf is more than twice
// its height and the page has room below); freed rectangles are not
// reused until the page is empty and destroyed. Growing a page doubles its
// side: the shelves keep their places, the new texture is filled again at
// once from its graphs' pixels.
#include "graphics/texture_atlas.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/pixel_format.h"
#include "graphics/screen_batch.h"
#include "graphics/texture.h"

struct AtlasPage {
    uint32_t group, generation;
    SDL_Texture *texture;
    int side;
    std::vector<Graph *> graphs;   // the members, in the order they came
    struct Shelf {
        int y, height, used;
    };
    std::vector<Shelf> shelves;
    int top = 0;   // first row below the shelves
};

namespace {

constexpr int BORDER = 1;

std::atomic<uint32_t> next_group{1};
std::mutex atlas_mutex;          // the page list and every page's members
std::vector<AtlasPage *> pages;

int max_side() {
    int side = ATLAS_MAX_SIDE;
    if (gr_texture_max_width() > 0) side = std::min(side, gr_texture_max_width());
    if (gr_texture_max_height() > 0) side = std::min(side, gr_texture_max_height());
    return side;
}

bool eligible(const Graph *g) {
    if (!g->atlas_group || !g->data || !g->format || !gr_batch_geometry() || !gr_texture_usable()) return false;
    if (g->format->depth != 16 && g->format->depth != 32) return false;
    const int side = std::min(ATLAS_GRAPH_SIDE, max_side() - 2 * BORDER);
    return (int)g->width <= side && (int)g->height <= side;
}

// A free place for a w x h rectangle (border included); false when full.
bool pack(AtlasPage *p, int w, int h, int *x, int *y) {
    AtlasPage::Shelf *best = nullptr;
    for (AtlasPage::Shelf &s : p->shelves)
        if (s.height >= h && s.used + w <= p->side && (!best || s.height < best->height)) best = &s;
    const bool room_below = p->top + h <= p->side && w <= p->side;
    if (best && best->height > 2 * h && room_below) best = nullptr;   // a shelf of its own wastes less
    if (!best && room_below) {
        p->shelves.push_back({p->top, h, 0});
        p->top += h;
        best = &p->shelves.back();
    }
    if (!best) return false;
    *x = best->used, *y = best->y;
    best->used += w;
    return true;
}

// Uploads a member into its rectangle with the border.
bool upload(Graph *g) {
    const int w = (int)g->width, h = (int)g->height, pw = w + 2 * BORDER;
    static thread_local std::vector<uint32_t> block;
    block.resize((size_t)pw * (h + 2 * BORDER));
    for (int row = 0; row < h + 2 * BORDER; row++) {
        uint32_t *out = block.data() + (size_t)row * pw;
        bitmap_texture_row(g, 0, std::clamp(row - BORDER, 0, h - 1), w, out + BORDER);
        out[0] = out[BORDER];
        out[pw - 1] = out[pw - 1 - BORDER];
    }
    const SDL_Rect at = {g->atlas_x - BORDER, g->atlas_y - BORDER, pw, h + 2 * BORDER};
    return SDL_UpdateTexture(g->atlas_page->texture, &at, block.data(), pw * 4) == 0;
}

AtlasPage *new_page(uint32_t group) {
    SDL_Texture *t = gr_texture_new(std::min(ATLAS_FIRST_SIDE, max_side()), std::min(ATLAS_FIRST_SIDE, max_side()));
    if (!t) return nullptr;
    AtlasPage *p = new AtlasPage{group, gr_texture_generation(), t, std::min(ATLAS_FIRST_SIDE, max_side()), {}, {}};
    pages.push_back(p);
    return p;
}

// Doubles the page's side; false when it is at its largest or the texture
// cannot be made (the page stays as it was).
bool grow(AtlasPage *p) {
    const int side = std::min(p->side * 2, max_side());
    if (side <= p->side) return false;
    SDL_Texture *t = gr_texture_new(side, side);
    if (!t) return false;
    gr_batch_flush();   // gathered quads use the old texture
    gr_texture_release(p->texture, p->generation);
    p->texture = t, p->side = side;
    for (Graph *g : p->graphs) {
        g->texture = t;
        upload(g);
    }
    return true;
}

// Finds room in a current page of the group (growing the newest one, then
// opening another); none when no texture can be made.
AtlasPage *room_for(uint32_t group, int w, int h, int *x, int *y) {
    const uint32_t generation = gr_texture_generation();
    AtlasPage *newest = nullptr;
    for (AtlasPage *p : pages) {
        if (p->group != group || p->generation != generation) continue;
        if (pack(p, w, h, x, y)) return p;
        newest = p;
    }
    while (newest && grow(newest))
        if (pack(newest, w, h, x, y)) return newest;
    AtlasPage *p = new_page(group);
    return p && pack(p, w, h, x, y) ? p : nullptr;
}

}  // namespace

uint32_t gr_atlas_new_group() {
    uint32_t id = next_group++;
    return id ? id : next_group++;
}

void bitmap_set_atlas_group(Graph *g, uint32_t group) {
    if (!g || g->atlas_group == group) return;
    bitmap_destroy_textures(g);
    g->atlas_group = group;
    g->texture_stale = 1;
}

bool gr_atlas_place(Graph *g) {
    if (!eligible(g)) return false;
    std::lock_guard<std::mutex> lock(atlas_mutex);
    int x, y;
    AtlasPage *p = room_for(g->atlas_group, (int)g->width + 2 * BORDER, (int)g->height + 2 * BORDER, &x, &y);
    if (!p) return false;
    p->graphs.push_back(g);
    g->atlas_page = p;
    g->atlas_x = x + BORDER, g->atlas_y = y + BORDER;
    g->texture = p->texture;
    g->texture_generation = p->generation;
    return true;
}

void gr_atlas_release(Graph *g) {
    std::lock_guard<std::mutex> lock(atlas_mutex);
    AtlasPage *p = g->atlas_page;
    if (!p) return;
    g->atlas_page = nullptr;
    g->texture = nullptr;
    p->graphs.erase(std::find(p->graphs.begin(), p->graphs.end(), g));
    if (!p->graphs.empty()) return;
    gr_texture_release(p->texture, p->generation);
    pages.erase(std::find(pages.begin(), pages.end(), p));
    delete p;
}

bool gr_atlas_upload(Graph *g) {
    std::lock_guard<std::mutex> lock(atlas_mutex);
    return g->atlas_page && g->data && upload(g);
}

bool gr_atlas_source(const Graph *g, SDL_Rect *rect, int *side) {
    if (!g->atlas_page) return false;
    *rect = {g->atlas_x, g->atlas_y, (int)g->width, (int)g->height};
    *side = g->atlas_page->side;
    return true;
}

int gr_atlas_page_count() {
    std::lock_guard<std::mutex> lock(atlas_mutex);
    return (int)pages.size();
}
