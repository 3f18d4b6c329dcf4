// The textured font's mipmap chain: averaging, halving and sides that are not powers of two.
#include "surface/TexturedFontMipmaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Feeds small luminance and alpha images to LP::BuildFontMipChain and compares the levels it
// returns by size and by bytes. This helper makes the images, two bytes per texel, row after row.
// The expected chain starts with the input unchanged and halves each side, with one as the floor,
// until it reaches 1 x 1. A size that cannot be halved this way is expected to give an empty
// vector.
LP::FontImage Image(int width, int height, std::vector<std::uint8_t> luminanceAlpha) {
    LP::FontImage image;
    image.width = width;
    image.height = height;
    image.luminanceAlpha = std::move(luminanceAlpha);
    return image;
}

TEST(FontMipChain, AveragesFourTexelsPerLevelWithTruncation) {
    // 4 x 2 texels, (luminance, alpha) each; rows bottom first.
    const LP::FontImage image = Image(4, 2,
                                      {
                                          1, 10, 2, 20, 255, 0, 255, 0,  // row 0
                                          3, 30, 5, 40, 255, 0, 0, 3,    // row 1
                                      });
    const std::vector<LP::FontImage> levels = LP::BuildFontMipChain(image);
    // 4 x 2, 2 x 1 and 1 x 1 make three levels. The assertion ends the test before the indexing
    // below could run past a shorter vector.
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0].luminanceAlpha, image.luminanceAlpha);

    // (1 + 2 + 3 + 5) >> 2 = 2, (10 + 20 + 30 + 40) >> 2 = 25;
    // (255 * 3 + 0) >> 2 = 191, 3 >> 2 = 0.
    EXPECT_EQ(levels[1].width, 2);
    EXPECT_EQ(levels[1].height, 1);
    EXPECT_EQ(levels[1].luminanceAlpha, (std::vector<std::uint8_t>{2, 25, 191, 0}));

    // A single row is used twice: (2 + 191 + 2 + 191) >> 2 = 96,
    // (25 + 0 + 25 + 0) >> 2 = 12.
    EXPECT_EQ(levels[2].width, 1);
    EXPECT_EQ(levels[2].height, 1);
    EXPECT_EQ(levels[2].luminanceAlpha, (std::vector<std::uint8_t>{96, 12}));
}

TEST(FontMipChain, HalvesEachSideDownToOne) {
    // Four texels of 255 add up to 1020, which does not fit in eight bits, so the sum needs a
    // wider type for the average to stay 255.
    const LP::FontImage image = Image(8, 2, std::vector<std::uint8_t>(8 * 2 * 2, 255));
    const std::vector<LP::FontImage> levels = LP::BuildFontMipChain(image);
    const std::vector<std::pair<int, int>> expected = {{8, 2}, {4, 1}, {2, 1}, {1, 1}};
    ASSERT_EQ(levels.size(), expected.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(levels[i].width, expected[i].first);
        EXPECT_EQ(levels[i].height, expected[i].second);
        EXPECT_EQ(levels[i].luminanceAlpha,
                  std::vector<std::uint8_t>(
                      static_cast<size_t>(expected[i].first) * expected[i].second * 2, 255));
    }
    EXPECT_EQ(LP::BuildFontMipChain(Image(1, 1, {9, 9})).size(), 1u);
}

TEST(FontMipChain, SidesThatAreNotPowersOfTwoGetNoLevels) {
    // The byte count matches the size, so the width of 12 is the reason for the refusal; the next
    // case has the bad side in the height.
    EXPECT_TRUE(LP::BuildFontMipChain(Image(12, 8, std::vector<std::uint8_t>(12 * 8 * 2))).empty());
    EXPECT_TRUE(LP::BuildFontMipChain(Image(8, 3, std::vector<std::uint8_t>(8 * 3 * 2))).empty());
    // Zero passes the usual bit test n & (n - 1) == 0, so it needs a case of its own.
    EXPECT_TRUE(LP::BuildFontMipChain(Image(0, 0, {})).empty());
}

}  // namespace
