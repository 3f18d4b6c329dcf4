// TXF font file reading: header, glyph records and texel expansion.
#include "surface/TexturedFontFile.h"

#include <cstring>

namespace LP {
namespace {

// Turns the bytes of a font file into glyph tables and an image, or into a message saying why it
// was refused. ParseTexturedFontFile works in stages: the header's bytes must exist, its numbers
// must be plausible, and the records and texels must fit the span. FieldReader checks no bounds,
// so each read depends on the stage before it. One reader runs from the header through the
// records, and where it stops is where ExpandTexels begins.
constexpr std::uint32_t kEndiannessWord = 0x12345678;
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kGlyphRecordBytes = 12;
constexpr std::uint32_t kFormatBytePerTexel = 0;
constexpr std::uint32_t kFormatBitPerTexel = 1;
constexpr unsigned char kSpace = 32;
constexpr std::uint8_t kTexelOn = 255;

// Reads fixed-size fields in the file's byte order: as this machine stores
// them, reversed for a file of the other order. Callers check that the
// bytes exist before reading them.
class FieldReader {
public:
    FieldReader(const std::uint8_t* data, bool byteSwap) : mCursor(data), mByteSwap(byteSwap) {}

    std::uint32_t U32() {
        const auto value = Native<std::uint32_t>();
        return mByteSwap ? __builtin_bswap32(value) : value;
    }
    std::uint16_t U16() {
        const auto value = Native<std::uint16_t>();
        return mByteSwap ? __builtin_bswap16(value) : value;
    }
    std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
    std::uint8_t U8() { return *mCursor++; }
    std::int8_t S8() { return static_cast<std::int8_t>(U8()); }
    void Skip(std::size_t bytes) { mCursor += bytes; }
    const std::uint8_t* Position() const { return mCursor; }

private:
    template <typename T>
    T Native() {
        T value;
        // Copied rather than read through a cast pointer, because the cursor may not be aligned
        // for T.
        std::memcpy(&value, mCursor, sizeof value);
        mCursor += sizeof value;
        return value;
    }

    const std::uint8_t* mCursor;
    bool mByteSwap;
};

// The fields stand in file order, from byte 8 to the header's end at byte 32. They are unchecked
// until CheckHeader has passed them.
struct Header {
    std::uint32_t format = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::uint32_t glyphCount = 0;
};

std::string Refusal(const std::string& what) {
    return "TXF font refused: " + what;
}

// Later steps rely on these limits: ReadGlyphRecord divides by both sides and the ascent, and the
// side limit keeps the expanded image to at most 4096 x 4096 x 2 bytes.
std::optional<std::string> CheckHeader(const Header& header) {
    if (header.format != kFormatBytePerTexel && header.format != kFormatBitPerTexel)
        return Refusal("format " + std::to_string(header.format) + " is neither 0 nor 1");
    const auto sideOk = [](std::uint32_t side) {
        return side >= 1 && side <= static_cast<std::uint32_t>(kMaxTexturedFontSide);
    };
    if (!sideOk(header.width) || !sideOk(header.height))
        return Refusal("texture size " + std::to_string(header.width) + " x " +
                       std::to_string(header.height) + " is outside 1.." +
                       std::to_string(kMaxTexturedFontSide));
    if (header.ascent <= 0)
        return Refusal("maximum ascent " + std::to_string(header.ascent) + " is not positive");
    return std::nullopt;
}

std::optional<std::string> CheckLength(const char* part, std::uint64_t needed,
                                       std::uint64_t available) {
    if (needed <= available) return std::nullopt;
    return Refusal(std::string(part) + " need " + std::to_string(needed) + " bytes, the file has " +
                   std::to_string(available));
}

// Each row starts on a whole byte, so a row of 10 texels takes 2 bytes at one bit per texel and 10
// bytes otherwise.
std::uint64_t TexelBytes(const Header& header) {
    const std::uint64_t rowBytes =
        header.format == kFormatBitPerTexel ? (header.width + 7) / 8 : header.width;
    return rowBytes * header.height;
}

void ReadGlyphRecord(FieldReader& reader, const Header& header, GlyphTables& tables) {
    // Only the low byte counts, so code 321 lands on 65. A later record with the same code
    // overwrites the earlier one.
    const unsigned code = reader.U16() & 0xFF;
    const float width = reader.U8();
    const float height = reader.U8();
    const float xOffset = reader.S8();
    const float yOffset = reader.S8();
    const float advance = reader.S8();
    reader.Skip(1);
    const float x = reader.S16();
    const float y = reader.S16();
    // Leaves only after all 12 bytes have been consumed; returning sooner would misalign every
    // following record.
    if (code >= static_cast<unsigned>(kGlyphTableSize)) return;

    const float imageWidth = static_cast<float>(header.width);
    const float imageHeight = static_cast<float>(header.height);
    const float ascent = static_cast<float>(header.ascent);
    tables.present[code] = 1;
    tables.advance[code] = advance / ascent;
    // Both edges move by half a texel, so the width is unchanged: x 10 and width 8 in a 64-texel
    // image give 10.5 / 64 and 18.5 / 64.
    tables.texLeft[code] = x / imageWidth + 0.5f / imageWidth;
    tables.texRight[code] = (x + width) / imageWidth + 0.5f / imageWidth;
    tables.texBottom[code] = y / imageHeight + 0.5f / imageHeight;
    tables.texTop[code] = (y + height) / imageHeight + 0.5f / imageHeight;
    // Dividing by the ascent lets the drawing size scale the quad directly. With ascent 20, a y
    // offset of -5 and height 25 give bottom -0.25 and top 1.0.
    tables.quadLeft[code] = xOffset / ascent;
    tables.quadRight[code] = (xOffset + width) / ascent;
    tables.quadBottom[code] = yOffset / ascent;
    tables.quadTop[code] = (yOffset + height) / ascent;
}

FontImage ExpandTexels(const std::uint8_t* texels, const Header& header) {
    FontImage image;
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    image.luminanceAlpha.resize(static_cast<std::size_t>(header.width) * header.height * 2);
    std::uint8_t* out = image.luminanceAlpha.data();
    const std::size_t rowBytes = (header.width + 7) / 8;
    for (std::uint32_t row = 0; row < header.height; ++row) {
        for (std::uint32_t column = 0; column < header.width; ++column) {
            // The value is written twice, as luminance and as alpha, so an unset texel is also
            // transparent.
            std::uint8_t value;
            if (header.format == kFormatBitPerTexel) {
                const std::uint8_t bits = texels[row * rowBytes + column / 8];
                // The lowest bit is the leftmost texel: column 10 is bit 2 of the row's second
                // byte.
                value = ((bits >> (column % 8)) & 1) ? kTexelOn : 0;
            } else {
                value = texels[static_cast<std::size_t>(row) * header.width + column];
            }
            *out++ = value;
            *out++ = value;
        }
    }
    return image;
}

}  // namespace

TexturedFontParse ParseTexturedFontFile(const std::uint8_t* data, std::size_t size) {
    TexturedFontParse result;
    if (!data || size < kHeaderBytes) {
        result.error = Refusal("the file has " + std::to_string(size) +
                               " bytes, fewer than the header's " + std::to_string(kHeaderBytes));
        return result;
    }
    FieldReader probe(data + 4, false);
    // The word is read unswapped, so it matches only when the file has this machine's byte order;
    // any other value selects swapping for all later fields.
    const bool byteSwap = probe.U32() != kEndiannessWord;
    FieldReader reader(data + 8, byteSwap);
    Header header;
    header.format = reader.U32();
    header.width = reader.U32();
    header.height = reader.U32();
    // Read as unsigned and then made signed, so a value with the top bit set turns negative and
    // CheckHeader refuses it as an ascent.
    header.ascent = static_cast<std::int32_t>(reader.U32());
    header.descent = static_cast<std::int32_t>(reader.U32());
    header.glyphCount = reader.U32();
    if (auto error = CheckHeader(header)) {
        result.error = *error;
        return result;
    }

    // Computed in 64 bits because the count comes straight from the file: 357913942 records would
    // wrap to 8 bytes in 32 bits and pass the length check.
    const std::uint64_t recordsEnd =
        kHeaderBytes + static_cast<std::uint64_t>(header.glyphCount) * kGlyphRecordBytes;
    if (auto error = CheckLength("the glyph records", recordsEnd, size)) {
        result.error = *error;
        return result;
    }
    if (auto error =
            CheckLength("the glyph records and texels", recordsEnd + TexelBytes(header), size)) {
        result.error = *error;
        return result;
    }

    TexturedFontFile file;
    file.format = header.format;
    file.ascent = header.ascent;
    file.descent = header.descent;
    file.glyphCount = header.glyphCount;
    file.byteSwap = byteSwap;
    for (std::uint32_t i = 0; i < header.glyphCount; ++i)
        ReadGlyphRecord(reader, header, file.glyphs);
    // Clearing the space after the records are read makes LayOutString move the pen by its fixed
    // space advance instead of drawing a quad.
    file.glyphs.present[kSpace] = 0;
    file.image = ExpandTexels(reader.Position(), header);
    result.file = std::move(file);
    return result;
}

}  // namespace LP
