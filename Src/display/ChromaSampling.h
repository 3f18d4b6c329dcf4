// Where the chroma samples of subsampled formats sit, and the texture
// coordinates at which the bilinear-chroma programs read them.
#pragma once

#include <array>

#include "qrvmediatypes/PixelFormat.h"

namespace LP {

// The position of a format's chroma sample (0, 0) in luma samples (luma
// sample n at n, of the field's own rows for field pictures); chroma
// sample (i, j) then sits two luma samples per index further on each
// subsampled axis.
struct ChromaSiting {
    float x = 0.0f;
    float y = 0.0f;
};

// Planar MPEG-2 arrangements: co-sited with the even luma samples
// horizontally, midway between two rows vertically. Planar MPEG-4
// arrangements: centred between two luma samples both ways. Packed 4:2:2:
// co-sited with the pair's first luma sample. Other formats: (0, 0).
ChromaSiting ChromaSitingOf(qrvmediatypes::PixelFormat format);

// A width and height in texels.
struct TexelSize {
    int width = 0;
    int height = 0;
};

// Affine maps from the picture coordinates of a quad (x right, y down, 0..1
// over the luma texture) to chroma texel coordinates (texel i spans i to
// i + 1), the clamp that keeps reads on the plane's samples, and the size
// of one chroma texel in texture coordinates.
struct ChromaCoordinates {
    std::array<float, 2> scale{};
    // x; y of a frame picture's rows or a field picture's first-field
    // (even) rows; y of a field picture's second-field (odd) rows.
    std::array<float, 3> offset{};
    // The texel coordinates of the last chroma sample's centre.
    std::array<float, 2> limit{};
    std::array<float, 2> texel{};
};

// For a planar 4:2:0 format with luma textures of lumaTexture texels and
// chroma planes of chromaPlane samples in textures of chromaTexture
// texels: the coordinates at which a luma sample's centre reads chroma
// interpolated at the format's siting. Within a field picture each field
// is a picture of its own: its luma rows are every other row and its
// chroma its own plane.
ChromaCoordinates PlanChromaCoordinates(qrvmediatypes::PixelFormat format, TexelSize lumaTexture,
                                        TexelSize chromaPlane, TexelSize chromaTexture);

}  // namespace LP
