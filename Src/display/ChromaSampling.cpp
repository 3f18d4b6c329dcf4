// Chroma siting by format family and the coordinates that follow from it.
#include "display/ChromaSampling.h"

#include "qrvmediatypes/PixelFormatFlags.h"

namespace LP {
namespace {

// Luma samples per chroma sample on each subsampled axis of 4:2:0.
constexpr float kSubsampling = 2.0f;

}  // namespace

ChromaSiting ChromaSitingOf(qrvmediatypes::PixelFormat format) {
    if (!qrvmediatypes::IsPlanar420(format)) return {};
    const float between = 0.5f * (kSubsampling - 1.0f);
    return {qrvmediatypes::IsMPEG4Planar(format) ? between : 0.0f, between};
}

ChromaCoordinates PlanChromaCoordinates(qrvmediatypes::PixelFormat format, TexelSize lumaTexture,
                                        TexelSize chromaPlane, TexelSize chromaTexture) {
    // A luma sample's centre at texel coordinate X reads chroma at
    // (X + 0.5 - siting) / 2 in chroma texels; a field picture's row of
    // field f at frame coordinate Y is at (Y + 0.5 - f) / 2 of its field.
    const ChromaSiting siting = ChromaSitingOf(format);
    ChromaCoordinates coordinates;
    coordinates.scale[0] = lumaTexture.width / kSubsampling;
    coordinates.offset[0] = (0.5f - siting.x) / kSubsampling;
    if (qrvmediatypes::IsFieldPicture(format)) {
        const float rowsPerChromaRow = 2.0f * kSubsampling;
        coordinates.scale[1] = lumaTexture.height / rowsPerChromaRow;
        for (int field = 0; field < 2; ++field) {
            coordinates.offset[1 + field] =
                (1.5f - static_cast<float>(field) - 2.0f * siting.y) / rowsPerChromaRow;
        }
    } else {
        coordinates.scale[1] = lumaTexture.height / kSubsampling;
        coordinates.offset[1] = (0.5f - siting.y) / kSubsampling;
        coordinates.offset[2] = coordinates.offset[1];
    }
    coordinates.limit = {chromaPlane.width - 0.5f, chromaPlane.height - 0.5f};
    coordinates.texel = {1.0f / static_cast<float>(chromaTexture.width),
                         1.0f / static_cast<float>(chromaTexture.height)};
    return coordinates;
}

}  // namespace LP
