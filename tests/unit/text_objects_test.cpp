// Text objects: ids, deletion, layout by alignment, display forms of
// variables and the change test the render pass sees.
#include <cstring>

#include "font_test_support.h"
#include "graphics/colour.h"
#include "render/render_object.h"

// Follows text objects from creation through layout to deletion, calling info_text the way the
// render pass does. The layout helper returns whether the object changed since its previous call
// and also stores the new box, so a call uses up the change and the order of calls within a test
// matters. The shown helper returns the string a text currently displays, without laying it out.
// Ids index the texts array directly, and id 0 is never a text: it reports a failed creation and,
// when destroyed, stands for all texts.
class TextObjects : public FontFixture {
protected:
    int font = -1;
    void SetUp() override {
        FontFixture::SetUp();
        font = gr_font_new(CHARSET_CP850, 8, FONT_BITMAP);
        // The minus sign lies below '0' in ASCII, so this loop misses it and it gets its own
        // glyph. W falls inside the range and is replaced afterwards by a larger glyph whose 10
        // rows set the font's maximum height.
        for (int c = '0'; c <= 'z'; c++) set_glyph(font, c, 4, 6, 0, 0, 5, 7);
        set_glyph(font, 'W', 41, 10, 0, 0, 41, 7);
        set_glyph(font, '-', 4, 2, 0, 3, 5, 7);
    }
    // One info call as the render pass makes it; the changed flag.
    static int layout(int id, int *ready = nullptr) {
        // The box is written straight into the render object, where the tests read it back. Ready
        // tells whether there is something to draw.
        TextObject &t = texts[id];
        int r = 0;
        int changed = info_text(&t, &t.object->bbox, t.object, &r);
        if (ready) *ready = r;
        return changed;
    }
    static std::string shown(int id) {
        const char *s = gr_text_display(&texts[id]);
        // A std::string must not be built from a null pointer, so a text without a display form
        // gets a marker instead.
        return s ? s : "<none>";
    }
};


TEST_F(TextObjects, AtMost511TextsAndFreedIdsComeBack) {
    // Ids start at 1, so 512 slots give 511 texts.
    for (int i = 1; i < TEXT_SLOTS; i++) ASSERT_EQ(gr_text_new(font, 0, 0, 0, "x"), i);
    EXPECT_EQ(gr_text_new(font, 0, 0, 0, "x"), 0) << "the 512th text";
    EXPECT_EQ(text_count, 511);
    gr_text_destroy(7);
    EXPECT_EQ(gr_text_new(font, 0, 0, 0, "x"), 7);
    // Destroying id 0 removes all remaining texts and sets the next id back to 1.
    gr_text_destroy(0);
    EXPECT_EQ(text_count, 0);
    EXPECT_EQ(text_nextid, 1);
    EXPECT_EQ(gr_render_object_count(), 0) << "every render object went with its text";
}

TEST_F(TextObjects, DeletingTheTopLowersNextIdPastFreeEntries) {
    for (int i = 0; i < 5; i++) gr_text_new(font, 0, 0, 0, "x");
    gr_text_destroy(3);
    gr_text_destroy(4);
    // Text 5 is still alive, so the next id stays at 6 although 3 and 4 are free. Once 5 goes, it
    // drops past both to 3, just above the live text 2.
    EXPECT_EQ(text_nextid, 6);
    gr_text_destroy(5);
    EXPECT_EQ(text_nextid, 3);
    EXPECT_EQ(text_count, 2);
    gr_text_destroy(9);   // ignored
    gr_text_destroy(4);   // already free
    EXPECT_EQ(text_count, 2);
    EXPECT_EQ(gr_text_new(font, 0, 0, 0, "x"), 3);
}

// Centring subtracts half the size, 100 - 41 / 2 = 80 and 50 - 10 / 2 = 45. Right and bottom
// alignment put the last pixel on the given point, so 100 - 41 + 1 = 60 and 50 - 10 + 1 = 41.
TEST_F(TextObjects, AlignmentPlacesTheBox) {
    struct Case { int align, left, top; };
    // Width 41; the font's maxheight is 10.
    for (Case c : {Case{0, 100, 50}, Case{4, 80, 45}, Case{2, 60, 50}, Case{8, 60, 41}, Case{7, 80, 41}}) {
        int id = gr_text_new2(font, 100, 50, 5, c.align, "W");
        int ready = 0;
        layout(id, &ready);
        EXPECT_EQ(ready, 1);
        EXPECT_EQ(texts[id].left, c.left) << c.align;
        EXPECT_EQ(texts[id].top, c.top) << c.align;
        Region box = texts[id].object->bbox;
        // The box includes its last pixel, hence width - 1 and height - 1.
        EXPECT_EQ(box.x2, c.left + 40);
        EXPECT_EQ(box.y2, c.top + 9);
        gr_text_destroy(id);
    }
    EXPECT_EQ(gr_font_get(font)->maxheight, 10) << "computed once on first use";
}

TEST_F(TextObjects, DisplayFormsOfVariables) {
    uint8_t *mem = (uint8_t *)vm_calloc(1, 64);
    uint32_t a = vm_addr(mem);
    struct Case { int kind; std::vector<uint8_t> bytes; const char *text; };
    // Splits a value into bytes, lowest first, as it lies in little-endian memory.
    auto word = [](uint32_t v) { return std::vector<uint8_t>{(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)}; };
    auto flt = [&](float f) { uint32_t v; memcpy(&v, &f, 4); return word(v); };
    int hello = string_new("hello");
    string_use(hello);
    // The bytes after the short values are junk on purpose: a WORD of FF FF followed by 9, 9 must
    // still show 65535. Byte 200 shows as 200 unsigned and as 200 - 256 = -56 signed. Floats lose
    // trailing zeros but keep one decimal.
    std::vector<Case> cases = {
        {TEXT_INT, word((uint32_t)-42), "-42"},
        {TEXT_FLOAT, flt(1.25f), "1.25"},
        {TEXT_FLOAT, flt(3.0f), "3.0"},
        {TEXT_FLOAT, flt(-0.5f), "-0.5"},
        {TEXT_POINTER, word(0x1234), "00001234"},
        {TEXT_DWORD, word(0xFFFFFFFFu), "4294967295"},
        {TEXT_WORD, {0xFF, 0xFF, 9, 9}, "65535"},
        {TEXT_SHORT, {0xFF, 0xFF, 9, 9}, "-1"},
        {TEXT_BYTE, {200, 1}, "200"},
        {TEXT_SBYTE, {200, 1}, "-56"},
        {TEXT_CHAR, {'Q', 'R'}, "Q"},
        {TEXT_CHARARRAY, {'a', 'b', 'c', 0, 'd'}, "abc"},
        {TEXT_STRING, word((uint32_t)hello), "hello"},
    };
    for (const Case &c : cases) {
        // Cases write between 2 and 5 bytes, so leftovers of the previous case have to be cleared.
        memset(mem, 0, 64);
        memcpy(mem, c.bytes.data(), c.bytes.size());
        int id = gr_text_new_var(font, 0, 0, 0, a, c.kind);
        EXPECT_EQ(shown(id), c.text) << c.kind;
        gr_text_destroy(id);
    }
    int bad = gr_text_new_var(font, 0, 0, 0, 0, TEXT_INT);
    EXPECT_EQ(shown(bad), "<none>") << "an invalid address shows nothing";
    // Starts at 1 so that the test notices if layout does not clear it.
    int ready = 1;
    EXPECT_EQ(layout(bad, &ready), 0);
    EXPECT_EQ(ready, 0);
    vm_free(mem);
}

// An expected 0 after a change proves that the change was reported once and then remembered. Going
// from 5 to 6 keeps the same width, so the test has to compare the value and not just the box.
TEST_F(TextObjects, ChangeTestSeesValuesMovesAndColours) {
    int32_t *v = (int32_t *)vm_calloc(1, 16);
    *v = 5;
    int id = gr_text_new_var(font, 10, 10, 0, vm_addr(v), TEXT_INT);
    EXPECT_EQ(layout(id), 1) << "first layout";
    EXPECT_EQ(layout(id), 0);
    *v = 6;
    EXPECT_EQ(layout(id), 1);
    EXPECT_EQ(layout(id), 0) << "changed once";
    gr_text_move(id, 11, 10);
    EXPECT_EQ(layout(id), 1);
    gr_text_setcolor2(id, 0);
    EXPECT_EQ(layout(id), 1);
    EXPECT_EQ(gr_text_getcolor2(id), 0u);
    // Position stays the same and only z differs, which must count as a change too.
    gr_text_move2(id, 11, 10, 77);
    EXPECT_EQ(layout(id), 1);
    EXPECT_EQ(texts[id].object->z, 77);
    char *chars = (char *)vm_calloc(1, 8);
    strcpy(chars, "ab");
    int arr = gr_text_new_var(font, 0, 0, 0, vm_addr(chars), TEXT_CHARARRAY);
    // Uses up the change of the first layout, so the next result comes from the array kind alone.
    layout(arr);
    EXPECT_EQ(layout(arr), 1) << "character arrays change every frame";
    vm_free(chars);
    vm_free(v);
}

TEST_F(TextObjects, TextsOfAnUnloadedFontHideAndComeBack) {
    int id = gr_text_new(font, 0, 0, 0, "ab");
    int ready = 0;
    layout(id, &ready);
    EXPECT_EQ(ready, 1);
    gr_font_destroy(font);
    layout(id, &ready);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(texts[id].kind, TEXT_STATIC) << "the id is kept";
    // The new font takes over the freed id, which is how the old text finds a font again.
    EXPECT_EQ(gr_font_new(CHARSET_CP850, 8, FONT_BITMAP), font);
    set_glyph(font, 'a', 3, 3, 0, 0, 4, 7);
    layout(id, &ready);
    EXPECT_EQ(ready, 1);
    // Just the 'a' exists in the new font, so "ab" is as wide as its advance, 4.
    EXPECT_EQ(texts[id].width, 4);
    int empty = gr_text_new(font, 0, 0, 0, "");
    layout(empty, &ready);
    EXPECT_EQ(ready, 0);
}

// The colour is taken when the text is created: the first text stays white after the current
// colour turns green. Id 600 is outside the 512 slots and reads as 0.
TEST_F(TextObjects, NewTextsTakeTheCurrentColour) {
    uint32_t green = gr_rgb(0, 255, 0);
    int white = gr_text_new(font, 0, 0, 0, "a");
    gr_text_setcolor(green);
    int id = gr_text_new(font, 0, 0, 0, "a");
    EXPECT_EQ(gr_text_getcolor2(white), 0xFFFFFFFFu);
    EXPECT_EQ(gr_text_getcolor2(id), green);
    EXPECT_EQ(gr_text_getcolor2(600), 0u);
    EXPECT_EQ(texts[id].z, -256) << "text_z when the program has not bound it";
}
