// Tests of the host frames the player fills: the picture lands in the
// library's layout, and a frame is filled again only when nobody else
// holds it.
#include "HostFrame.h"

#include <gtest/gtest.h>

#include <Lumenpane/platform/FK/FrameInterfaces.h>
#include <Lumenpane/platform/qrvmediatypes/PixelFormats.h>

#include "TestClip.h"

namespace play {
namespace {

FramePlan VuyaPlan() {
    for (const DrawableFormat& row : DrawableFormats())
        if (row.format == qrvmediatypes::kPixelFormat_VUYA_4444_8u_709) return {row, true};
    throw std::logic_error("no VUYA row");
}

// The luma byte of the frame's top-left pixel (VUYA rows are stored
// bottom-up, so it lies in the last stored row).
int TopLeftLuma(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    const ZL::InterfaceRef<FK::IHostPixelBuffer> pixels(frame);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(frame);
    const auto* bytes = static_cast<const std::uint8_t*>(pixels->GetPixels());
    return bytes[static_cast<std::size_t>(TestClip::kHeight - 1) * layout->GetRowBytes() + 2];
}

class HostFrameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestClip::Generate(0, *mPicture));
        mSource = DescribePicture(*mPicture);
    }
    FramePtr mPicture = MakeFrame();
    PictureDescription mSource;
    HostFrameMaker mMaker;
};

TEST_F(HostFrameTest, FrameCarriesThePictureItsNumberAndItsFields) {
    const auto frame = mMaker.Make(*mPicture, mSource, VuyaPlan(), 7);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->GetPixelFormat() == qrvmediatypes::kPixelFormat_VUYA_4444_8u_709);
    EXPECT_EQ(frame->GetFieldType(), qrvmediatypes::kFieldType_UpperFieldFirst);
    EXPECT_EQ(frame->GetCarriedAttributeA(), 7);
    EXPECT_EQ(frame->GetCarriedAttributeB(), kPlayerFrameTag);
    EXPECT_EQ(TopLeftLuma(frame), TestClip::kBars[0].y);
}

TEST_F(HostFrameTest, AFrameSomeoneHoldsIsNeverFilledAgain) {
    const auto held = mMaker.Make(*mPicture, mSource, VuyaPlan(), 0);
    FramePtr next = MakeFrame();
    ASSERT_TRUE(TestClip::Generate(1, *next));
    const auto other = mMaker.Make(*next, mSource, VuyaPlan(), 1);
    EXPECT_NE(held.get(), other.get());
    EXPECT_EQ(held->GetCarriedAttributeA(), 0);
    EXPECT_EQ(mMaker.FramesCreated(), 2u);
}

TEST_F(HostFrameTest, FramesNobodyHoldsAreFilledAgain) {
    for (int index = 0; index < 50; ++index) {
        const auto frame = mMaker.Make(*mPicture, mSource, VuyaPlan(), index);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->GetCarriedAttributeA(), index);
    }
    EXPECT_EQ(mMaker.FramesCreated(), 1u);
}

}  // namespace
}  // namespace play
