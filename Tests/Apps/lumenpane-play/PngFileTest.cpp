// Tests of the PNG writer: what libpng reads back is what was written.
#include "PngFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "References.h"

namespace play {
namespace {

// Writes pictures with WritePng and compares them with what libpng's own reader returns, so the
// writer is not checked by itself. An empty string means success, other text the reason for a
// refusal.
TEST(PngFile, WritesEveryPixelInRowOrder) {
    RgbImage image{5, 3, {}};
    // 45 bytes, 0 to 220 in steps of 5, no two alike: a swapped channel, pixel or row shows.
    for (int i = 0; i < 5 * 3 * 3; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 5));
    const std::string path = testing::TempDir() + "/png-round-trip.png";
    ASSERT_EQ(WritePng(path, image), "");
    const playtest::RgbPicture back = playtest::ReadPng(path);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.rgb, image.pixels);
    std::filesystem::remove(path);
}

TEST(PngFile, ReportsWhyItCannotWrite) {
    RgbImage image{2, 2, std::vector<std::uint8_t>(12, 7)};
    EXPECT_NE(WritePng("/nonexistent-folder/x.png", image).find("No such file"), std::string::npos);
    RgbImage empty;
    EXPECT_EQ(WritePng(testing::TempDir() + "/empty.png", empty), "the picture has no pixels");
    // 4 x 4 pixels need 48 bytes.
    RgbImage short_{4, 4, std::vector<std::uint8_t>(10)};
    EXPECT_EQ(WritePng(testing::TempDir() + "/short.png", short_), "the picture has no pixels");
}

}  // namespace
}  // namespace play
