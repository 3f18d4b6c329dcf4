// What a decoded picture is (layout, colour matrix, range, chroma siting,
// fields, pixel aspect) and which pixel format of the surface's list it is
// handed over in.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <optional>
#include <string>
#include <vector>

#include <Lumenpane/platform/qrvmediatypes/FieldType.h>
#include <Lumenpane/platform/qrvmediatypes/PixelAspectRatio.h>
#include <Lumenpane/platform/qrvmediatypes/PixelFormat.h>

namespace play {

// The colour matrices of YUV pictures. The library draws BT.601 and BT.709;
// FCC and SMPTE 240M pictures are converted with their own matrix.
enum class Matrix { kBT601, kBT709, kFCC, kSMPTE240M };

// Where the chroma samples of 4:2:0 sit: between two luma columns (MPEG-2,
// H.264) or centred among four luma samples (MPEG-1, JPEG).
enum class ChromaSiting { kLeft, kCentre };

// The byte layouts the library's host frames have.
enum class Layout { kUYVY, kYUYV, kPlanar420, kVUYA, kVUYX, kBGRA, kBGRX, kARGB, kXRGB };

struct PictureDescription {
    AVPixelFormat format = AV_PIX_FMT_NONE;
    int width = 0;
    int height = 0;
    Matrix matrix = Matrix::kBT709;
    bool fullRange = false;
    ChromaSiting siting = ChromaSiting::kLeft;
    qrvmediatypes::FieldType fieldType = qrvmediatypes::kFieldType_Progressive;
    qrvmediatypes::PixelAspectRatio aspect = qrvmediatypes::kPixelAspectRatio_Square;
};

// Reads the description from a decoded picture's tags. BT.470BG and SMPTE
// 170M are BT.601 (the same weights); untagged YUV is BT.709 from 720 lines
// up, BT.601 below, as players assume; untagged range
// is video range except for FFmpeg's full-range "yuvj" formats.
PictureDescription DescribePicture(const AVFrame& frame);

// One host pixel format of the library with the facts that pick it.
struct DrawableFormat {
    qrvmediatypes::PixelFormat format;
    Layout layout;
    Matrix matrix;        // YUV layouts only
    bool fullRange;       // YUV layouts only
    ChromaSiting siting;  // planar 4:2:0 only
    bool fieldPicture;    // planar 4:2:0 only: chroma rows kept per field
};

// Every host format the player can fill, one row each.
const std::vector<DrawableFormat>& DrawableFormats();

bool IsYUVLayout(Layout layout);
// The FFmpeg format whose bytes match the layout, or AV_PIX_FMT_NONE for the
// VUYA and VUYX layouts, which FFmpeg lacks.
AVPixelFormat FFmpegLayout(Layout layout);

// FFmpeg's full-range "yuvj" formats as the video-range format with the same
// bytes; other formats unchanged.
AVPixelFormat WithoutRangeAlias(AVPixelFormat format);

// How pictures of a stream reach the surface.
struct FramePlan {
    DrawableFormat target;
    // false: the picture's bytes are copied as they are.
    bool convert = false;
};

// The plan for pictures described by picture on a surface that draws the
// formats of supported: the picture's own format when the surface lists it,
// else the closest listed format it converts to (4:2:2 to packed 4:2:2,
// 4:2:0 to planar 4:2:0, alpha to a format with alpha, ...). nullopt when
// the surface lists none of them.
std::optional<FramePlan> ChooseFramePlan(const PictureDescription& picture,
                                         const std::vector<qrvmediatypes::PixelFormat>& supported);

// A short text such as "UYVY BT.709 video range" for the debug text.
std::string DescribeFormat(const DrawableFormat& format);

}  // namespace play
