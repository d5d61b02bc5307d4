// The sprite benchmark's picture drawn with SDL alone: the calls the engine
// makes for bench/sprites/sprites.oasm, in the same order, without the
// virtual machine, the instances or the render objects.
//
//   sprites_plain [N [FRAMES [BMP]]]   (default 1000 sprites, 100 frames)
//
// With BMP the last frame is also written to that file (before it is
// presented, as the engine's --screenshot takes it), to check that both
// programs draw the same picture.
//
// Window and renderer are made as the video mode makes them: the offscreen
// or dummy video driver gets the "software" renderer without framebuffer
// acceleration, any other driver "opengles2"; SDL_RENDER_DRIVER in the
// environment overrides the choice; batching is on; textures are sampled
// "linear" (the engine's default scale quality; SCALE_QUALITY 0, 1 or 2 in
// the environment chooses as it does for the engine). Each frame clears the
// target, copies the 640 x 480 background texture without blending, then
// each sprite's 32 x 32 ARGB texture with the per-copy state the engine sets
// (clip rectangle, blend mode, alpha and colour modulation), and presents.
// Prints the frames per second of the frame loop; time the whole process
// for figures comparable with the engine's.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int SCREEN_W = 640, SCREEN_H = 480, SPRITE_SIZE = 32;
constexpr uint32_t SPRITE_PIXEL = 0xc8ff8000u;   // orange, alpha 200

struct Sprite {
    int x, y, angle, size;
};

// Sprite i as the benchmark program places it.
Sprite sprite_at(int i) {
    Sprite s{(i * 37) % SCREEN_W, (i * 91) % SCREEN_H, 0, 100};
    if (i & 1) s.angle = (int)(((long long)i * 7919) % 360000), s.size = 50 + i % 101;
    return s;
}

SDL_Texture *filled_texture(SDL_Renderer *r, int w, int h, uint32_t pixel) {
    SDL_Texture *t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    std::vector<uint32_t> pixels((size_t)w * h, pixel);
    SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
    return t;
}

// One textured copy with the state the engine's renderer path sets around it.
void copy(SDL_Renderer *r, SDL_Texture *t, SDL_BlendMode mode, const SDL_Rect &dst, double rot,
          const SDL_Point *centre) {
    static const SDL_Rect screen = {0, 0, SCREEN_W, SCREEN_H};
    SDL_Rect old;
    bool had = SDL_RenderIsClipEnabled(r);
    SDL_RenderGetClipRect(r, &old);
    SDL_RenderSetClipRect(r, &screen);
    SDL_SetTextureBlendMode(t, mode);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_RenderCopyEx(r, t, nullptr, &dst, rot, centre, SDL_FLIP_NONE);
    SDL_RenderSetClipRect(r, had ? &old : nullptr);
}

void draw_sprite(SDL_Renderer *r, SDL_Texture *t, const Sprite &s) {
    if (s.angle == 0 && s.size == 100) {
        SDL_Rect dst = {s.x - SPRITE_SIZE / 2, s.y - SPRITE_SIZE / 2, SPRITE_SIZE, SPRITE_SIZE};
        copy(r, t, SDL_BLENDMODE_BLEND, dst, 0.0, nullptr);
        return;
    }
    int ws = (int)(SPRITE_SIZE * s.size * 0.01), c = (int)(SPRITE_SIZE * s.size * 0.005);
    SDL_Rect dst = {s.x - c, s.y - c, ws, ws};
    SDL_Point centre = {c, c};
    copy(r, t, SDL_BLENDMODE_BLEND, dst, -s.angle / 1000.0, &centre);
}

bool headless_driver() {
    const char *d = SDL_GetCurrentVideoDriver();
    return d && (!strcmp(d, "offscreen") || !strcmp(d, "dummy"));
}

}  // namespace

// The renderer's picture as a BMP file.
void save_frame(SDL_Renderer *r, const char *path) {
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_W, SCREEN_H, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0 ||
        SDL_SaveBMP(s, path) != 0)
        fprintf(stderr, "could not write %s: %s\n", path, SDL_GetError());
    SDL_FreeSurface(s);
}

int main(int argc, char **argv) {
    int n = argc > 1 ? atoi(argv[1]) : 1000, frames = argc > 2 ? atoi(argv[2]) : 100;
    if (n < 0 || frames <= 0) {
        fprintf(stderr, "usage: sprites_plain [N [FRAMES [BMP]]]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window *window = SDL_CreateWindow("sprites_plain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_W,
                                          SCREEN_H, SDL_WINDOW_SHOWN);
    if (!window) {
        fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    bool soft = headless_driver();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, soft ? "software" : "opengles2");
    if (soft) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    static const char *const qualities[] = {"nearest", "linear", "best"};
    const char *q = getenv("SCALE_QUALITY");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY,
                q && q[0] >= '0' && q[0] <= '2' && !q[1] ? qualities[q[0] - '0'] : qualities[1]);
    SDL_Renderer *r = SDL_CreateRenderer(window, -1, soft ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    if (!r) {
        fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r, &info);
    SDL_Texture *background = filled_texture(r, SCREEN_W, SCREEN_H, 0);
    SDL_Texture *sprite = filled_texture(r, SPRITE_SIZE, SPRITE_SIZE, SPRITE_PIXEL);
    if (!background || !sprite) {
        fprintf(stderr, "SDL_CreateTexture: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<Sprite> sprites;
    for (int i = 0; i < n; i++) sprites.push_back(sprite_at(i));

    const SDL_Rect whole = {0, 0, SCREEN_W, SCREEN_H};
    Uint64 t0 = SDL_GetPerformanceCounter();
    for (int f = 0; f < frames; f++) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        copy(r, background, SDL_BLENDMODE_NONE, whole, 0.0, nullptr);
        for (const Sprite &s : sprites) draw_sprite(r, sprite, s);
        SDL_RenderSetClipRect(r, nullptr);
        if (argc > 3 && f == frames - 1) save_frame(r, argv[3]);
        SDL_RenderPresent(r);
    }
    double secs = (double)(SDL_GetPerformanceCounter() - t0) / (double)SDL_GetPerformanceFrequency();
    printf("%s: %d sprites, %d frames, %.1f fps\n", info.name, n, frames, secs > 0 ? frames / secs : 0.0);
    SDL_DestroyTexture(sprite);
    SDL_DestroyTexture(background);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
