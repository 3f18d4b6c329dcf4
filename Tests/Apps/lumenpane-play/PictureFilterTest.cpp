// Tests of the choice of filters from a stream's tags and display matrix,
// and of pictures run through them.
#include "PictureFilter.h"

#include <gtest/gtest.h>

#include <array>

#include "DisplayMatrix.h"
#include "TestClip.h"

namespace play {
namespace {

// Facts for a picture 1080 lines high in limited range, by default 10-bit 4:2:0. The turn and
// mirror keep the defaults of PictureFacts, so the graphs expected from these facts hold colour
// steps only, unless a test sets a turn.
PictureFacts Facts(AVColorPrimaries primaries, AVColorTransferCharacteristic transfer,
                   AVColorSpace matrix, AVPixelFormat format = AV_PIX_FMT_YUV420P10LE) {
    PictureFacts facts;
    facts.format = format;
    facts.height = 1080;
    facts.primaries = primaries;
    facts.transfer = transfer;
    facts.matrix = matrix;
    facts.range = AVCOL_RANGE_MPEG;
    return facts;
}

TEST(PictureFilter, ColourTagsDecideWhatIsDoneToThePictures) {
    // The numbers in the graphs are the values of FFmpeg's tag enums, such as 9 for BT.2020
    // primaries and 16 for PQ. The HDR graphs go to linear light in floating point and to BT.709
    // primaries before the tone mapping, and apply the BT.709 transfer and matrix last. Output is
    // 8-bit in the source's layout: 4:2:0, 4:2:2 or planar RGB. RGB is read as full range even
    // though its facts say limited.
    const struct {
        const char* name;
        PictureFacts facts;
        const char* graph;  // empty: no filters
        const char* colour;
        const char* done;
    } kCases[] = {
        {"BT.2020 PQ is tone-mapped",
         Facts(AVCOL_PRI_BT2020, AVCOL_TRC_SMPTE2084, AVCOL_SPC_BT2020_NCL),
         "zscale=pin=9:tin=16:min=9:rin=limited:t=linear:npl=100,format=gbrpf32le,"
         "zscale=p=709,tonemap=tonemap=mobius:desat=0,zscale=t=709:m=709:r=limited,"
         "format=yuv420p",
         "BT.2020 PQ", "tone-mapped to BT.709 SDR (mobius)"},
        {"BT.2020 HLG is tone-mapped",
         Facts(AVCOL_PRI_BT2020, AVCOL_TRC_ARIB_STD_B67, AVCOL_SPC_BT2020_NCL),
         "zscale=pin=9:tin=18:min=9:rin=limited:t=linear:npl=100,format=gbrpf32le,"
         "zscale=p=709,tonemap=tonemap=mobius:desat=0,zscale=t=709:m=709:r=limited,"
         "format=yuv420p",
         "BT.2020 HLG", "tone-mapped to BT.709 SDR (mobius)"},
        {"SDR BT.2020 is gamut-mapped",
         Facts(AVCOL_PRI_BT2020, AVCOL_TRC_BT2020_10, AVCOL_SPC_BT2020_NCL),
         "zscale=pin=9:tin=14:min=9:rin=limited:p=709,zscale=t=709:m=709:r=limited,"
         "format=yuv420p",
         "bt2020 primaries, bt2020nc matrix", "gamut-mapped to BT.709 (clipped)"},
        {"BT.709 passes", Facts(AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709), "", "", ""},
        {"untagged passes",
         Facts(AVCOL_PRI_UNSPECIFIED, AVCOL_TRC_UNSPECIFIED, AVCOL_SPC_UNSPECIFIED), "", "", ""},
        {"SD BT.470BG passes", Facts(AVCOL_PRI_BT470BG, AVCOL_TRC_SMPTE170M, AVCOL_SPC_BT470BG), "",
         "", ""},
        {"FCC and SMPTE 240M matrices are left to the conversion",
         Facts(AVCOL_PRI_SMPTE240M, AVCOL_TRC_BT709, AVCOL_SPC_SMPTE240M), "", "", ""},
        {"a gamma 2.8 transfer is converted by its tag",
         Facts(AVCOL_PRI_BT470BG, AVCOL_TRC_GAMMA28, AVCOL_SPC_BT470BG, AV_PIX_FMT_YUV422P),
         "zscale=pin=5:tin=5:min=5:rin=limited:p=709,zscale=t=709:m=709:r=limited,"
         "format=yuv422p",
         "bt470bg transfer", "converted to BT.709 by its tags"},
        {"film primaries on RGB are converted by their tag",
         Facts(AVCOL_PRI_FILM, AVCOL_TRC_BT709, AVCOL_SPC_RGB, AV_PIX_FMT_GBRP),
         "zscale=pin=8:tin=1:min=0:rin=full:p=709,zscale=t=709:m=709:r=limited,format=gbrp",
         "film primaries", "converted to BT.709 by its tags"},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        const FilterPlan plan = PlanPictureFilters(testCase.facts);
        // Compared as whole text, so changing the wording or order of a filter in the plan means
        // changing the table too.
        EXPECT_EQ(plan.graph, testCase.graph);
        EXPECT_EQ(plan.colour, testCase.colour);
        EXPECT_EQ(plan.done, testCase.done);
    }
}

// Display matrices as an MP4 track header stores them (a, b, u, c, d, v,
// x, y, w: x' = a x + c y, y' = b x + d y, y down the screen), through the
// turn they give to the filters that show it.
TEST(PictureFilter, TheDisplayMatrixDecidesTheTurnAndMirrorFilters) {
    // 1.0 in the matrix's two fixed-point forms, 16.16 for most entries and 2.30 for w.
    constexpr std::int32_t kOne = 1 << 16, kW = 1 << 30;
    // The mirror comes after the turn, which matters for quarter turns. A clockwise quarter is x'
    // = -y, y' = x; mirroring that gives x' = y, y' = x, a plain transposition, which FFmpeg calls
    // cclock_flip. Half a turn and then a mirror leaves only the rows reversed, so vflip alone is
    // enough.
    const struct {
        const char* name;
        std::array<std::int32_t, 9> matrix;
        DisplayTurn turn;
        const char* graph;
        const char* done;
    } kCases[] = {
        {"as stored", {kOne, 0, 0, 0, kOne, 0, 0, 0, kW}, {0, false}, "", ""},
        {"a quarter clockwise",
         {0, kOne, 0, -kOne, 0, 0, 0, 0, kW},
         {90, false},
         "transpose=clock",
         "turned 90° clockwise"},
        {"upside down",
         {-kOne, 0, 0, 0, -kOne, 0, 0, 0, kW},
         {180, false},
         "hflip,vflip",
         "turned 180° clockwise"},
        {"a quarter anticlockwise",
         {0, -kOne, 0, kOne, 0, 0, 0, 0, kW},
         {270, false},
         "transpose=cclock",
         "turned 270° clockwise"},
        {"mirrored", {-kOne, 0, 0, 0, kOne, 0, 0, 0, kW}, {0, true}, "hflip", "mirrored"},
        {"a quarter clockwise, mirrored",
         {0, kOne, 0, kOne, 0, 0, 0, 0, kW},
         {90, true},
         "transpose=cclock_flip",
         "turned 90° clockwise, mirrored"},
        {"upside down, mirrored",
         {kOne, 0, 0, 0, -kOne, 0, 0, 0, kW},
         {180, true},
         "vflip",
         "turned 180° clockwise, mirrored"},
        {"a quarter anticlockwise, mirrored",
         {0, -kOne, 0, -kOne, 0, 0, 0, 0, kW},
         {270, true},
         "transpose=clock_flip",
         "turned 270° clockwise, mirrored"},
        {"scaled twice, a quarter clockwise",
         {0, 2 * kOne, 0, -2 * kOne, 0, 0, 0, 0, kW},
         {90, false},
         "transpose=clock",
         "turned 90° clockwise"},
        {"no angle in it", {0, 0, 0, 0, 0, 0, 0, 0, kW}, {0, false}, "", ""},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        // Only the direction of the axes counts: entries of 2.0 give the same quarter turn as 1.0,
        // and a matrix of zeros, which has no direction, gives no turn.
        const DisplayTurn turn = DisplayTurnOf(testCase.matrix);
        EXPECT_EQ(turn.clockwise, testCase.turn.clockwise);
        EXPECT_EQ(turn.mirrored, testCase.turn.mirrored);
        // BT.709 tags call for no colour filters, so the graph and the text hold the turn alone.
        PictureFacts facts = Facts(AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709);
        facts.clockwise = turn.clockwise;
        facts.mirrored = turn.mirrored;
        const FilterPlan plan = PlanPictureFilters(facts);
        EXPECT_EQ(plan.graph, testCase.graph);
        EXPECT_EQ(plan.done, testCase.done);
    }
}

// The built-in clip turned a quarter: every picture comes out portrait
// with the top-left bar's luma in the top-right corner, and the stream
// ends as the clip does.
TEST(PictureFilter, FilteredPicturesComeTurnedToTheEnd) {
    auto clip = std::make_unique<TestClip>();
    FramePtr first;
    // The first picture is read before the source is made, as Make takes it along with the clip,
    // and the checks below find its turned form in the same variable.
    ASSERT_EQ(clip->Read(first), ReadStatus::kFrame);
    std::string error;
    auto turned = FilteredSource::Make(
        std::move(clip), {"transpose=clock", "", "", AVCHROMA_LOC_CENTER}, first, error);
    ASSERT_TRUE(turned) << error;
    // A quarter turn swaps the sides, so the clip's height becomes the width.
    EXPECT_EQ(turned->Width(), TestClip::kHeight);
    EXPECT_EQ(turned->Height(), TestClip::kWidth);
    // The first row's last pixel, at index kHeight - 1 because the turned picture is kHeight wide.
    // Turning clockwise brings the top-left corner there.
    EXPECT_EQ(first->data[0][TestClip::kHeight - 1], TestClip::kBars[0].y);
    // The chroma position is the one given in the plan passed to Make.
    EXPECT_EQ(first->chroma_location, AVCHROMA_LOC_CENTER);
    // Starts at 1 for the picture already held in first. The total must equal the clip's own
    // count, so none may be lost inside the filters when the clip ends.
    int count = 1;
    FramePtr frame;
    ReadStatus status;
    while ((status = turned->Read(frame)) == ReadStatus::kFrame) ++count;
    EXPECT_EQ(status, ReadStatus::kEnd);
    EXPECT_EQ(count, TestClip::kFrameCount);
}

// A graph that cannot be built gives no source, and the error is compared in full: the clip's
// name, the reason and the graph, with nothing after them.
TEST(PictureFilter, AGraphFFmpegCannotRunIsOneLine) {
    auto clip = std::make_unique<TestClip>();
    FramePtr first;
    ASSERT_EQ(clip->Read(first), ReadStatus::kFrame);
    std::string error;
    EXPECT_FALSE(FilteredSource::Make(std::move(clip), {"nosuchfilter", "", "", {}}, first, error));
    EXPECT_EQ(error, "built-in test clip: FFmpeg cannot run the filters \"nosuchfilter\"");
}

}  // namespace
}  // namespace play
