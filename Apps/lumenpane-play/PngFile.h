// Writing an RGB picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace play {

// Eight-bit RGB, rows top first, three bytes a pixel, no padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Writes image to path (replacing it). Empty on success, else why not.
std::string WritePng(const std::string& path, const RgbImage& image);

}  // namespace play
