// Fuzz target for the TXF font loader: the bytes are a font file; a file
// that is read gives consistent glyph tables, image and mip levels.
#include <cmath>
#include <cstdint>

#include "support/FuzzSupport.h"
#include "surface/TexturedFontFile.h"
#include "surface/TexturedFontMipmaps.h"

namespace {

// Feeds arbitrary bytes to the font parser and aborts the run when a result breaks a rule. A
// refused file needs only a reason; an accepted one passes through the header, glyph table, image
// and mip chain checks in turn. The image check comes before the mip check, so the chain is built
// from sides already known to be in range.
constexpr int kSpace = 32;

// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 96 & 95 is
// 64. Zero would pass the bit test too, hence the sign test first.
bool IsPowerOfTwo(int side) {
    return side > 0 && (side & (side - 1)) == 0;
}

void CheckGlyphTables(const LP::GlyphTables& glyphs) {
    fuzz::Require(glyphs.present[kSpace] == 0, "the space counts as present");
    for (const auto* table :
         {&glyphs.advance, &glyphs.texTop, &glyphs.texBottom, &glyphs.texLeft, &glyphs.texRight,
          &glyphs.quadTop, &glyphs.quadBottom, &glyphs.quadLeft, &glyphs.quadRight}) {
        for (const float value : *table)
            fuzz::Require(std::isfinite(value), "a glyph number is not finite");
    }
}

void CheckImage(const LP::TexturedFontFile& file) {
    const LP::FontImage& image = file.image;
    fuzz::Require(image.width >= 1 && image.width <= LP::kMaxTexturedFontSide &&
                      image.height >= 1 && image.height <= LP::kMaxTexturedFontSide,
                  "an image side outside the accepted range");
    // The cast comes before the products, so the size is computed in size_t rather than int. A 4 x
    // 2 image needs 16 bytes.
    fuzz::Require(
        image.luminanceAlpha.size() == 2 * static_cast<std::size_t>(image.width) * image.height,
        "the image is not two bytes per texel");
    // The size check above makes the length even, so i + 1 stays inside the buffer.
    for (std::size_t i = 0; i < image.luminanceAlpha.size(); i += 2) {
        const std::uint8_t luminance = image.luminanceAlpha[i];
        const std::uint8_t alpha = image.luminanceAlpha[i + 1];
        fuzz::Require(luminance == alpha, "a texel's luminance and alpha differ");
        fuzz::Require(file.format == 0 || luminance == 0 || luminance == 255,
                      "a one-bit texel is neither off nor on");
    }
}

void CheckMipChain(const LP::FontImage& image) {
    const std::vector<LP::FontImage> chain = LP::BuildFontMipChain(image);
    // The chain must be empty if either side fails the test, as for 64 x 48.
    if (!IsPowerOfTwo(image.width) || !IsPowerOfTwo(image.height)) {
        fuzz::Require(chain.empty(), "an image whose side is no power of two has levels");
        return;
    }
    fuzz::Require(!chain.empty(), "a power-of-two image has no levels");
    // Halving stops at 1 for each side separately: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
    for (std::size_t level = 1; level < chain.size(); ++level) {
        const LP::FontImage& above = chain[level - 1];
        const LP::FontImage& here = chain[level];
        fuzz::Require(here.width == std::max(1, above.width / 2) &&
                          here.height == std::max(1, above.height / 2),
                      "a level does not halve the one before");
        fuzz::Require(
            here.luminanceAlpha.size() == 2 * static_cast<std::size_t>(here.width) * here.height,
            "a level is not two bytes per texel");
    }
    fuzz::Require(chain.back().width == 1 && chain.back().height == 1,
                  "the last level is not 1 x 1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LP::TexturedFontParse parse = LP::ParseTexturedFontFile(data, size);
    if (!parse.file) {
        fuzz::Require(!parse.error.empty(), "a refused file has no reason");
        return 0;
    }
    const LP::TexturedFontFile& file = *parse.file;
    fuzz::Require(file.format <= 1, "a format other than 0 or 1 is read");
    fuzz::Require(file.ascent > 0, "a maximum ascent that is not positive is read");
    CheckGlyphTables(file.glyphs);
    CheckImage(file);
    CheckMipChain(file.image);
    return 0;
}
