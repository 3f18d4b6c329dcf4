// Small TXF files written byte by byte for the font tests, in either byte
// order, with every header field under the test's control.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace lptest {

struct TxfGlyph {
    std::uint16_t code = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::int8_t xOffset = 0;
    std::int8_t yOffset = 0;
    std::int8_t advance = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
};

struct TxfFile {
    bool bigEndian = false;
    std::uint32_t format = 1;
    std::uint32_t width = 8;
    std::uint32_t height = 8;
    std::int32_t ascent = 4;
    std::int32_t descent = 1;
    std::vector<TxfGlyph> glyphs;
    // Written as the glyph count instead of glyphs.size() when set.
    std::optional<std::uint32_t> declaredGlyphCount;
    // Written as they are after the records.
    std::vector<std::uint8_t> texels;

    // The texel bytes the format and size call for, all zero.
    TxfFile& WithBlankTexels() {
        const std::uint32_t rowBytes = format == 1 ? (width + 7) / 8 : width;
        texels.assign(static_cast<size_t>(rowBytes) * height, 0);
        return *this;
    }

    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> out = {0xFF, 't', 'x', 'f'};
        Put(out, 0x12345678u, 4);
        Put(out, format, 4);
        Put(out, width, 4);
        Put(out, height, 4);
        Put(out, static_cast<std::uint32_t>(ascent), 4);
        Put(out, static_cast<std::uint32_t>(descent), 4);
        Put(out, declaredGlyphCount.value_or(static_cast<std::uint32_t>(glyphs.size())), 4);
        for (const TxfGlyph& glyph : glyphs) {
            Put(out, glyph.code, 2);
            out.push_back(glyph.width);
            out.push_back(glyph.height);
            out.push_back(static_cast<std::uint8_t>(glyph.xOffset));
            out.push_back(static_cast<std::uint8_t>(glyph.yOffset));
            out.push_back(static_cast<std::uint8_t>(glyph.advance));
            out.push_back(0xEE);  // padding, ignored
            Put(out, static_cast<std::uint16_t>(glyph.x), 2);
            Put(out, static_cast<std::uint16_t>(glyph.y), 2);
        }
        out.insert(out.end(), texels.begin(), texels.end());
        return out;
    }

private:
    void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) const {
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
};

}  // namespace lptest
