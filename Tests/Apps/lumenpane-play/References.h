// Independent references of the player's tests: the published BT.709
// equations and PNG files read back with libpng.
#pragma once

#include <png.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace playtest {

// R'G'B' (0..255, not rounded) of a video-range sample of the matrix whose
// luma weights of red and blue are kr and kb.
inline std::array<double, 3> VideoRangeToRgb(int y, int cb, int cr, double kr, double kb) {
    const double kg = 1.0 - kr - kb;
    const double luma = (y - 16) / 219.0, pb = (cb - 128) / 224.0, pr = (cr - 128) / 224.0;
    const double r = luma + 2 * (1 - kr) * pr;
    const double b = luma + 2 * (1 - kb) * pb;
    const double g = (luma - kr * r - kb * b) / kg;
    auto scale = [](double v) {
        return std::fmin(255.0, std::fmax(0.0, v * 255.0));
    };
    return {scale(r), scale(g), scale(b)};
}

// The same for BT.709 (Kr 0.2126, Kb 0.0722).
inline std::array<double, 3> Bt709VideoRangeToRgb(int y, int cb, int cr) {
    return VideoRangeToRgb(y, cb, cr, 0.2126, 0.0722);
}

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
