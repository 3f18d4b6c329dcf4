// Chroma siting by format family and the coordinates that follow from it.
#include "display/ChromaSampling.h"

namespace LP {
namespace {

// Luma samples per chroma sample on each subsampled axis of 4:2:0.
constexpr int kSubsampling = 2;

// Where luma texel edge coordinate X reads chroma texels, per unit of X
// and at X = 0, on an axis of subsampling luma samples a chroma sample
// whose sample 0 lies at luma sample siting: chroma sample i lies at
// subsampling * i + siting, so X reads (X - 0.5 - siting) / subsampling
// + 0.5.
std::array<float, 2> AxisMap(int subsampling, float siting) {
    const float n = static_cast<float>(subsampling);
    return {1.0f / n, 0.5f - (0.5f + siting) / n};
}

}  // namespace

ChromaSiting ChromaSitingOf(qrvmediatypes::PixelFormat format) {
    const FrameLayout* layout = FindFrameLayout(format);
    return layout ? layout->siting : ChromaSiting{};
}

ChromaCoordinates PlanChromaCoordinates(qrvmediatypes::PixelFormat format, const TextureSet& set,
                                        TexelSize lumaTexture, TexelSize chromaPicture,
                                        TexelSize chromaTexture) {
    ChromaCoordinates coordinates;
    if (set.chromaColumns == 0 || set.chromaRows == 0) return coordinates;
    const ChromaSiting siting = ChromaSitingOf(format);
    const std::array<float, 2> across = AxisMap(set.chromaColumns, siting.x);
    coordinates.scale[0] = lumaTexture.width * across[0];
    coordinates.offset[0] = across[1];
    if (set.chromaRows > kSubsampling) {
        // Field f's row k is picture row 2k + f: picture edge coordinate Y
        // is (Y + 0.5 - f) / 2 of its field's rows.
        const std::array<float, 2> within = AxisMap(set.chromaRows / 2, siting.y);
        coordinates.scale[1] = lumaTexture.height * within[0] / 2.0f;
        for (int field = 0; field < 2; ++field)
            coordinates.offset[1 + field] = (0.5f - field) * within[0] / 2.0f + within[1];
    } else {
        // Rows sharing no chroma row are co-sited with it.
        const float rowSiting = set.chromaRows == 1 ? 0.0f : siting.y;
        const std::array<float, 2> down = AxisMap(set.chromaRows, rowSiting);
        coordinates.scale[1] = lumaTexture.height * down[0];
        coordinates.offset[1] = down[1];
        coordinates.offset[2] = down[1];
    }
    coordinates.limit = {chromaPicture.width - 0.5f, chromaPicture.height - 0.5f};
    coordinates.texel = {1.0f / static_cast<float>(chromaTexture.width),
                         1.0f / static_cast<float>(chromaTexture.height)};
    return coordinates;
}

}  // namespace LP
