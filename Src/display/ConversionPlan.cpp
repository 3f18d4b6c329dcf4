// Conversion jobs of host frames: picture kind, channel bytes and colour
// transform by format; placement and clipping from the quad's plan.
#include "display/ConversionPlan.h"

#include <algorithm>

#include "display/ChromaSampling.h"
#include "display/ColourMatrix.h"
#include "display/FrameLayouts.h"
#include "qrvmediatypes/PixelFormatFlags.h"
#include "qrvmediatypes/PixelFormats.h"

namespace LP {
namespace {

using qrvmediatypes::PixelFormat;

// Channel bytes of the packed layouts: (Y or red, U or green, V or blue,
// alpha) within a texel; (first luma, U, second luma, V) within a pair.
constexpr std::array<int, 4> kBGRAOrder = {2, 1, 0, 3};
// The bytes run A, R, G, B, so red is read at byte 1, green at 2, blue at 3 and alpha at 0.
constexpr std::array<int, 4> kARGBOrder = {1, 2, 3, 0};
// The bytes run U, Y, V, Y: first luma at byte 1, U at 0, second luma at 3, V at 2.
constexpr std::array<int, 4> kUYVYOrder = {1, 0, 3, 2};
constexpr std::array<int, 4> kYUYVOrder = {0, 1, 2, 3};

convert::ColourTransform TransformOf(PixelFormat format) {
    convert::ColourTransform colour;
    // Other formats keep the default transform; identity is cleared for YUV formats only.
    if (!qrvmediatypes::IsYUV(format)) return colour;
    const ColourMatrix& matrix = GetColourMatrix(format);
    colour.identity = false;
    colour.weights = {matrix.red, matrix.green, matrix.blue};
    // The matrix's bias applies to samples on 0..1; these are on 0..255.
    for (int k = 0; k < 3; ++k) colour.offsets[k] = matrix.bias[k] * 255.0f;
    return colour;
}

// A set with chroma textures is planar: Y, U, V, and with two more, each
// field's U and V of a field picture.
convert::PictureKind KindOf(const HostTextures& textures) {
    // Tested before the chroma columns, so a layout with two pixels a texel is not taken for 4:4:4
    // when it has no chroma textures.
    if (textures.layout->texelPerPair) return convert::PictureKind::kPacked422;
    if (textures.set->chromaColumns == 0) return convert::PictureKind::kPacked444;
    // Five textures are Y and two U, V pairs, one pair a field; any other count here is treated as
    // one picture's planes.
    return textures.count == 5 ? convert::PictureKind::kPlanar420Fields
                               : convert::PictureKind::kPlanar420;
}

std::array<int, 4> ChannelBytesOf(PixelFormat format) {
    // UYVY has to come first, because the packed 4:2:2 test below answers with the luma-first
    // order.
    if (format.layout == qrvmediatypes::kPixelFormat_UYVY_422_8u.layout) return kUYVYOrder;
    if (qrvmediatypes::IsPacked422(format)) return kYUYVOrder;
    if (format.layout == qrvmediatypes::kPixelFormat_ARGB_4444_8u.layout ||
        format.layout == qrvmediatypes::kPixelFormat_XRGB_4444_8u.layout)
        return kARGBOrder;
    // Also the answer for planar formats, whose planes hold one channel each.
    return kBGRAOrder;
}

// The start address is compared, not the samples: equal pictures in different memory count as
// different planes.
bool SamePlane(const convert::TexturePlane& a, const convert::TexturePlane& b) {
    return a.start == b.start && a.rowBytes == b.rowBytes && a.width == b.width &&
           a.height == b.height && a.texelBytes == b.texelBytes && a.bottomUp == b.bottomUp;
}

bool SameSiting(const convert::ConversionJob::SitedChroma& a,
                const convert::ConversionJob::SitedChroma& b) {
    // Exact comparison of the numbers suffices: the same inputs go through the same arithmetic,
    // and a mismatch only makes the caller convert the frame again.
    return a.on == b.on && a.scaleX == b.scaleX && a.offsetX == b.offsetX && a.scaleY == b.scaleY &&
           a.offsetY == b.offsetY;
}

bool SameColour(const convert::ColourTransform& a, const convert::ColourTransform& b) {
    return a.weights == b.weights && a.offsets == b.offsets && a.identity == b.identity;
}

}  // namespace

bool SamePlan(const ConversionPlan& a, const ConversionPlan& b) {
    const convert::ConversionJob &x = a.job, &y = b.job;
    for (std::size_t i = 0; i < x.planes.size(); ++i) {
        // Every entry is compared, used or not; PlanConversion fills a fresh job, so the unused
        // ones hold their defaults on both sides.
        if (!SamePlane(x.planes[i], y.planes[i])) return false;
    }
    return x.kind == y.kind && x.channelBytes == y.channelBytes &&
           x.pictureWidth == y.pictureWidth && x.pictureHeight == y.pictureHeight &&
           x.chromaColumns == y.chromaColumns && x.chromaRows == y.chromaRows &&
           SameSiting(x.sited, y.sited) && SameColour(x.colour, y.colour) && x.left == y.left &&
           x.top == y.top && x.right == y.right && x.bottom == y.bottom &&
           x.outputWidth == y.outputWidth && x.outputHeight == y.outputHeight &&
           x.clipLeft == y.clipLeft && x.clipTop == y.clipTop && x.clipRight == y.clipRight &&
           x.clipBottom == y.clipBottom && x.filter == y.filter && a.target == b.target;
}

bool IsCPUConvertible(PixelFormat format) {
    return FindFrameLayout(format) != nullptr;
}

std::optional<ConversionPlan> PlanConversion(PixelFormat format, ZL::ParamRect<CRect> bounds,
                                             const HostTextures& textures, const QuadPlan& quad,
                                             ZL::ParamRect<float> sourceRect,
                                             ZL::ParamRect<CRect> viewport) {
    const ZL::ParamRect<CRect>& shown = quad.viewport;
    // Clips the quad to the viewport, whose own origin is taken as (0, 0); only its size matters
    // here.
    const int left = std::max(shown.left, 0), right = std::min(shown.right, viewport.Width());
    // In GL rows shown.top is the lower edge and shown.bottom the upper. A quad over rows -100 to
    // 980 in a viewport 800 high gives bottom 0 and top 800.
    const int bottom = std::max(shown.top, 0), top = std::min(shown.bottom, viewport.Height());
    // Leaving here when there are no textures also guards the reads of the first texture below.
    if (left >= right || bottom >= top || textures.count == 0) return std::nullopt;

    ConversionPlan plan;
    convert::ConversionJob& job = plan.job;
    job.kind = KindOf(textures);
    const bool bottomUp = textures.layout->order == StorageOrder::kBottomUp;
    // Sizes and strides are those of the listed textures; a BGRA texel takes 4 bytes, a texel of
    // any other format 1.
    for (int i = 0; i < textures.count; ++i) {
        const HostTexture& texture = textures.textures[i];
        job.planes[i] = {texture.start,
                         texture.rowBytes,
                         texture.width,
                         texture.height,
                         texture.format == GL_BGRA ? 4 : 1,
                         bottomUp};
    }
    job.channelBytes = ChannelBytesOf(format);
    // The width comes from the bounds, because a packed 4:2:2 texel covers two pixels: 720 pixels
    // sit in 360 texels.
    job.pictureWidth = bounds.Width();
    // The rows are counted from the first texture, not from the bounds, so the job covers the rows
    // that were listed.
    job.pictureHeight = textures.textures[0].height;
    job.chromaColumns = textures.set->chromaColumns;
    job.chromaRows = textures.set->chromaRows;
    job.colour = TransformOf(format);
    job.left = sourceRect.left;
    job.top = sourceRect.top;
    job.right = sourceRect.right;
    job.bottom = sourceRect.bottom;
    // The full size of the quad before clipping: the scale from source to output must not change
    // when the window cuts part of it off.
    job.outputWidth = shown.Width();
    job.outputHeight = shown.Height();
    // Output rows count down from the picture's top edge, GL rows up.
    job.clipLeft = left - shown.left;
    job.clipRight = right - shown.left;
    // With the quad over rows -100 to 980 and top at 800, the first 980 - 800 = 180 output rows
    // are skipped; clipBottom is 980 - 0 = 980, leaving the 800 visible rows.
    job.clipTop = shown.bottom - top;
    job.clipBottom = shown.bottom - bottom;
    job.filter = quad.nearest ? convert::Filter::kNearest : convert::Filter::kLinear;
    // Sets without chroma planes leave job.sited at its defaults.
    if (quad.bilinearChroma && textures.set->chromaColumns != 0) {
        const HostTexture& luma = textures.textures[0];
        const HostTexture& chroma = textures.textures[1];
        const TexelSize chromaSize{chroma.width, chroma.height};
        // The planes are read without padding, so one size serves as both the chroma picture and
        // its texture. The job's offsets are half a texel lower: the centre of texel 3 is 3.5 here
        // and 3 in the job.
        const ChromaCoordinates at = PlanChromaCoordinates(
            format, *textures.set, {luma.width, luma.height}, chromaSize, chromaSize);
        // The coordinates count texel edges; the job counts texel centres.
        job.sited = {true,
                     at.scale[0],
                     at.offset[0] - 0.5,
                     at.scale[1],
                     {at.offset[1] - 0.5, at.offset[2] - 0.5}};
    }
    // Top holds the lower GL row and bottom the upper, as in the quad's viewport.
    plan.target = {left, bottom, right, top};
    return plan;
}

}  // namespace LP
