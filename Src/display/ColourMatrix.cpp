// The colour matrices of the YUV conversion programs.
#include "display/ColourMatrix.h"

#include "qrvmediatypes/PixelFormatFlags.h"

namespace LP {
namespace {

// Four constant YUV to RGB matrices, and the choice of one of them by colour standard and range.
// The overload that takes a pixel format reduces its flag word to those two booleans and hands
// over to the other. The references returned are to constants with static storage, so they stay
// valid for the whole run.
constexpr std::array<float, 3> kVideoRangeBias = {-0.0625f, -0.5f, -0.5f};
constexpr std::array<float, 3> kFullRangeBias = {0.0f, -0.5f, -0.5f};

// The BT.601 and BT.709 weights with luma scaled by 255/219 and chroma by
// 255/224 in video range, chroma by 255/256 in full range.
constexpr ColourMatrix kBT601Video = {{1.1643835f, 0.0f, 1.5960274f},
                                      {1.1643835f, -0.39176172f, -0.81296873f},
                                      {1.1643835f, 2.0172305f, 0.0f},
                                      kVideoRangeBias};
// Full range leaves luma unscaled: a sample of (0.5, 0.5, 0.5) becomes (0.5, 0, 0) after the bias
// and gives 0.5 in each channel.
constexpr ColourMatrix kBT601Full = {{1.0f, 0.0f, 1.3965235f},
                                     {1.0f, -0.34279296f, -0.71134764f},
                                     {1.0f, 1.7650781f, 0.0f},
                                     kFullRangeBias};
// A luma of 0.0625 with both chroma samples at 0.5 becomes (0, 0, 0) after the bias, so it gives
// black.
constexpr ColourMatrix kBT709Video = {{1.1643835f, 0.0f, 1.7927411f},
                                      {1.1643835f, -0.21324861f, -0.53290933f},
                                      {1.1643835f, 2.1124017f, 0.0f},
                                      kVideoRangeBias};
constexpr ColourMatrix kBT709Full = {{1.0f, 0.0f, 1.5686485f},
                                     {1.0f, -0.18659253f, -0.46629566f},
                                     {1.0f, 1.8483516f, 0.0f},
                                     kFullRangeBias};

}  // namespace

const ColourMatrix& GetColourMatrix(bool bt709, bool videoRange) {
    if (bt709) return videoRange ? kBT709Video : kBT709Full;
    return videoRange ? kBT601Video : kBT601Full;
}

const ColourMatrix& GetColourMatrix(qrvmediatypes::PixelFormat format) {
    return GetColourMatrix(qrvmediatypes::IsBT709(format), qrvmediatypes::IsVideoRange(format));
}

}  // namespace LP
