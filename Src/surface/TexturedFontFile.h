// Reading a font file in the TXF layout into glyph tables and a
// luminance-alpha image, from a byte span and without GL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LP {

// The glyph tables cover character codes 0 to 254; code 255 has no entry.
constexpr int kGlyphTableSize = 255;
// Font images larger than this on either side are refused as implausible.
constexpr int kMaxTexturedFontSide = 4096;

// Per-character glyph geometry. Offsets and advances are in units of the
// font's maximum ascent; texture coordinates are 0..1 of the image.
struct GlyphTables {
    // Non-zero when the character code has a glyph to draw.
    std::array<std::uint32_t, kGlyphTableSize> present{};
    std::array<float, kGlyphTableSize> advance{};
    std::array<float, kGlyphTableSize> texTop{};
    std::array<float, kGlyphTableSize> texBottom{};
    std::array<float, kGlyphTableSize> texLeft{};
    std::array<float, kGlyphTableSize> texRight{};
    std::array<float, kGlyphTableSize> quadTop{};
    std::array<float, kGlyphTableSize> quadBottom{};
    std::array<float, kGlyphTableSize> quadLeft{};
    std::array<float, kGlyphTableSize> quadRight{};
};

// An image of two bytes per texel (luminance, alpha), rows bottom first.
struct FontImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> luminanceAlpha;
};

struct TexturedFontFile {
    // The header's numbers: texel format (0 byte, 1 bit per texel),
    // maximum ascent and descent in texels, number of glyph records.
    std::uint32_t format = 0;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::uint32_t glyphCount = 0;
    GlyphTables glyphs;
    // Level 0 of the texture: the file's texels expanded to two bytes.
    FontImage image;
    // The file was written in the other byte order.
    bool byteSwap = false;
};

// Either a file or the reason it was refused.
struct TexturedFontParse {
    std::optional<TexturedFontFile> file;
    std::string error;
};

// Reads size bytes at data (data may be null when size is 0). Refuses, with
// a message, a file too short for its header, its glyph records or its
// texel data, a format other than 0 or 1, a side outside 1..4096 and an
// ascent that is not positive; reads nothing outside the span. Glyph
// records for code 255 are ignored; the space never counts as present.
// Sides that are not powers of two are accepted (the font then draws
// untextured).
TexturedFontParse ParseTexturedFontFile(const std::uint8_t* data, std::size_t size);

}  // namespace LP
