// Independent references of the player's tests: PNG files read back with
// libpng (the colour equations are Tests/support/ReferenceColour.h).
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace playtest {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* At(int x, int y) const { return &rgb[(y * width + x) * 3]; }
};

// The picture of a PNG file as 8-bit RGB; empty when it cannot be read.
inline RgbPicture ReadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    RgbPicture result;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
    image.format = PNG_FORMAT_RGB;
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) return {};
    result.width = image.width;
    result.height = image.height;
    return result;
}

}  // namespace playtest
