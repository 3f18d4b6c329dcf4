// Laying out strings in a textured font and fitting debug text into an area.
#include "surface/TexturedFontLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/BuiltInFont.h"

namespace {

constexpr float kX = 100.0f;
constexpr float kY = 50.0f;
constexpr float kSize = 10.0f;
// A fraction of the size, so at size 10 it adds 1 pixel after each glyph.
constexpr float kSpacing = 0.1f;

// Glyphs for 'a', 'B' and '1' only, each half an ascent wide and advancing
// half an ascent, with the pen at their bottom-left corner: at size 10 and
// spacing 0.1 each advances the pen 6 pixels.
LP::GlyphTables ThreeGlyphs() {
    // The left and bottom quad edges are not set below, so the expected pen positions need them to
    // start at zero.
    LP::GlyphTables tables;
    for (unsigned char code : {'a', 'B', '1'}) {
        tables.present[code] = 1;
        tables.advance[code] = 0.5f;
        tables.quadRight[code] = 0.5f;
        tables.quadTop[code] = 1.0f;
        tables.texRight[code] = 0.25f;
        tables.texTop[code] = 0.25f;
    }
    return tables;
}

struct Pen {
    char code;
    float x;
    float y;
};

struct PenCase {
    const char* name;
    std::string text;
    std::vector<Pen> expected;
};

TEST(LayOutString, MovesThePenByGlyphsTabsLineFeedsAndSpaces) {
    // A space adds 5 without spacing, so 100 + 6 + 5 = 111, and a tab adds 40, so 106 + 40 = 146.
    // A line feed takes y from 50 to 40. The code 255 literal is split in two because the
    // following 'a' would otherwise be read as part of the hexadecimal escape.
    const std::vector<PenCase> cases = {
        {"one glyph at the start", "a", {{'a', 100, 50}}},
        {"advance plus spacing", "aB1", {{'a', 100, 50}, {'B', 106, 50}, {'1', 112, 50}}},
        {"an upper-case letter uses the lower-case glyph", "A", {{'a', 100, 50}}},
        {"a lower-case letter uses the upper-case glyph", "b", {{'B', 100, 50}}},
        {"a space advances half a size", "a a", {{'a', 100, 50}, {'a', 111, 50}}},
        {"a tab advances four sizes", "a\ta", {{'a', 100, 50}, {'a', 146, 50}}},
        {"a line feed returns to x one size lower",
         "aa\na",
         {{'a', 100, 50}, {'a', 106, 50}, {'a', 100, 40}}},
        {"a character without a glyph is skipped in place",
         "a-a",
         {{'a', 100, 50}, {'a', 106, 50}}},
        {"code 255 is skipped in place",
         "a\xFF"
         "a",
         {{'a', 100, 50}, {'a', 106, 50}}},
        {"a tab after a line feed", "1A\n\tb", {{'1', 100, 50}, {'a', 106, 50}, {'B', 140, 40}}},
        {"nothing for an empty text", "", {}},
    };
    const LP::GlyphTables tables = ThreeGlyphs();
    for (const PenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto quads = LP::LayOutString(tables, kSpacing, kX, kY, kSize, 0.0f, c.text.c_str());
        ASSERT_EQ(quads.size(), c.expected.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            SCOPED_TRACE(i);
            // The code is that of the glyph used, so an 'A' drawn with the lower-case glyph
            // reports 'a'.
            EXPECT_EQ(quads[i].code, static_cast<unsigned char>(c.expected[i].code));
            // The first strip corner is the bottom left, which equals the pen position for these
            // glyphs.
            EXPECT_FLOAT_EQ(quads[i].strip[0].x, c.expected[i].x);
            EXPECT_FLOAT_EQ(quads[i].strip[0].y, c.expected[i].y);
        }
    }
}

TEST(LayOutString, BuildsAStripWithTheGlyphsTextureCornersAndSkewedTop) {
    LP::GlyphTables tables;
    const int g = 'g';
    tables.present[g] = 1;
    tables.texLeft[g] = 0.125f;
    tables.texRight[g] = 0.25f;
    tables.texBottom[g] = 0.5f;
    tables.texTop[g] = 0.75f;
    tables.quadLeft[g] = 0.1f;
    tables.quadRight[g] = 0.6f;
    tables.quadBottom[g] = -0.25f;
    tables.quadTop[g] = 0.75f;
    // At size 8 the left edge is 10 + 0.8 = 10.8 and the right 10 + 4.8 = 14.8. The bottom is 20 -
    // 2 = 18 and the top 20 + 6 = 26.
    const auto quads = LP::LayOutString(tables, kSpacing, 10.0f, 20.0f, 8.0f, 0.5f, "g");
    ASSERT_EQ(quads.size(), 1u);
    const auto& v = quads[0].strip;
    // Bottom left, top left, bottom right, top right; skew 0.5 moves the
    // top edge 4 pixels right at size 8.
    const float expected[4][4] = {{0.125f, 0.5f, 10.8f, 18.0f},
                                  {0.125f, 0.75f, 14.8f, 26.0f},
                                  {0.25f, 0.5f, 14.8f, 18.0f},
                                  {0.25f, 0.75f, 18.8f, 26.0f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].s, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].t, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].x, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].y, expected[i][3]);
    }
}

TEST(LayOutString, TheBuiltInFontsSpaceAdvancesHalfASize) {
    const auto parse = LP::ParseTexturedFontFile(LP::BuiltInFontData(), LP::BuiltInFontSize());
    ASSERT_TRUE(parse.file);
    const auto quads =
        LP::LayOutString(parse.file->glyphs, kSpacing, 0.0f, 0.0f, 37.0f, 0.0f, "A B");
    ASSERT_EQ(quads.size(), 2u);
    // Takes the glyph's own left offset away again to recover the pen position from the quad
    // corner.
    const float penOfB = quads[1].strip[0].x - 37.0f * parse.file->glyphs.quadLeft['B'];
    // The advance of 'A' is 28 and its spacing 3.7. The space adds half the size, 18.5, with no
    // spacing of its own.
    EXPECT_NEAR(penOfB, 28.0f + 3.7f + 18.5f, 1e-4);
}

struct DebugLayoutCase {
    const char* name;
    std::string text;
    int width;
    int height;
    float size;
};

std::string Repeat(const std::string& part, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += part;
    return text;
}

TEST(DebugTextLayout, ScalesTheWidestLineAndAtLeast21RowsIntoTheArea) {
    // The size is the smaller of width / (0.8 * columns) and height / (1.1 * rows), with at least
    // 21 rows. For example, six columns in 48 pixels give 48 / 4.8 = 10, and 30 rows in 330 give
    // 330 / 33 = 10. A last line after the first counts one extra column even without a line feed,
    // so "cdefgh" is 7 wide and 56 / 5.6 = 10.
    const std::vector<DebugLayoutCase> cases = {
        // min(400 / 8, 300 / 23.1)
        {"ten characters in 400 x 300: the height decides", "0123456789", 400, 300, 12.987013f},
        {"a wide area: the 21 rows decide", "ab", 4000, 231, 10.0f},
        {"a narrow area: the width decides", "0123456789", 80, 3000, 10.0f},
        // The first line counts 2; the others 5 + 1 and 2 + 1.
        {"lines after the first count their line feed", "ab\ncdefg\nhi\n", 48, 10000, 10.0f},
        {"thirty terminated lines use 30 rows", Repeat("abc\n", 30), 10000, 330, 10.0f},
        {"thirty terminated lines of three are four wide", Repeat("abc\n", 30), 32, 10000, 10.0f},
        {"22 line feeds use 22 rows", Repeat("\n", 22), 10000, 242, 10.0f},
        {"a last line without a line feed is measured too", "ab\ncdefgh", 56, 10000, 10.0f},
        {"only a line feed: the height decides", "\n", 100, 231, 10.0f},
    };
    for (const DebugLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = LP::ComputeDebugTextLayout(c.text, c.width, c.height);
        ASSERT_TRUE(layout);
        EXPECT_NEAR(layout->size, c.size, 1e-5);
        EXPECT_FLOAT_EQ(layout->textX, 5.0f);
        // Here y grows upwards, so the first line sits one size below the top edge.
        EXPECT_NEAR(layout->textY, c.height - c.size, 1e-3);
        // The shadow lies a tenth of the size to the right of the text and as far below it.
        EXPECT_NEAR(layout->shadowX, 5.0f + c.size / 10.0f, 1e-5);
        EXPECT_NEAR(layout->shadowY, c.height - c.size - c.size / 10.0f, 1e-3);
    }
}

TEST(DebugTextLayout, TenCharactersIn400By300StartWhereTheNumbersSay) {
    // The size is 300 / 23.1 = 12.987013, so the text starts at 300 - 12.987013 and the shadow is
    // offset by 1.2987013.
    const auto layout = LP::ComputeDebugTextLayout("0123456789", 400, 300);
    ASSERT_TRUE(layout);
    EXPECT_NEAR(layout->textY, 287.01299f, 1e-4);
    EXPECT_NEAR(layout->shadowX, 6.2987013f, 1e-5);
    EXPECT_NEAR(layout->shadowY, 285.71429f, 1e-4);
}

TEST(DebugTextLayout, NothingForAnEmptyTextOrArea) {
    // Without text or without a positive area there is no usable size, so callers must check for a
    // result before using it.
    EXPECT_FALSE(LP::ComputeDebugTextLayout("", 400, 300));
    EXPECT_FALSE(LP::ComputeDebugTextLayout("x", 0, 300));
    EXPECT_FALSE(LP::ComputeDebugTextLayout("x", 400, 0));
    EXPECT_FALSE(LP::ComputeDebugTextLayout("x", -5, 300));
}

}  // namespace
