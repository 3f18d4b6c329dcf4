// Reading textured font files, refusing malformed ones, and the shape of the built-in font.
#include "surface/TexturedFontFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/BuiltInFont.h"
#include "surface/TxfFixture.h"

namespace {

using lptest::TxfFile;
using lptest::TxfGlyph;

LP::TexturedFontParse Parse(const std::vector<std::uint8_t>& bytes) {
    // An empty vector may pass a null pointer here, together with size 0.
    return LP::ParseTexturedFontFile(bytes.data(), bytes.size());
}

// One glyph 'A' whose numbers are all exact binary fractions; its 16-bit
// code carries a high byte that must be dropped.
TxfFile OneGlyphFile(bool bigEndian) {
    TxfFile file;
    file.bigEndian = bigEndian;
    file.width = 8;
    file.height = 8;
    file.ascent = 4;
    // The fields are code, width 3, height 2, offsets -1 and -2, advance 5, and texture position
    // 2, 1. Keeping the low byte of 0x0141 leaves 0x41, which is 'A'.
    file.glyphs = {TxfGlyph{0x0141, 3, 2, -1, -2, 5, 2, 1}};
    // Comes after the sides are set, because the number of texel bytes follows from them.
    file.WithBlankTexels();
    return file;
}

TEST(TexturedFontFile, ReadsGlyphRecordsInEitherByteOrder) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian file" : "little-endian file");
        const LP::TexturedFontParse parse = Parse(OneGlyphFile(bigEndian).Bytes());
        // Stops the test here, since the lines below dereference the file.
        ASSERT_TRUE(parse.file) << parse.error;
        const LP::TexturedFontFile& file = *parse.file;
        // The flag follows the file's byte order, while all the values below must come out the
        // same in both passes.
        EXPECT_EQ(file.byteSwap, bigEndian);
        EXPECT_EQ(file.format, 1u);
        EXPECT_EQ(file.ascent, 4);
        EXPECT_EQ(file.descent, 1);
        EXPECT_EQ(file.image.width, 8);
        EXPECT_EQ(file.image.height, 8);

        const LP::GlyphTables& g = file.glyphs;
        const int a = 'A';
        EXPECT_EQ(g.present[a], 1u);
        // Advances and quad corners are divided by the ascent of 4, so 5 becomes 1.25.
        EXPECT_FLOAT_EQ(g.advance[a], 1.25f);
        // Texture coordinates point at texel centres: x / 8 + 0.5 / 8.
        EXPECT_FLOAT_EQ(g.texLeft[a], 0.3125f);
        // The right edge is 2 + 3 = 5 texels, so 5 / 8 + 0.0625 = 0.6875. The top is 1 + 2 = 3
        // texels, which gives 0.4375.
        EXPECT_FLOAT_EQ(g.texRight[a], 0.6875f);
        EXPECT_FLOAT_EQ(g.texBottom[a], 0.1875f);
        EXPECT_FLOAT_EQ(g.texTop[a], 0.4375f);
        EXPECT_FLOAT_EQ(g.quadLeft[a], -0.25f);
        // The right edge is (-1 + 3) / 4 = 0.5, and the top is (-2 + 2) / 4 = 0.
        EXPECT_FLOAT_EQ(g.quadRight[a], 0.5f);
        EXPECT_FLOAT_EQ(g.quadBottom[a], -0.5f);
        EXPECT_FLOAT_EQ(g.quadTop[a], 0.0f);
        int presentCount = 0;
        for (std::uint32_t flag : g.present) presentCount += flag != 0;
        // One flag in the whole table shows that the record marked no second code.
        EXPECT_EQ(presentCount, 1);
    }
}

TEST(TexturedFontFile, ExpandsBitsLeastSignificantFirstAndBytesAsTheyAre) {
    // Ten texels a row: two bytes per row, the last six bits unused.
    TxfFile bits;
    bits.format = 1;
    bits.width = 10;
    bits.height = 2;
    // The first byte gives 1, 0, 1 and five zeros, and the low two bits of the second give 0, 1.
    // Its six higher bits are set on purpose and must not leak into the next row, which starts at
    // the third byte.
    bits.texels = {0b00000101, 0b11111110, 0b10000000, 0b00000000};
    const auto bitParse = Parse(bits.Bytes());
    ASSERT_TRUE(bitParse.file) << bitParse.error;
    const std::vector<std::uint8_t> on = {255, 255};
    const std::vector<std::uint8_t> off = {0, 0};
    std::vector<std::uint8_t> expected;
    for (int texel : {1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}) {
        // Each texel becomes a luminance and alpha pair with equal values, 255 for a set bit and 0
        // for a clear one.
        const auto& pair = texel ? on : off;
        expected.insert(expected.end(), pair.begin(), pair.end());
    }
    EXPECT_EQ(bitParse.file->image.luminanceAlpha, expected);

    TxfFile bytes;
    bytes.format = 0;
    bytes.width = 3;
    bytes.height = 1;
    // Byte texels keep their value in both halves of the pair, without scaling.
    bytes.texels = {0, 7, 200};
    const auto byteParse = Parse(bytes.Bytes());
    ASSERT_TRUE(byteParse.file) << byteParse.error;
    EXPECT_EQ(byteParse.file->image.luminanceAlpha,
              (std::vector<std::uint8_t>{0, 0, 7, 7, 200, 200}));
}

TEST(TexturedFontFile, SpaceAndCode255NeverCountAsGlyphs) {
    TxfFile file;
    // Dropping the high byte turns 0x0120 into a space and 0x01FF into 255, so the wide forms must
    // be ignored as well.
    file.glyphs = {TxfGlyph{' ', 1, 1, 0, 0, 2, 0, 0}, TxfGlyph{0x0120, 1, 1, 0, 0, 2, 0, 0},
                   TxfGlyph{255, 1, 1, 0, 0, 2, 0, 0}, TxfGlyph{0x01FF, 1, 1, 0, 0, 2, 0, 0},
                   TxfGlyph{'b', 1, 1, 0, 0, 2, 0, 0}, TxfGlyph{'b', 2, 2, 0, 0, 3, 0, 0}};
    file.WithBlankTexels();
    const auto parse = Parse(file.Bytes());
    ASSERT_TRUE(parse.file) << parse.error;
    EXPECT_EQ(parse.file->glyphs.present[' '], 0u);
    // A later record for a code replaces an earlier one.
    EXPECT_EQ(parse.file->glyphs.present['b'], 1u);
    // The second record's advance of 3 over the ascent of 4 gives 0.75, where the first would have
    // given 0.5.
    EXPECT_FLOAT_EQ(parse.file->glyphs.advance['b'], 0.75f);
    int presentCount = 0;
    for (std::uint32_t flag : parse.file->glyphs.present) presentCount += flag != 0;
    // Only 'b' remains. This count also covers code 255, which has no check of its own.
    EXPECT_EQ(presentCount, 1);
}

TEST(TexturedFontFile, AcceptsSidesThatAreNotPowersOfTwo) {
    TxfFile file;
    file.width = 12;
    file.height = 5;
    file.WithBlankTexels();
    const auto parse = Parse(file.Bytes());
    ASSERT_TRUE(parse.file) << parse.error;
    // Twelve bits take two bytes a row in the file, but the expanded image has no row padding: 12
    // * 5 texels of 2 bytes are 120.
    EXPECT_EQ(parse.file->image.luminanceAlpha.size(), 12u * 5u * 2u);
}

struct RefusalCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // A fragment the error must contain, so that a case passes only when it is refused for the
    // intended reason.
    const char* messagePart;
};

std::vector<std::uint8_t> WithoutLastBytes(std::vector<std::uint8_t> bytes, size_t count) {
    // The count must not exceed the size, or the unsigned subtraction wraps round to a huge
    // length.
    bytes.resize(bytes.size() - count);
    return bytes;
}

TEST(TexturedFontFile, RefusesMalformedFilesWithAReason) {
    // Starts from a valid one-glyph file and applies one change, so the refusal can be traced to
    // that change.
    const auto file = [](auto change) {
        TxfFile txf = OneGlyphFile(false);
        change(txf);
        return txf.Bytes();
    };
    const std::vector<RefusalCase> cases = {
        {"no bytes", {}, "header"},
        {"a header cut short",
         WithoutLastBytes(file([](TxfFile& f) {
                              // With glyphs and texels gone only the header is left, so the one
                              // byte cut off belongs to it.
                              f.glyphs.clear();
                              f.texels.clear();
                          }),
                          1),
         "header"},
        {"format 2", file([](TxfFile& f) { f.format = 2; }), "format 2"},
        {"zero width", file([](TxfFile& f) { f.width = 0; }), "texture size"},
        {"zero height", file([](TxfFile& f) { f.height = 0; }), "texture size"},
        {"a side beyond 4096", file([](TxfFile& f) { f.width = 8192; }), "texture size"},
        {"a side with the top bit set", file([](TxfFile& f) { f.height = 0x80000000u; }),
         "texture size"},
        {"zero ascent", file([](TxfFile& f) { f.ascent = 0; }), "ascent"},
        {"negative ascent", file([](TxfFile& f) { f.ascent = -37; }), "ascent"},
        {"more glyphs declared than written", file([](TxfFile& f) {
             // Without texels there are no bytes after the first record that could pass for the
             // second.
             f.declaredGlyphCount = 2;
             f.texels.clear();
         }),
         "glyph records"},
        {"a glyph count that overflows 32-bit arithmetic",
         file([](TxfFile& f) { f.declaredGlyphCount = 0xFFFFFFFFu; }), "glyph records"},
        {"a glyph count that takes texels for a record", file([](TxfFile& f) {
             // At 64 by 8 bits there are 64 texel bytes, enough to be read as a second record. The
             // shortage then shows up at the texels and not at the records.
             f.width = 64;
             f.WithBlankTexels();
             f.declaredGlyphCount = 2;
         }),
         "texels"},
        {"bit texels one byte short", WithoutLastBytes(OneGlyphFile(false).Bytes(), 1), "texels"},
        {"byte texels one byte short",
         WithoutLastBytes(file([](TxfFile& f) {
                              // The blank texels are made again after the format change, since
                              // byte texels need 64 bytes where bits needed 8.
                              f.format = 0;
                              f.WithBlankTexels();
                          }),
                          1),
         "texels"},
        {"a big-endian file with its texels cut", WithoutLastBytes(OneGlyphFile(true).Bytes(), 8),
         "texels"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parse = Parse(c.bytes);
        EXPECT_FALSE(parse.file);
        EXPECT_NE(parse.error.find(c.messagePart), std::string::npos) << parse.error;
    }
    // A null pointer with size 0 must be refused with a message, without being read.
    const auto nullParse = LP::ParseTexturedFontFile(nullptr, 0);
    EXPECT_FALSE(nullParse.file);
    EXPECT_FALSE(nullParse.error.empty());
}

TEST(TexturedFontFile, EveryTruncationOfTheBuiltInFontIsRefused) {
    const std::vector<std::uint8_t> whole(LP::BuiltInFontData(),
                                          LP::BuiltInFontData() + LP::BuiltInFontSize());
    // Runs from no bytes up to one byte short, so it cuts the header, the records and the texels
    // at every position.
    for (size_t size = 0; size < whole.size(); ++size) {
        // A copy of exactly size bytes, so that a read past it is caught by
        // the address sanitizer.
        const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + size);
        const auto parse = LP::ParseTexturedFontFile(prefix.data(), prefix.size());
        ASSERT_FALSE(parse.file) << size << " bytes";
    }
    // Accepting the full length shows that the refusals above came from the missing bytes alone.
    EXPECT_TRUE(LP::ParseTexturedFontFile(whole.data(), whole.size()).file);
}

TEST(BuiltInFont, HasTheShapeOfTheLibrarysFont) {
    const auto parse = LP::ParseTexturedFontFile(LP::BuiltInFontData(), LP::BuiltInFontSize());
    ASSERT_TRUE(parse.file) << parse.error;
    const LP::TexturedFontFile& file = *parse.file;
    EXPECT_EQ(file.format, 1u);
    EXPECT_EQ(file.image.width, 256);
    EXPECT_EQ(file.image.height, 256);
    EXPECT_EQ(file.ascent, 37);
    EXPECT_EQ(file.descent, 12);
    // Counts records, one more than the 80 characters listed below, so not every record ends up as
    // a drawn glyph.
    EXPECT_EQ(file.glyphCount, 81u);

    const std::string drawn =
        "!\"#$%&()*+,./0123456789:;?@ABCDEFGHIJKLMNOPQRSTUVWXYZ^abcdefghijklmnopqrstuvwxyz";
    const LP::GlyphTables& g = file.glyphs;
    for (int code = 0; code < LP::kGlyphTableSize; ++code) {
        SCOPED_TRACE(code);
        // Code 0 is not found, because a std::string search does not see the terminator. Absent
        // characters such as '-' must have no glyph either.
        const bool expected = drawn.find(static_cast<char>(code)) != std::string::npos;
        ASSERT_EQ(g.present[code] != 0, expected);
        if (!expected) continue;
        // All glyphs share one advance, 28 pixels at the ascent of 37, so the font is monospaced.
        EXPECT_FLOAT_EQ(g.advance[code], 28.0f / 37.0f);
        // Every glyph stays within the declared ascent and descent and
        // inside the texture.
        EXPECT_LE(g.quadTop[code], 1.0f);
        EXPECT_GE(g.quadBottom[code], -12.0f / 37.0f);
        EXPECT_LT(g.quadBottom[code], g.quadTop[code]);
        EXPECT_LT(g.quadLeft[code], g.quadRight[code]);
        EXPECT_GE(g.texLeft[code], 0.0f);
        EXPECT_LE(g.texRight[code], 1.0f);
        EXPECT_GE(g.texBottom[code], 0.0f);
        EXPECT_LE(g.texTop[code], 1.0f);
    }
}

}  // namespace
