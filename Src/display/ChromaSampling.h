// Where the chroma samples of subsampled formats sit, and the texture
// coordinates at which the bilinear-chroma programs read them.
#pragma once

#include <array>

#include "display/FrameLayouts.h"
#include "qrvmediatypes/PixelFormat.h"

namespace LP {

// The siting of the format's layout row (display/FrameLayouts.h): planar
// MPEG-2 arrangements co-sited with the even luma samples horizontally,
// midway between two rows vertically; planar MPEG-4 arrangements centred
// between two luma samples both ways; packed 4:2:2 co-sited with the
// pair's first luma sample. Formats without a row: (0, 0).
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
    // x; y of the rows of a progressive picture or of a field picture's
    // first field (even rows); y of a field picture's second-field rows.
    std::array<float, 3> offset{};
    // The texel coordinates of the last chroma sample's centre.
    std::array<float, 2> limit{};
    std::array<float, 2> texel{};
};

// For a planar 4:2:0 format whose texture set (display/FrameLayouts.h)
// has a luma texture of lumaTexture texels and chroma textures of
// chromaTexture texels holding chromaPicture samples: the coordinates at
// which a luma sample's centre reads chroma interpolated at the format's
// siting. When the set's rows interleave both fields (four picture rows a
// chroma row), each field is a picture of its own, its rows every other
// row; a field shown alone of a frame picture (one chroma row a row) takes
// the chroma row of its row. All zero for a set without chroma.
ChromaCoordinates PlanChromaCoordinates(qrvmediatypes::PixelFormat format, const TextureSet& set,
                                        TexelSize lumaTexture, TexelSize chromaPicture,
                                        TexelSize chromaTexture);

}  // namespace LP
