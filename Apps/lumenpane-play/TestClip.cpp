// TestClip: the generated pictures of the built-in clip.
#include "TestClip.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cstring>

namespace play {
namespace {

// Draws the built-in clip in memory, each picture computed from its index alone, so seeking only
// has to set mNext. Read empties the frame and has Generate allocate and fill it. Generate makes
// the upper part opaque, then calls the Draw functions, each filling its own band of rows from one
// k...Bottom constant to the next. The format is YUVA 4:4:4 with eight bits, so one x and one row
// address the same pixel in all four planes.
constexpr std::uint8_t kBlackLuma = 16;
constexpr std::uint8_t kWhiteLuma = 235;
constexpr std::uint8_t kNeutralChroma = 128;
constexpr std::uint8_t kMotionBackgroundLuma = 64;
constexpr std::uint8_t kOpaque = 255;
constexpr int kMaxAlpha = 255;

struct Planes {
    std::uint8_t* y;
    std::uint8_t* cb;
    std::uint8_t* cr;
    std::uint8_t* a;
};

// Steps by linesize, not by width, because FFmpeg may pad the rows.
Planes RowOf(AVFrame& frame, int row) {
    return {frame.data[0] + row * frame.linesize[0], frame.data[1] + row * frame.linesize[1],
            frame.data[2] + row * frame.linesize[2], frame.data[3] + row * frame.linesize[3]};
}

// Fills from up to but not including to, and leaves alpha alone; Generate and DrawAlphaGradient
// set that.
void FillSpan(const Planes& row, int from, int to, std::uint8_t y, std::uint8_t cb,
              std::uint8_t cr) {
    std::memset(row.y + from, y, to - from);
    std::memset(row.cb + from, cb, to - from);
    std::memset(row.cr + from, cr, to - from);
}

void DrawBars(AVFrame& frame) {
    for (int row = 0; row < TestClip::kBarsBottom; ++row) {
        const Planes planes = RowOf(frame, row);
        for (std::size_t bar = 0; bar < TestClip::kBars.size(); ++bar) {
            const BarColour& colour = TestClip::kBars[bar];
            const int left = static_cast<int>(bar) * TestClip::kBarWidth;
            FillSpan(planes, left, left + TestClip::kBarWidth, colour.y, colour.cb, colour.cr);
        }
    }
}

void DrawFrameNumber(AVFrame& frame, int index) {
    for (int row = TestClip::kBarsBottom; row < TestClip::kNumberBottom; ++row) {
        const Planes planes = RowOf(frame, row);
        for (int bit = 0; bit < TestClip::kNumberBits; ++bit) {
            // The highest bit comes first, at the left. Index 5, binary 101, lights the last cell
            // and the third from last; bits above kNumberBits are not drawn.
            const bool one = (index >> (TestClip::kNumberBits - 1 - bit)) & 1;
            const int left = bit * TestClip::kNumberCellWidth;
            FillSpan(planes, left, left + TestClip::kNumberCellWidth,
                     one ? TestClip::kBitOneLuma : TestClip::kBitZeroLuma, kNeutralChroma,
                     kNeutralChroma);
        }
    }
}

void DrawRamp(AVFrame& frame, int index) {
    const int shift = index * TestClip::kRampStep;
    for (int row = TestClip::kNumberBottom; row < TestClip::kRampBottom; ++row) {
        const Planes planes = RowOf(frame, row);
        for (int x = 0; x < TestClip::kWidth; ++x) {
            const int position = (x + shift) % TestClip::kWidth;
            // Luma climbs from 16 at position 0 to 16 + 219 = 235 at kWidth - 1. The shift moves
            // the ramp left with each picture, and the remainder wraps it around.
            planes.y[x] = static_cast<std::uint8_t>(
                kBlackLuma + position * (kWhiteLuma - kBlackLuma) / (TestClip::kWidth - 1));
        }
        std::memset(planes.cb, kNeutralChroma, TestClip::kWidth);
        std::memset(planes.cr, kNeutralChroma, TestClip::kWidth);
    }
}

void DrawMotion(AVFrame& frame, int index) {
    // Room for the box and the field offset is taken off, so even the shifted lower field ends
    // inside the row: at most travel - 1 + kFieldOffset + kBoxWidth = kWidth - 1.
    const int travel = TestClip::kWidth - TestClip::kBoxWidth - TestClip::kFieldOffset;
    const int upperLeft = (index * TestClip::kBoxStep) % travel;
    for (int row = TestClip::kRampBottom; row < TestClip::kMotionBottom; ++row) {
        const Planes planes = RowOf(frame, row);
        FillSpan(planes, 0, TestClip::kWidth, kMotionBackgroundLuma, kNeutralChroma,
                 kNeutralChroma);
        // Odd rows form the lower field, shown second as top_field_first says. Their box lies
        // kFieldOffset further right, so the two fields show different moments of the motion.
        const bool lowerField = row % 2 == 1;
        const int left = upperLeft + (lowerField ? TestClip::kFieldOffset : 0);
        FillSpan(planes, left, left + TestClip::kBoxWidth, kWhiteLuma, kNeutralChroma,
                 kNeutralChroma);
    }
}

void DrawAlphaGradient(AVFrame& frame) {
    const BarColour& white = TestClip::kBars[0];
    for (int row = TestClip::kMotionBottom; row < TestClip::kHeight; ++row) {
        const Planes planes = RowOf(frame, row);
        FillSpan(planes, 0, TestClip::kWidth, white.y, white.cb, white.cr);
        // Alpha runs from 0 at the left edge to 255 at the right over plain white, rounded down in
        // between.
        for (int x = 0; x < TestClip::kWidth; ++x)
            planes.a[x] = static_cast<std::uint8_t>(x * kMaxAlpha / (TestClip::kWidth - 1));
    }
}

}  // namespace

const std::array<BarColour, 8> TestClip::kBars = {{
    {"white", 180, 128, 128},
    {"yellow", 168, 44, 136},
    {"cyan", 145, 147, 44},
    {"green", 133, 63, 52},
    {"magenta", 63, 193, 204},
    {"red", 51, 109, 212},
    {"blue", 28, 212, 120},
    {"black", 16, 128, 128},
}};

bool TestClip::Generate(int index, AVFrame& frame) {
    // An empty frame gets its format and buffers here. One that has data must already be of this
    // format and size, which is not checked; it is copied first if others share its buffers.
    if (!frame.data[0]) {
        frame.format = AV_PIX_FMT_YUVA444P;
        frame.width = kWidth;
        frame.height = kHeight;
        if (av_frame_get_buffer(&frame, 0) < 0) return false;
    } else if (av_frame_make_writable(&frame) < 0) {
        return false;
    }
    // Set on every call because av_frame_unref in Read resets them. Limited range matches the luma
    // of 16 to 235 drawn below.
    frame.colorspace = AVCOL_SPC_BT709;
    frame.color_primaries = AVCOL_PRI_BT709;
    frame.color_trc = AVCOL_TRC_BT709;
    frame.color_range = AVCOL_RANGE_MPEG;
    frame.interlaced_frame = 1;
    frame.top_field_first = 1;
    frame.sample_aspect_ratio = {1, 1};
    frame.pts = index;
    // Covers the rows down to kMotionBottom; DrawAlphaGradient writes alpha for the rest.
    for (int row = 0; row < kMotionBottom; ++row)
        std::memset(frame.data[3] + row * frame.linesize[3], kOpaque, kWidth);
    DrawBars(frame);
    DrawFrameNumber(frame, index);
    DrawRamp(frame, index);
    DrawMotion(frame, index);
    DrawAlphaGradient(frame);
    return true;
}

bool TestClip::Seek(std::int64_t timestamp) {
    // A timestamp past the end goes to the last picture and a negative one to the first, so the
    // cast to int cannot overflow.
    mNext = static_cast<int>(std::clamp<std::int64_t>(timestamp, 0, kFrameCount - 1));
    return true;
}

ReadStatus TestClip::Read(FramePtr& frame) {
    if (mNext >= kFrameCount) return ReadStatus::kEnd;
    if (!frame) frame = MakeFrame();
    // Drops only this reference, so a picture still held elsewhere keeps its pixels while Generate
    // allocates new buffers.
    av_frame_unref(frame.get());
    if (!Generate(mNext, *frame)) return ReadStatus::kError;
    // Counted only after success, so a picture that failed is tried again by the next Read.
    ++mNext;
    return ReadStatus::kFrame;
}

}  // namespace play
