// What a CPU conversion reads and how it samples: the textures a frame's
// bytes form (as the GL path would upload them), the picture kind that
// names how their samples combine, and the sampling of one output axis.
#pragma once

#include <array>
#include <cstdint>

namespace LP::convert {

// Texels of one texture, texelBytes bytes each; row r starts at
// start + r * rowBytes. A bottom-up texture keeps the picture's last row
// first.
struct TexturePlane {
    const std::uint8_t* start = nullptr;
    std::int64_t rowBytes = 0;
    int width = 0;
    int height = 0;
    int texelBytes = 1;
    bool bottomUp = false;
};

// How a picture's textures combine into samples.
enum class PictureKind {
    // Y, U, V planes; chroma at half width and height, sited at the centre
    // of each 2 x 2 block.
    kPlanar420,
    // Y, then U and V of the first field, then U and V of the second; each
    // field's chroma rows cover alternate picture rows.
    kPlanar420Fields,
    // One texture of pixel pairs: two lumas and one chroma pair each,
    // chroma co-sited with the first luma; read linearly along the row.
    kPacked422,
    // One texture of four channels a pixel.
    kPacked444,
};

enum class Filter { kNearest, kLinear };

// The colour step: output red, green and blue are
// sum over k of weights[channel][k] * (sample k + offsets[k]), samples on
// 0..255, rounded to the nearest code and clamped.
struct ColourTransform {
    std::array<std::array<float, 3>, 3> weights{};
    std::array<float, 3> offsets{};
    // Samples are already red, green and blue: the step copies them.
    bool identity = true;
};

// One texture axis as a texture unit samples it: n texels, read at texel
// coordinate c = s * scale - offset for normalised picture coordinate s
// (texel i's centre at c = i), clamped to the edge texels. Nearest
// sampling reads texel floor(c + 0.5).
struct AxisSampling {
    int texels = 0;
    double scale = 0;
    double offset = 0.5;
    Filter filter = Filter::kNearest;
    // Linear weights kept to 1/256, as a texture unit's filter keeps them;
    // false for weights as they come (a program mixing texels itself).
    bool steppedWeights = true;
};

// The two texels and the weight of the second at one output position; one
// texel (second == first) when the weight is 0.
struct Tap {
    int first = 0;
    int second = 0;
    float weight = 0;
};

// The tap of axis at normalised coordinate s.
Tap SampleAxis(const AxisSampling& axis, double s);

// The normalised picture coordinate of output pixel centre i of an output
// of `size` pixels showing the picture from first to last.
inline double OutputCoordinate(double first, double last, int size, int i) {
    return first + (i + 0.5) / size * (last - first);
}

}  // namespace LP::convert
