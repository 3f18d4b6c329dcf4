// PictureWriter: plane copies, libswscale conversions and the VUYA packing.
#include "PictureWriter.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace play {
namespace {

// 1.0 in the 16.16 fixed point libswscale uses for contrast and saturation, which leaves both
// unchanged.
constexpr int kFixedPointOne = 1 << 16;
constexpr int kScratchAlignment = 64;
constexpr std::uint8_t kOpaque = 255;

int ColourSpaceOf(Matrix matrix) {
    switch (matrix) {
        case Matrix::kBT709:
            return SWS_CS_ITU709;
        case Matrix::kFCC:
            return SWS_CS_FCC;
        case Matrix::kSMPTE240M:
            return SWS_CS_SMPTE240M;
        case Matrix::kBT601:
            break;
    }
    return SWS_CS_ITU601;
}

// Copies only the bytes that belong to the picture, row by row, so source and destination may have
// different strides and padding. The loop ends at the first plane without a destination, which is
// how packed layouts copy one plane and planar 4:2:0 three.
void CopyPlanes(const AVFrame& picture, AVPixelFormat format, const PlaneView& planes) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    int rowBytes[4] = {};
    av_image_fill_linesizes(rowBytes, format, picture.width);
    for (int plane = 0; plane < 3 && planes.data[plane]; ++plane) {
        // Chroma rows round up, so an odd height keeps its last chroma row: 1081 luma rows in
        // 4:2:0 have 541 chroma rows.
        const int rows =
            plane == 0 ? picture.height : AV_CEIL_RSHIFT(picture.height, descriptor->log2_chroma_h);
        av_image_copy_plane(planes.data[plane], planes.stride[plane], picture.data[plane],
                            picture.linesize[plane], rowBytes[plane], rows);
    }
}

}  // namespace

PictureWriter::~PictureWriter() {
    sws_freeContext(mScaler);
}

bool PictureWriter::Write(const AVFrame& picture, const PictureDescription& source,
                          const FramePlan& plan, const PlaneView& planes) {
    if (!plan.convert) {
        // The copy needs the format only for row sizes, and a yuvj format has the same ones as its
        // plain counterpart.
        CopyPlanes(picture, WithoutRangeAlias(source.format), planes);
        return true;
    }
    const AVPixelFormat targetLayout = FFmpegLayout(plan.target.layout);
    const bool packsVUY = targetLayout == AV_PIX_FMT_NONE;
    const bool hasAlpha = av_pix_fmt_desc_get(source.format)->flags & AV_PIX_FMT_FLAG_ALPHA;
    // VUYA and VUYX are reached through planar 4:4:4, with a fourth plane only when the source has
    // alpha to carry over.
    const AVPixelFormat convertedLayout =
        packsVUY ? (hasAlpha ? AV_PIX_FMT_YUVA444P : AV_PIX_FMT_YUV444P) : targetLayout;
    const AVFrame* converted = Convert(picture, source, plan.target, convertedLayout);
    if (!converted) return false;
    if (packsVUY)
        PackVUY(*converted, hasAlpha, planes);
    else
        CopyPlanes(*converted, convertedLayout, planes);
    return true;
}

// libswscale writes whole vector widths past the end of short rows, so it
// writes into a padded frame of its own rather than into the host frame.
const AVFrame* PictureWriter::Convert(const AVFrame& picture, const PictureDescription& source,
                                      const DrawableFormat& target, AVPixelFormat layout) {
    // The scratch frame is kept from picture to picture and made anew only when size or layout
    // changes. The returned pointer belongs to mConverted, so it holds only until the next call.
    if (!mConverted || mConverted->width != picture.width || mConverted->height != picture.height ||
        mConverted->format != layout) {
        mConverted = MakeFrame();
        mConverted->format = layout;
        mConverted->width = picture.width;
        mConverted->height = picture.height;
        if (av_frame_get_buffer(mConverted.get(), kScratchAlignment) < 0) {
            // Dropping the frame that got no buffer makes the next call start over instead of
            // taking it for a usable one.
            mConverted.reset();
            return nullptr;
        }
    }
    const AVPixelFormat sourceLayout = WithoutRangeAlias(source.format);
    // Returns the old context when the parameters are the same, else frees it and makes another,
    // so the result has to replace mScaler even when it is null.
    mScaler = sws_getCachedContext(
        mScaler, picture.width, picture.height, sourceLayout, picture.width, picture.height, layout,
        SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!mScaler) return nullptr;
    const AVPixFmtDescriptor* sourceDescriptor = av_pix_fmt_desc_get(sourceLayout);
    const bool sourceRGB = sourceDescriptor && (sourceDescriptor->flags & AV_PIX_FMT_FLAG_RGB);
    // RGB is treated as full range on either side, whatever the tags or the filler values of its
    // row say.
    const bool sourceFull = sourceRGB || source.fullRange;
    const bool targetFull = !IsYUVLayout(target.layout) || target.fullRange;
    // A matrix means something only on a YUV side, so an RGB side borrows the one from the other.
    // A BT.601 picture drawn as BGRX is thus decoded with BT.601, not with the BT.709 filler of
    // the BGRX row.
    const Matrix sourceMatrix = sourceRGB ? target.matrix : source.matrix;
    const Matrix targetMatrix = IsYUVLayout(target.layout) ? target.matrix : source.matrix;
    // Set for each picture, because the cached context is matched by sizes, formats and flags and
    // not by matrix or range.
    sws_setColorspaceDetails(mScaler, sws_getCoefficients(ColourSpaceOf(sourceMatrix)), sourceFull,
                             sws_getCoefficients(ColourSpaceOf(targetMatrix)), targetFull, 0,
                             kFixedPointOne, kFixedPointOne);
    sws_scale(mScaler, picture.data, picture.linesize, 0, picture.height, mConverted->data,
              mConverted->linesize);
    return mConverted.get();
}

// libswscale has no VUYA: planar 4:4:4 (with alpha, or opaque) is packed here.
void PictureWriter::PackVUY(const AVFrame& planar, bool hasAlpha, const PlaneView& planes) {
    for (int y = 0; y < planar.height; ++y) {
        // The stride may be negative for a bottom-up frame, so the row offset is computed as a
        // signed value.
        std::uint8_t* out = planes.data[0] + static_cast<std::ptrdiff_t>(y) * planes.stride[0];
        const std::uint8_t* luma = planar.data[0] + y * planar.linesize[0];
        const std::uint8_t* blue = planar.data[1] + y * planar.linesize[1];
        const std::uint8_t* red = planar.data[2] + y * planar.linesize[2];
        const std::uint8_t* alpha = hasAlpha ? planar.data[3] + y * planar.linesize[3] : nullptr;
        for (int x = 0; x < planar.width; ++x) {
            // Bytes go out in the order V, U, Y, A; pixel 2 fills bytes 8 to 11 of the row.
            out[4 * x + 0] = red[x];
            out[4 * x + 1] = blue[x];
            out[4 * x + 2] = luma[x];
            // Without source alpha the fourth byte is 255, for VUYX as well as for VUYA.
            out[4 * x + 3] = alpha ? alpha[x] : kOpaque;
        }
    }
}

}  // namespace play
