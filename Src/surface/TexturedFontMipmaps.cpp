// Box-filtered mip levels of a luminance-alpha font image.
#include "surface/TexturedFontMipmaps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "surface/GLDecisions.h"

namespace LP {
namespace {

// Builds the mip chain on the CPU. BuildFontMipChain stores the image as level 0 and keeps
// appending a halved copy of the last level until both sides are 1. HalveImage averages each
// channel of a block of texels separately, rounding down.
constexpr int kChannels = 2;

FontImage HalveImage(const FontImage& previous) {
    FontImage level;
    level.width = std::max(1, previous.width / 2);
    level.height = std::max(1, previous.height / 2);
    level.luminanceAlpha.resize(static_cast<std::size_t>(level.width) * level.height * kChannels);
    const auto texel = [&previous](int column, int row, int channel) -> unsigned {
        return previous
            .luminanceAlpha[(static_cast<std::size_t>(row) * previous.width + column) * kChannels +
                            channel];
    };
    std::uint8_t* out = level.luminanceAlpha.data();
    for (int j = 0; j < level.height; ++j) {
        const int row0 = 2 * j;
        // The remainder changes something only when the side is 1: row 1 then wraps to row 0,
        // which is counted twice, so dividing by 4 stays right.
        const int row1 = (2 * j + 1) % previous.height;
        for (int i = 0; i < level.width; ++i) {
            const int column0 = 2 * i;
            const int column1 = (2 * i + 1) % previous.width;
            for (int channel = 0; channel < kChannels; ++channel) {
                // Four bytes add up to at most 1020, too much for a byte, hence the unsigned sum;
                // 255 + 255 + 255 + 254 = 1019 becomes 254.
                const unsigned sum = texel(column0, row0, channel) + texel(column1, row0, channel) +
                                     texel(column0, row1, channel) + texel(column1, row1, channel);
                *out++ = static_cast<std::uint8_t>(sum >> 2);
            }
        }
    }
    return level;
}

}  // namespace

std::vector<FontImage> BuildFontMipChain(const FontImage& image) {
    std::vector<FontImage> levels;
    if (image.width <= 0 || image.height <= 0 ||
        !IsPowerOfTwo(static_cast<unsigned>(image.width)) ||
        !IsPowerOfTwo(static_cast<unsigned>(image.height)))
        return levels;
    levels.push_back(image);
    // An 8x2 image gives 8x2, 4x1, 2x1 and 1x1.
    while (levels.back().width > 1 || levels.back().height > 1)
        levels.push_back(HalveImage(levels.back()));
    return levels;
}

}  // namespace LP
