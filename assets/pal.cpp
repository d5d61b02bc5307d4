// PAL files and palette sections (see pal.h).
#include "assets/pal.h"

#include <cstring>

#include "assets/asset_file.h"
#include "assets/png.h"
#include "core/bgload.h"
#include "files/file.h"
#include "graphics/bitmap.h"
#include "graphics/palette.h"
#include "graphics/pixel_format.h"

// Reads, writes and replaces 256-colour palettes. gr_read_pal scales the stored 6-bit section to 8
// bits, and the loaders build on its gamma-skipping form. gr_load_pal picks the palette's position
// from the signature and then swaps the system palette for a copy, taking the registry lock only
// around that shared state and not while reading the file.
Palette *gr_read_pal(FileHandle *f) {
    uint8_t rgb[ASSET_PALETTE_SIZE];
    if (file_read(f, rgb, sizeof rgb) < (int)sizeof rgb) return nullptr;
    // 63 becomes 252; the mask and cast drop the high bits, so 64 gives 256 and ends up as 0.
    for (uint8_t &c : rgb) c = (uint8_t)((c * 4) & 0xfc);
    Palette *p = pal_new_rgb(rgb);
    gr_asset_offer_system_palette(p);
    return p;
}

Palette *gr_read_pal_with_gamma(FileHandle *f) {
    Palette *p = gr_read_pal(f);
    if (p) file_seek(f, ASSET_GAMMA_SIZE, SEEK_CUR);
    return p;
}

int gr_save_pal(const char *path, const uint8_t *rgb) {
    if (!path || !rgb) return 0;
    FileHandle *f = file_open(path, "wb");
    if (!f) return 0;
    const int ok = gr_asset_write_signature(f, "pal") && gr_asset_write_palette(f, rgb);
    file_close(f);
    return ok;
}

int gr_save_system_pal(const char *path) {
    uint8_t rgb[ASSET_PALETTE_SIZE];
    {
        // The colours are copied under the lock so that the slower file writing can run without
        // it.
        RegistryLock lock;
        memcpy(rgb, gr_system_rgb(), sizeof rgb);
    }
    return gr_save_pal(path, rgb);
}

// The palette of a PNG image: its own, else a copy of the system colours.
static Palette *png_palette(const char *path) {
    Graph *g = gr_read_png(path);
    if (!g) return nullptr;
    // Copied first because the graph, along with its format, is destroyed on the next line.
    Palette *p = pal_new(g->format->palette);
    bitmap_destroy(g);
    return p;
}

static const AssetSignature PALETTE_AFTER_SIGNATURE[] = {{"fpg", 1}, {"fnt", 1}, {"pal", 1}, {nullptr, 0}};
static const AssetSignature MAP_SIGNATURE[] = {{"map", 1}, {nullptr, 0}};
static const uint8_t PNG_MAGIC[4] = {0x89, 'P', 'N', 'G'};

// Reads the palette a file of any known kind carries; closes the file.
static Palette *read_any_palette(FileHandle *f, const char *path) {
    uint8_t sig[ASSET_SIGNATURE_SIZE];
    Palette *p = nullptr;
    if (file_read(f, sig, sizeof sig) == (int)sizeof sig) {
        if (gr_asset_match(sig, MAP_SIGNATURE)) {
            // A MAP has 40 header bytes (2 + 2 + 4 + 32) between signature and palette, hence its
            // own table and this seek.
            file_seek(f, 48, SEEK_SET);
            p = gr_read_pal_with_gamma(f);
        } else if (gr_asset_match(sig, PALETTE_AFTER_SIGNATURE)) {
            p = gr_read_pal_with_gamma(f);
        } else if (memcmp(sig, PNG_MAGIC, sizeof PNG_MAGIC) == 0) {
            // The PNG reader opens the path itself, so this handle is closed here and the return
            // skips the common close.
            file_close(f);
            return png_palette(path);
        }
    }
    file_close(f);
    return p;
}

Palette *gr_load_pal(const char *path) {
    if (!path) return nullptr;
    FileHandle *f = file_open(path, "rb");
    if (!f) {
        gr_asset_open_error("Could not load palette", path);
        return nullptr;
    }
    // Sampled before reading, because reading a palette can itself install the first system
    // palette, which must not count as an old one to replace.
    Palette *old_system;
    {
        RegistryLock lock;
        old_system = gr_system_palette();
    }
    Palette *p = read_any_palette(f, path);
    if (p && old_system) {
        RegistryLock lock;
        pal_destroy(old_system);
        if (!sys_pixel_format) gr_formats_init();
        if (sys_pixel_format) sys_pixel_format->palette = pal_new(p);
        palette_changed = 1;
    }
    return p;
}
