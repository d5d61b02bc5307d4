// BDF text fonts (read only): the subset STARTCHAR, ENCODING, DWIDTH, BBX,
// BITMAP and ENDCHAR. Glyphs become 1-bit graphs whose width is rounded up
// to whole bytes; offsets are shifted so that the tallest glyph's top is at
// row 0. Glyphs larger than GLYPH_MAX_SIDE in either direction mark the
// file as damaged.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/asset_file.h"
#include "assets/font.h"
#include "assets/text.h"
#include "files/file.h"
#include "graphics/bitmap.h"

namespace {

constexpr int LINE_MAX = 2048;
constexpr int GLYPH_MAX_SIDE = 4096;

struct BdfGlyph {
    int code = -1;
    int bbx[4] = {0, 0, 0, 0};   // width, height, x offset, y offset (upwards)
    int adv[2] = {0, 0};
};

bool keyword(const char *line, const char *word) { return strncmp(line, word, strlen(word)) == 0; }

// Up to n numbers, each taken only when a space precedes it; the others keep their values.
void read_numbers(const char *p, int *v, int n) {
    for (int k = 0; k < n && *p == ' '; k++) {
        char *end;
        long x = strtol(p, &end, 10);
        if (end == p) break;
        v[k] = text_clamp(x);
        p = end;
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = (char)tolower((unsigned char)c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
}

bool read_line(FileHandle *fp, char *buf) {
    if (file_gets(fp, buf, LINE_MAX) <= 0) return false;
    size_t n = strlen(buf);
    if (n && buf[n - 1] == '\n') buf[n - 1] = 0;
    return true;
}

// Reads the glyph's rows into a new graph; false at a premature end of file.
bool read_bitmap(FileHandle *fp, Graph *g, char *buf) {
    for (uint32_t y = 0; y < g->height; y++) {
        if (!read_line(fp, buf)) return false;
        uint8_t *row = (uint8_t *)g->data + (size_t)y * g->pitch;
        memset(row, 0, g->pitch);
        size_t len = strlen(buf);
        for (int k = 0; 2 * (size_t)k + 1 < len + 0 && 8 * k < (int)g->width; k++)
            row[k] = (uint8_t)(hex_digit(buf[2 * k]) << 4 | hex_digit(buf[2 * k + 1]));
    }
    return true;
}

int fail(FileHandle *fp, int id, const char *path, const char *why) {
    file_close(fp);
    if (id >= 0) font_discard(id);
    if (why) gr_asset_error("BDF font", path, why);
    return -1;
}

}  // namespace

int gr_load_bdf(const char *path) {
    if (!path) return -1;
    FileHandle *fp = file_open(path, "rb");   // binary, so that packed files are found too
    if (!fp) {
        gr_asset_open_error("BDF font", path);
        return -1;
    }
    int id = font_new_pending(CHARSET_ISO8859, 1, FONT_BITMAP);
    if (id < 0) return fail(fp, -1, path, nullptr);
    Font *f = font_record(id);
    std::vector<char> line(LINE_MAX);
    char *buf = line.data();
    int default_adv[2] = {0, 0};
    bool in_char = false;
    int min_yoffset = 0;
    BdfGlyph cur;
    while (read_line(fp, buf)) {
        if (keyword(buf, "STARTCHAR")) {
            // A glyph starts with no code, no rows and the default advance;
            // the other BBX numbers carry over from the glyph before, so a
            // BBX line may give only the first ones.
            in_char = true;
            cur.code = -1;
            cur.bbx[1] = 0;
            cur.adv[0] = default_adv[0];
            cur.adv[1] = default_adv[1];
        } else if (keyword(buf, "ENCODING ")) {
            int v[2] = {-1, -1};
            read_numbers(buf + 8, v, 2);
            cur.code = v[0] == -1 ? v[1] : v[0];
        } else if (keyword(buf, "DWIDTH ")) {
            read_numbers(buf + 6, in_char ? cur.adv : default_adv, 2);
        } else if (keyword(buf, "BBX ")) {
            read_numbers(buf + 3, cur.bbx, 4);
        } else if (keyword(buf, "ENDCHAR")) {
            in_char = false;
        } else if (keyword(buf, "BITMAP") && cur.code >= 0 && cur.code <= 255 && cur.bbx[1] > 0) {
            if (cur.bbx[0] < 0 || cur.bbx[0] > GLYPH_MAX_SIDE || cur.bbx[1] > GLYPH_MAX_SIDE)
                return fail(fp, id, path, "damaged glyph size");
            FontGlyph &gl = f->glyph[cur.code];
            gl.xadvance = cur.adv[0];
            gl.yadvance = cur.adv[1];
            gl.xoffset = cur.bbx[2];
            gl.yoffset = text_clamp(-((int64_t)cur.bbx[3] + cur.bbx[1]));
            if (gl.yoffset < min_yoffset) min_yoffset = gl.yoffset;
            font_glyph_release(f, cur.code);
            int width = (cur.bbx[0] + 7) / 8 * 8;
            Graph *g = bitmap_new(cur.code, width ? width : 8, cur.bbx[1], 1);
            if (!g) return fail(fp, id, path, "out of memory");
            gl.bitmap = g;
            bitmap_add_cpoint(g, 0, 0);
            if ((int)g->width > f->maxwidth) f->maxwidth = (int)g->width;
            if ((int)g->height > f->maxheight) f->maxheight = (int)g->height;
            const int64_t start = file_pos(fp);
            if (!read_bitmap(fp, g, buf)) {
                char why[ASSET_WHY_SIZE];
                return fail(fp, id, path, gr_asset_truncated(why, "glyph", fp, start, 0));
            }
            g->texture_stale = 1;
        }
    }
    file_close(fp);
    for (FontGlyph &gl : f->glyph) gl.yoffset = text_clamp((int64_t)gl.yoffset - min_yoffset);
    font_fix_space_advance(f);
    font_publish(id);
    return id;
}
