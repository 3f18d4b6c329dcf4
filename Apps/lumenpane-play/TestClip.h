// The built-in test clip, generated in memory: BT.709 video-range YUV with
// alpha, interlaced upper field first.
//
//   rows   0-271  eight 75 % colour bars of known Y, Cb, Cr
//   rows 272-287  the frame number, 16 cells, most significant bit first
//   rows 288-431  a luma ramp moving left by kRampStep pixels a frame
//   rows 432-575  a white box moving right; the lower field shows it
//                 kFieldOffset pixels further on (captured half a frame later)
//   rows 576-719  75 % white whose alpha rises from 0 at the left to 255 at
//                 the right, over black or the checkerboard
#pragma once

#include <array>
#include <cstdint>

#include "FrameSource.h"

namespace play {

struct BarColour {
    const char* name;
    std::uint8_t y;
    std::uint8_t cb;
    std::uint8_t cr;
};

class TestClip : public FrameSource {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    static constexpr int kFrameCount = 300;
    static constexpr AVRational kRate{30, 1};

    static constexpr int kBarsBottom = 272;
    static constexpr int kNumberBottom = 288;
    static constexpr int kRampBottom = 432;
    static constexpr int kMotionBottom = 576;
    static constexpr int kBarWidth = kWidth / 8;
    static constexpr int kNumberBits = 16;
    static constexpr int kNumberCellWidth = kWidth / kNumberBits;
    static constexpr std::uint8_t kBitOneLuma = 235;
    static constexpr std::uint8_t kBitZeroLuma = 16;
    static constexpr int kRampStep = 8;
    static constexpr int kBoxWidth = 128;
    static constexpr int kBoxStep = 32;
    static constexpr int kFieldOffset = kBoxStep / 2;

    // BT.709 75 % bars, left to right.
    static const std::array<BarColour, 8> kBars;

    AVRational FrameRate() const override { return kRate; }
    // Timestamps count pictures from 0.
    AVRational TimeBase() const override { return av_inv_q(kRate); }
    std::int64_t StartTimestamp() const override { return 0; }
    std::optional<double> Duration() const override { return kFrameCount / av_q2d(kRate); }
    // Every picture is a key picture.
    bool Seek(std::int64_t timestamp) override;
    bool Rewind() override { return Seek(0); }
    int Width() const override { return kWidth; }
    int Height() const override { return kHeight; }
    // kFrameCount pictures, then kEnd.
    ReadStatus Read(FramePtr& frame) override;
    std::string ErrorText() const override { return Name() + ": cannot allocate a picture"; }
    std::string Name() const override { return "built-in test clip"; }

    // Fills frame (allocating it when empty) with picture number index.
    static bool Generate(int index, AVFrame& frame);

private:
    int mNext = 0;
};

}  // namespace play
