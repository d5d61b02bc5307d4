// The batch: one vertex and index array for the current (texture, blend
// mode) run and the clip rectangle last given to the renderer.
#include "graphics/screen_batch.h"

#include <cstring>
#include <vector>

namespace {

struct Batch {
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    bool geometry = false;
    bool clip_set = false;
    SDL_Rect clip{};
};

Batch batch;

// Quads of one geometry call. SDL keeps every vertex queued since its last
// flush in one array, and a GL driver may walk the whole array for each
// part of a call it draws (Mesa's software rasteriser does), so long runs
// cost more than linearly: runs are cut into calls of at most this many
// quads, each handed to the renderer at once.
constexpr size_t CALL_QUADS = 128;
uint64_t geometry_calls;

}  // namespace

void gr_batch_reset() {
    batch.vertices.clear();
    batch.indices.clear();
    batch.texture = nullptr;
    batch.renderer = nullptr;
    batch.geometry = false;
    batch.clip_set = false;
}

void gr_batch_set_geometry(bool on) {
    gr_batch_flush();
    batch.geometry = on;
}

bool gr_batch_geometry() { return batch.geometry; }

void gr_batch_clip(SDL_Renderer *renderer, const SDL_Rect &rect) {
    if (batch.clip_set && batch.renderer == renderer && !memcmp(&batch.clip, &rect, sizeof rect)) return;
    gr_batch_flush();
    SDL_RenderSetClipRect(renderer, &rect);
    batch.renderer = renderer;
    batch.clip = rect;
    batch.clip_set = true;
}

void gr_batch_quad(SDL_Renderer *renderer, SDL_Texture *texture, SDL_BlendMode mode, SDL_Color colour,
                   const SDL_FPoint pos[4], const SDL_FPoint uv[4]) {
    if (texture != batch.texture || mode != batch.mode || renderer != batch.renderer) {
        gr_batch_flush();
        batch.texture = texture, batch.mode = mode, batch.renderer = renderer;
    }
    if (batch.indices.size() >= CALL_QUADS * 6) gr_batch_flush();
    int first = (int)batch.vertices.size();
    for (int i = 0; i < 4; i++) batch.vertices.push_back({pos[i], colour, uv[i]});
    batch.indices.insert(batch.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void gr_batch_flush() {
    if (batch.indices.empty()) return;
    SDL_SetTextureBlendMode(batch.texture, batch.mode);
    geometry_calls++;
    if (SDL_RenderGeometry(batch.renderer, batch.texture, batch.vertices.data(), (int)batch.vertices.size(),
                           batch.indices.data(), (int)batch.indices.size()) != 0)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Could not draw on the screen (%s)", SDL_GetError());
    SDL_RenderFlush(batch.renderer);
    batch.vertices.clear();
    batch.indices.clear();
}

uint64_t gr_batch_calls() { return geometry_calls; }

SDL_Texture *gr_batch_texture() { return batch.indices.empty() ? nullptr : batch.texture; }

void gr_batch_end() {
    gr_batch_flush();
    if (batch.clip_set && batch.renderer) SDL_RenderSetClipRect(batch.renderer, nullptr);
    batch.clip_set = false;
}
