// Tests of the PNG writer: what libpng reads back is what was written.
#include "PngFile.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

namespace play {
namespace {

RgbImage ReadBack(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    RgbImage result;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
    image.format = PNG_FORMAT_RGB;
    result.width = image.width;
    result.height = image.height;
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) return {};
    return result;
}

TEST(PngFile, WritesEveryPixelInRowOrder) {
    RgbImage image{5, 3, {}};
    for (int i = 0; i < 5 * 3 * 3; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 5));
    const std::string path = testing::TempDir() + "/png-round-trip.png";
    ASSERT_EQ(WritePng(path, image), "");
    const RgbImage back = ReadBack(path);
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, image.pixels);
    std::filesystem::remove(path);
}

TEST(PngFile, ReportsWhyItCannotWrite) {
    RgbImage image{2, 2, std::vector<std::uint8_t>(12, 7)};
    EXPECT_NE(WritePng("/nonexistent-folder/x.png", image).find("No such file"), std::string::npos);
    RgbImage empty;
    EXPECT_EQ(WritePng(testing::TempDir() + "/empty.png", empty), "the picture has no pixels");
    RgbImage short_{4, 4, std::vector<std::uint8_t>(10)};
    EXPECT_EQ(WritePng(testing::TempDir() + "/short.png", short_), "the picture has no pixels");
}

}  // namespace
}  // namespace play
