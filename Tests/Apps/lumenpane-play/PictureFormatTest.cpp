// Tests of the picture description and of the choice of the host format a
// stream is handed over in.
#include "PictureFormat.h"

#include <gtest/gtest.h>

#include <Lumenpane/platform/qrvmediatypes/PixelFormats.h>

namespace play {
namespace {

namespace mt = qrvmediatypes;

// Follows a stream's tags through the two steps that choose its host format: DescribePicture turns
// a decoded frame into a description, and ChooseFramePlan matches that against the formats a
// surface lists. The plan names a target and says whether the picture must be converted to reach
// it. No pixels are involved; the frames carry tags only. This helper plays a surface that lists
// every drawable format, so that the stream alone decides the outcome.
std::vector<mt::PixelFormat> EveryDrawableFormat() {
    std::vector<mt::PixelFormat> formats;
    for (const DrawableFormat& row : DrawableFormats()) formats.push_back(row.format);
    return formats;
}

// The test rows fill these members by position, so their order matters and a new member belongs at
// the end. Whatever a row leaves out means untagged and progressive: {AV_PIX_FMT_UYVY422, 720} is
// such a picture, 720 lines high.
struct Tags {
    AVPixelFormat format;
    int height;
    AVColorSpace space = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    AVChromaLocation siting = AVCHROMA_LOC_UNSPECIFIED;
    int interlaced = 0;
    int topFieldFirst = 0;
};

// The frame is a plain value without buffers: nothing needs freeing, and its data pointers are
// null, so it suits only code that reads the tags.
AVFrame FrameWith(const Tags& tags) {
    AVFrame frame{};
    frame.format = tags.format;
    frame.width = 64;
    frame.height = tags.height;
    // Must be set even for an untagged picture, because the zero left by the initialiser means RGB
    // in FFmpeg, not unspecified.
    frame.colorspace = tags.space;
    frame.color_range = tags.range;
    frame.chroma_location = tags.siting;
    frame.interlaced_frame = tags.interlaced;
    frame.top_field_first = tags.topFieldFirst;
    // FFmpeg writes an unknown pixel aspect as 0/1; the description turns it into square pixels.
    frame.sample_aspect_ratio = {0, 1};
    return frame;
}

// A tagged matrix wins over the picture's size, so BT.601 YUYV at 1080 lines stays BT.601. Without
// a tag the height decides: 576 lines give BT.601, 720 give BT.709. Interlaced 4:2:0 takes the
// field-picture format, since its chroma belongs to the separate fields. When no listed format
// fits, the nearest one is taken, keeping alpha where the source has it.
TEST(PictureFormat, TheStreamsOwnFormatWhenListedElseTheClosestConversion) {
    const std::vector<mt::PixelFormat> all = EveryDrawableFormat();
    const std::vector<mt::PixelFormat> bgraOnly = {mt::kPixelFormat_BGRA_4444_8u};
    const struct {
        const char* name;
        Tags tags;
        std::vector<mt::PixelFormat> supported;
        mt::PixelFormat expected;
        // False only when the target describes the samples as they already are. Full-range UYVY
        // needs it true although the target is also UYVY, because the range differs.
        bool convert;
    } kCases[] = {
        {"tagged BT.709 UYVY",
         {AV_PIX_FMT_UYVY422, 1080, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
         all,
         mt::kPixelFormat_UYVY_422_8u_709,
         false},
        {"untagged HD UYVY is BT.709",
         {AV_PIX_FMT_UYVY422, 720},
         all,
         mt::kPixelFormat_UYVY_422_8u_709,
         false},
        {"untagged SD UYVY is BT.601",
         {AV_PIX_FMT_UYVY422, 576},
         all,
         mt::kPixelFormat_UYVY_422_8u,
         false},
        {"tagged BT.601 HD YUYV",
         {AV_PIX_FMT_YUYV422, 1080, AVCOL_SPC_BT470BG},
         all,
         mt::kPixelFormat_YUYV_422_8u,
         false},
        {"progressive 4:2:0",
         {AV_PIX_FMT_YUV420P, 1080, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
         all,
         mt::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709,
         false},
        {"interlaced 4:2:0 keeps its fields' chroma",
         {AV_PIX_FMT_YUV420P, 576, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, AVCHROMA_LOC_LEFT, 1, 1},
         all,
         mt::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601,
         false},
        {"full-range JPEG 4:2:0 with centred chroma",
         {AV_PIX_FMT_YUVJ420P, 480, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED,
          AVCHROMA_LOC_CENTER},
         all,
         mt::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601_FullRange,
         false},
        {"BGRA", {AV_PIX_FMT_BGRA, 1080}, all, mt::kPixelFormat_BGRA_4444_8u, false},
        {"BGR0", {AV_PIX_FMT_BGR0, 1080}, all, mt::kPixelFormat_BGRX_4444_8u, false},
        {"interlaced planar 4:2:2 becomes packed 4:2:2",
         {AV_PIX_FMT_YUV422P, 1080, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, AVCHROMA_LOC_LEFT, 1, 1},
         all,
         mt::kPixelFormat_UYVY_422_8u_709,
         true},
        {"full-range UYVY has no listed twin",
         {AV_PIX_FMT_UYVY422, 1080, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG},
         all,
         mt::kPixelFormat_UYVY_422_8u_709,
         true},
        {"10-bit 4:2:0 becomes 8-bit 4:2:0",
         {AV_PIX_FMT_YUV420P10LE, 2160, AVCOL_SPC_BT709},
         all,
         mt::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709,
         true},
        {"YUV with alpha keeps it",
         {AV_PIX_FMT_YUVA444P, 720, AVCOL_SPC_BT709},
         all,
         mt::kPixelFormat_VUYA_4444_8u_709,
         true},
        {"planar 4:4:4 becomes VUYX",
         {AV_PIX_FMT_YUV444P, 480},
         all,
         mt::kPixelFormat_VUYX_4444_8u,
         true},
        {"RGB24 becomes BGRX", {AV_PIX_FMT_RGB24, 1080}, all, mt::kPixelFormat_BGRX_4444_8u, true},
        {"RGBA becomes BGRA", {AV_PIX_FMT_RGBA, 1080}, all, mt::kPixelFormat_BGRA_4444_8u, true},
        {"a surface listing BGRA only",
         {AV_PIX_FMT_YUV420P, 1080},
         bgraOnly,
         mt::kPixelFormat_BGRA_4444_8u,
         true},
        {"RGB to a surface listing UYVY only takes the size's matrix",
         {AV_PIX_FMT_RGB24, 1080},
         {mt::kPixelFormat_UYVY_422_8u_709},
         mt::kPixelFormat_UYVY_422_8u_709,
         true},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        const AVFrame frame = FrameWith(testCase.tags);
        const auto plan = ChooseFramePlan(DescribePicture(frame), testCase.supported);
        // Stops the test before an empty plan is read below.
        ASSERT_TRUE(plan);
        // The message names the format that was chosen, which the bare comparison would not show.
        EXPECT_TRUE(plan->target.format == testCase.expected) << DescribeFormat(plan->target);
        EXPECT_EQ(plan->convert, testCase.convert);
    }
}

// Having no plan is a normal answer that callers must check for. It comes back both for an empty
// list and for a list whose only format, a GPU one, cannot be reached.
TEST(PictureFormat, NoPlanWhenTheSurfaceListsNothingReachable) {
    const AVFrame frame = FrameWith({AV_PIX_FMT_YUV420P, 1080});
    EXPECT_FALSE(ChooseFramePlan(DescribePicture(frame), {}));
    EXPECT_FALSE(ChooseFramePlan(DescribePicture(frame), {mt::kPixelFormat_GPU_BGRA_4444_16f}));
}

TEST(PictureFormat, DescriptionCarriesFieldOrderAndPixelAspect) {
    // The last two values mark the frame as interlaced with the top field not first, which must
    // read as lower field first.
    AVFrame frame = FrameWith({AV_PIX_FMT_YUV420P, 576, AVCOL_SPC_UNSPECIFIED,
                               AVCOL_RANGE_UNSPECIFIED, AVCHROMA_LOC_UNSPECIFIED, 1, 0});
    frame.sample_aspect_ratio = {16, 15};
    const PictureDescription picture = DescribePicture(frame);
    EXPECT_EQ(picture.fieldType, mt::kFieldType_LowerFieldFirst);
    EXPECT_EQ(picture.aspect, mt::PixelAspectRatio(16, 15));
    // The same frame is used again with the interlaced mark cleared. The field-order tag alone
    // must not make a picture interlaced.
    frame.interlaced_frame = 0;
    frame.sample_aspect_ratio = {0, 1};
    EXPECT_EQ(DescribePicture(frame).fieldType, mt::kFieldType_Progressive);
    EXPECT_EQ(DescribePicture(frame).aspect, mt::kPixelAspectRatio_Square);
}

// A lookup by format that stops at the first match would never reach a second row with the same
// format, so every row needs its own.
TEST(PictureFormat, EveryRowIsADistinctHostFormat) {
    const auto& rows = DrawableFormats();
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_FALSE(rows[i].format == rows[j].format)
                << DescribeFormat(rows[i]) << " and " << DescribeFormat(rows[j]);
}

}  // namespace
}  // namespace play
