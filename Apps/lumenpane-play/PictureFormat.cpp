// PictureFormat: picture descriptions, the table of host formats and the
// choice of the format a stream is handed over in.
#include "PictureFormat.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>

#include <Lumenpane/platform/qrvmediatypes/PixelFormats.h>

namespace play {
namespace {

namespace mt = qrvmediatypes;

// Pictures this tall or taller are HD: untagged, they are BT.709.
constexpr int kFirstHDHeight = 720;

// The limit itself counts as HD: a height of 720 gives BT.709, 719 gives BT.601.
Matrix DefaultMatrix(int height) {
    return height >= kFirstHDHeight ? Matrix::kBT709 : Matrix::kBT601;
}

// Turns the frame's colour tag into one of the four matrices. Tags with no case here, unspecified
// and RGB among them, fall back on the height, so the result is a guess by size and not a reading
// of the tag.
Matrix MatrixOf(AVColorSpace space, int height) {
    switch (space) {
        case AVCOL_SPC_BT709:
            return Matrix::kBT709;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
            return Matrix::kBT601;
        case AVCOL_SPC_FCC:
            return Matrix::kFCC;
        case AVCOL_SPC_SMPTE240M:
            return Matrix::kSMPTE240M;
        default:
            return DefaultMatrix(height);
    }
}

bool IsFullRangeFormat(AVPixelFormat format) {
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
           format == AV_PIX_FMT_YUVJ444P;
}

// The layout whose bytes the picture already has, or nullopt when no host layout matches and the
// picture has to be converted. The yuvj alias is removed first, so yuvj420p is found as planar
// 4:2:0; planar 4:2:2 and 4:4:4 have no case and give nullopt.
std::optional<Layout> LayoutOf(AVPixelFormat format) {
    switch (WithoutRangeAlias(format)) {
        case AV_PIX_FMT_UYVY422:
            return Layout::kUYVY;
        case AV_PIX_FMT_YUYV422:
            return Layout::kYUYV;
        case AV_PIX_FMT_YUV420P:
            return Layout::kPlanar420;
        case AV_PIX_FMT_BGRA:
            return Layout::kBGRA;
        case AV_PIX_FMT_BGR0:
            return Layout::kBGRX;
        case AV_PIX_FMT_ARGB:
            return Layout::kARGB;
        case AV_PIX_FMT_0RGB:
            return Layout::kXRGB;
        default:
            return std::nullopt;
    }
}

// The siting and field values given here are fillers: FindRow compares them for planar 4:2:0 rows
// only.
DrawableFormat Yuv(mt::PixelFormat format, Layout layout, Matrix matrix, bool fullRange = false) {
    return {format, layout, matrix, fullRange, ChromaSiting::kLeft, false};
}

DrawableFormat Planar(mt::PixelFormat format, Matrix matrix, bool fullRange, ChromaSiting siting,
                      bool fieldPicture) {
    return {format, Layout::kPlanar420, matrix, fullRange, siting, fieldPicture};
}

// Matrix, range, siting and field flag are fillers for RGB rows, as FindRow accepts an RGB row on
// its layout alone.
DrawableFormat Rgb(mt::PixelFormat format, Layout layout) {
    return {format, layout, Matrix::kBT709, true, ChromaSiting::kLeft, false};
}

// Short names that keep the planar rows below readable; kVideo and kFrame are the false sides of
// kFull and kField.
constexpr Matrix k601 = Matrix::kBT601;
constexpr Matrix k709 = Matrix::kBT709;
constexpr bool kFull = true;
constexpr bool kVideo = false;
constexpr ChromaSiting kMPEG2 = ChromaSiting::kLeft;
constexpr ChromaSiting kMPEG4 = ChromaSiting::kCentre;
constexpr bool kField = true;
constexpr bool kFrame = false;

// The planar 4:2:0 rows cover each combination of two sitings, frame or field, two matrices and
// two ranges, 2 x 2 x 2 x 2 = 16 rows. The packed YUV layouts come in BT.601 and BT.709 at video
// range only. No row carries the FCC or SMPTE 240M matrix, so FindRow finds no YUV row for such
// pictures and they end up in an RGB layout.
std::vector<DrawableFormat> BuildTable() {
    return {
        Yuv(mt::kPixelFormat_UYVY_422_8u, Layout::kUYVY, k601),
        Yuv(mt::kPixelFormat_UYVY_422_8u_709, Layout::kUYVY, k709),
        Yuv(mt::kPixelFormat_YUYV_422_8u, Layout::kYUYV, k601),
        Yuv(mt::kPixelFormat_YUYV_422_8u_709, Layout::kYUYV, k709),
        Yuv(mt::kPixelFormat_VUYA_4444_8u, Layout::kVUYA, k601),
        Yuv(mt::kPixelFormat_VUYA_4444_8u_709, Layout::kVUYA, k709),
        Yuv(mt::kPixelFormat_VUYX_4444_8u, Layout::kVUYX, k601),
        Yuv(mt::kPixelFormat_VUYX_4444_8u_709, Layout::kVUYX, k709),
        Planar(mt::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, k601, kVideo, kMPEG2,
               kFrame),
        Planar(mt::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601_FullRange, k601, kFull,
               kMPEG2, kFrame),
        Planar(mt::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709, k709, kVideo, kMPEG2,
               kFrame),
        Planar(mt::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709_FullRange, k709, kFull,
               kMPEG2, kFrame),
        Planar(mt::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601, k601, kVideo, kMPEG2,
               kField),
        Planar(mt::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601_FullRange, k601, kFull,
               kMPEG2, kField),
        Planar(mt::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709, k709, kVideo, kMPEG2,
               kField),
        Planar(mt::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709_FullRange, k709, kFull,
               kMPEG2, kField),
        Planar(mt::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601, k601, kVideo, kMPEG4,
               kFrame),
        Planar(mt::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601_FullRange, k601, kFull,
               kMPEG4, kFrame),
        Planar(mt::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709, k709, kVideo, kMPEG4,
               kFrame),
        Planar(mt::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709_FullRange, k709, kFull,
               kMPEG4, kFrame),
        Planar(mt::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601, k601, kVideo, kMPEG4,
               kField),
        Planar(mt::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601_FullRange, k601, kFull,
               kMPEG4, kField),
        Planar(mt::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709, k709, kVideo, kMPEG4,
               kField),
        Planar(mt::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange, k709, kFull,
               kMPEG4, kField),
        Rgb(mt::kPixelFormat_BGRA_4444_8u, Layout::kBGRA),
        Rgb(mt::kPixelFormat_BGRX_4444_8u, Layout::kBGRX),
        Rgb(mt::kPixelFormat_ARGB_4444_8u, Layout::kARGB),
        Rgb(mt::kPixelFormat_XRGB_4444_8u, Layout::kXRGB),
    };
}

// The table row for layout with the picture's colour facts, if it exists.
const DrawableFormat* FindRow(Layout layout, const PictureDescription& picture, bool fullRange) {
    // Both field orders count as interlaced; the table only tells frame pictures from field
    // pictures.
    const bool interlaced = picture.fieldType != mt::kFieldType_Progressive;
    for (const DrawableFormat& row : DrawableFormats()) {
        if (row.layout != layout) continue;
        // RGB layouts have one row each, so nothing but the layout needs to match.
        if (!IsYUVLayout(layout)) return &row;
        // The range comes from the parameter and not from picture.fullRange, because
        // ChooseFramePlan may ask for a video range row for a full range picture.
        if (row.matrix != picture.matrix || row.fullRange != fullRange) continue;
        if (layout == Layout::kPlanar420 &&
            (row.siting != picture.siting || row.fieldPicture != interlaced))
            continue;
        // The pointer stays valid after the call, since it points into the static table of
        // DrawableFormats.
        return &row;
    }
    return nullptr;
}

bool Lists(const std::vector<mt::PixelFormat>& supported, mt::PixelFormat format) {
    return std::find(supported.begin(), supported.end(), format) != supported.end();
}

// A format without a descriptor, such as AV_PIX_FMT_NONE, counts as not RGB.
bool IsRGBFormat(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

// Conversion targets in order of preference for the picture's family.
std::vector<Layout> ConversionPreferences(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    const bool alpha = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
    const bool rgb = IsRGBFormat(format);
    // Pictures with alpha are offered only layouts that keep it. When the surface lists none of
    // these three, ChooseFramePlan gives up instead of dropping the alpha.
    if (alpha && rgb) return {Layout::kBGRA, Layout::kARGB, Layout::kVUYA};
    if (alpha) return {Layout::kVUYA, Layout::kBGRA, Layout::kARGB};
    // A format without a descriptor takes the RGB list too, which also keeps the chroma shifts
    // below from being read through a null pointer.
    if (rgb || !descriptor)
        return {Layout::kBGRX, Layout::kBGRA, Layout::kXRGB, Layout::kARGB, Layout::kUYVY};
    // The shifts are powers of two: 1 and 1 mean chroma halved both ways (4:2:0), 1 and 0 halved
    // in width only (4:2:2), 0 and 0 full chroma (4:4:4).
    const int chromaWidthShift = descriptor->log2_chroma_w;
    const int chromaHeightShift = descriptor->log2_chroma_h;
    if (chromaWidthShift == 1 && chromaHeightShift == 1)
        return {Layout::kPlanar420, Layout::kUYVY, Layout::kYUYV, Layout::kBGRX, Layout::kBGRA};
    // Reached with a height shift other than 1, so this is the 4:2:2 case: the packed 4:2:2
    // layouts keep all of its chroma and come before planar 4:2:0, which halves the rows.
    if (chromaWidthShift == 1)
        return {Layout::kUYVY, Layout::kYUYV, Layout::kPlanar420, Layout::kBGRX, Layout::kBGRA};
    // What is left has a width shift other than 1, such as 4:4:4 with 0 or 4:1:1 with 2. The
    // layouts with a full chroma sample or RGB value per pixel come first, the subsampled ones
    // last.
    return {Layout::kVUYX, Layout::kBGRX, Layout::kBGRA, Layout::kUYVY, Layout::kPlanar420};
}

}  // namespace

// Dropping the alias loses the range, so a caller that needs the range has to take it from the
// original format first, as DescribePicture does.
AVPixelFormat WithoutRangeAlias(AVPixelFormat format) {
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            return AV_PIX_FMT_YUV444P;
        default:
            return format;
    }
}

PictureDescription DescribePicture(const AVFrame& frame) {
    PictureDescription picture;
    picture.format = static_cast<AVPixelFormat>(frame.format);
    picture.width = frame.width;
    picture.height = frame.height;
    picture.matrix = MatrixOf(frame.colorspace, frame.height);
    // Either sign is enough: a yuvj format is full range even when the frame's range tag is unset.
    picture.fullRange = frame.color_range == AVCOL_RANGE_JPEG || IsFullRangeFormat(picture.format);
    // Only an explicit centre tag gives kCentre; unspecified and other chroma locations count as
    // left.
    picture.siting =
        frame.chroma_location == AVCHROMA_LOC_CENTER ? ChromaSiting::kCentre : ChromaSiting::kLeft;
    // Frames not flagged as interlaced keep the progressive default of PictureDescription.
    if (frame.interlaced_frame)
        picture.fieldType =
            frame.top_field_first ? mt::kFieldType_UpperFieldFirst : mt::kFieldType_LowerFieldFirst;
    // FFmpeg writes an unknown aspect as 0/1, which fails this test and leaves the square default
    // in place.
    if (frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0)
        picture.aspect = {frame.sample_aspect_ratio.num, frame.sample_aspect_ratio.den};
    return picture;
}

// Built once on first use, which C++ makes thread-safe for a local static, and not changed
// afterwards. FindRow and its caller rely on that when they hold pointers to rows.
const std::vector<DrawableFormat>& DrawableFormats() {
    static const std::vector<DrawableFormat> table = BuildTable();
    return table;
}

bool IsYUVLayout(Layout layout) {
    return layout == Layout::kUYVY || layout == Layout::kYUYV || layout == Layout::kPlanar420 ||
           layout == Layout::kVUYA || layout == Layout::kVUYX;
}

// PictureWriter reads AV_PIX_FMT_NONE from here as the sign that it has to pack the picture
// itself, so a new layout that FFmpeg lacks needs packing code there too.
AVPixelFormat FFmpegLayout(Layout layout) {
    switch (layout) {
        case Layout::kUYVY:
            return AV_PIX_FMT_UYVY422;
        case Layout::kYUYV:
            return AV_PIX_FMT_YUYV422;
        case Layout::kPlanar420:
            return AV_PIX_FMT_YUV420P;
        case Layout::kBGRA:
            return AV_PIX_FMT_BGRA;
        case Layout::kBGRX:
            return AV_PIX_FMT_BGR0;
        case Layout::kARGB:
            return AV_PIX_FMT_ARGB;
        case Layout::kXRGB:
            return AV_PIX_FMT_0RGB;
        case Layout::kVUYA:
        case Layout::kVUYX:
            return AV_PIX_FMT_NONE;
    }
    return AV_PIX_FMT_NONE;
}

// First tries to hand the bytes over unchanged, which needs a row that agrees in layout, matrix
// and range (and in siting and fields for planar 4:2:0) and that the surface lists. Failing that,
// it walks the preferences and takes the first listed row. An untagged progressive 1920x1080
// yuv420p picture wants the BT.709 planar row; on a surface listing only UYVY formats it is
// converted to UYVY BT.709.
std::optional<FramePlan> ChooseFramePlan(const PictureDescription& picture,
                                         const std::vector<mt::PixelFormat>& supported) {
    if (const std::optional<Layout> own = LayoutOf(picture.format)) {
        // A full range UYVY picture finds no row here, as the packed rows are video range, so it
        // goes on to the conversions and can become video range UYVY.
        const DrawableFormat* row = FindRow(*own, picture, picture.fullRange);
        if (row && Lists(supported, row->format)) return FramePlan{*row, false};
    }
    // The picture's own layout can come up again here, this time with the range the loop picks and
    // with convert set.
    for (Layout layout : ConversionPreferences(picture.format)) {
        // Packed YUV exists in video range only; planar keeps the source's.
        const bool fullRange = layout == Layout::kPlanar420 && picture.fullRange;
        // RGB pictures converted to YUV take the matrix their size implies.
        PictureDescription target = picture;
        // Any matrix tag on an RGB picture is replaced. One tagged FCC would otherwise match no
        // YUV row at all.
        if (IsRGBFormat(picture.format)) target.matrix = DefaultMatrix(picture.height);
        const DrawableFormat* row = FindRow(layout, target, fullRange);
        if (row && Lists(supported, row->format)) return FramePlan{*row, true};
    }
    return std::nullopt;
}

std::string DescribeFormat(const DrawableFormat& format) {
    // Indexed by the numeric value of Layout, so the names have to stay in the order of that enum
    // and grow with it.
    static const char* const kNames[] = {"UYVY", "YUYV", "planar 4:2:0", "VUYA", "VUYX",
                                         "BGRA", "BGRX", "ARGB",         "XRGB"};
    std::string text = kNames[static_cast<int>(format.layout)];
    // The other facts of RGB rows are fillers and are left out of the text.
    if (!IsYUVLayout(format.layout)) return text;
    if (format.layout == Layout::kPlanar420)
        text += format.fieldPicture ? " field picture" : " frame picture";
    // Two names are enough, because the YUV rows of the table hold only these two matrices.
    text += format.matrix == Matrix::kBT709 ? " BT.709" : " BT.601";
    text += format.fullRange ? " full range" : " video range";
    return text;
}

}  // namespace play
