// Tests of host frames over a file mapping: their pixels are the mapping's
// bytes where the picture lies, they keep the mapping, and a similar frame
// is one of the library's own with the frame's attributes.
#include "MappedFrame.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <Lumenpane/platform/FK/FrameInterfaces.h>
#include <Lumenpane/platform/FK/HostFrameLayout.h>
#include <Lumenpane/platform/qrvmediatypes/PixelFormats.h>

#include "FfmpegClips.h"

namespace play {
namespace {

namespace mt = qrvmediatypes;

// Three 64x4 UYVY pictures (512 bytes each), mapped.
class MappedFrameTest : public testing::Test {
protected:
    // Lays the three pictures end to end in one file, so picture n starts at byte 512 * n, and
    // maps it with FK::kBufferSlackBytes asked for beyond the file's own size.
    void SetUp() override {
        const std::string path = mFolder.File("three.uyvy");
        // The i / 512 term sets the pictures apart: i * 3 alone repeats every 256 bytes, so all
        // three would be equal. As it is they begin with 0, 1 and 2: byte 512 is 1 + 1536 = 1537,
        // which is 1 modulo 256.
        for (int i = 0; i < 3 * 512; ++i) mBytes.push_back(static_cast<char>(i / 512 + i * 3));
        playtest::WriteBytes(path, mBytes);
        const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        mMapping = FileMapping::Map(descriptor, mBytes.size(), FK::kBufferSlackBytes);
        // Closed before the mapping is checked, so a failed mapping leaves no descriptor open, and
        // the tests read pixels through the mapping alone.
        close(descriptor);
        ASSERT_TRUE(mMapping);
    }

    playtest::ScratchFolder mFolder{"mapped-frame"};
    std::string mBytes;
    std::shared_ptr<FileMapping> mMapping;
};

TEST_F(MappedFrameTest, ThePixelsAreThePicturesBytesInTheMappingWhichTheFrameKeeps) {
    // Taken before the next line moves the mapping away, after which mMapping is null.
    const std::uint8_t* second = mMapping->At(512);
    auto frame = MakeMappedFrame(std::move(mMapping), 512, mt::kPixelFormat_UYVY_422_8u, 64, 4);
    ASSERT_TRUE(frame);
    const ZL::InterfaceRef<FK::IHostPixelBuffer> pixels(frame);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> rows(frame);
    ASSERT_TRUE(pixels);
    ASSERT_TRUE(rows);
    EXPECT_TRUE(ZL::InterfaceRef<FK::IPaddedHostPixelBuffer>(frame));
    EXPECT_EQ(pixels->GetPixels(), second);
    // UYVY stores two pixels in four bytes: 64 pixels make 128 bytes, and four such rows make the
    // picture's 512.
    EXPECT_EQ(rows->GetRowBytes(), 128);
    EXPECT_EQ(frame->GetBounds(), ZL::ParamRect<CRect>(0, 0, 64, 4));
    EXPECT_EQ(frame->GetPixelFormat(), mt::kPixelFormat_UYVY_422_8u);
    EXPECT_EQ(frame->GetPixelAspectRatio(), mt::kPixelAspectRatio_Square);
    // The test let go of the mapping: the frame holds it.
    EXPECT_EQ(std::string(static_cast<const char*>(pixels->GetPixels()), 512),
              mBytes.substr(512, 512));
}

TEST_F(MappedFrameTest, ASimilarFrameIsANewHostFrameWithTheFramesAttributes) {
    // The mapping is passed as a copy of the shared pointer, because the last check still needs
    // its address range.
    auto frame = MakeMappedFrame(mMapping, 0, mt::kPixelFormat_UYVY_422_8u, 64, 4);
    ASSERT_TRUE(frame);
    // Values set by hand, so that finding them on the similar frame shows they were carried over.
    frame->SetFieldType(mt::kFieldType_UpperFieldFirst);
    frame->SetCarriedAttributeA(12);
    frame->SetCarriedAttributeB(34);
    ZL::InterfaceRef<FK::IVideoFrame> similar;
    ASSERT_GE(frame->CreateSimilarFrame(similar), 0);
    ASSERT_TRUE(similar);
    EXPECT_EQ(similar->GetBounds(), frame->GetBounds());
    EXPECT_EQ(similar->GetPixelFormat(), frame->GetPixelFormat());
    EXPECT_EQ(similar->GetFieldType(), mt::kFieldType_UpperFieldFirst);
    EXPECT_EQ(similar->GetCarriedAttributeA(), 12);
    EXPECT_EQ(similar->GetCarriedAttributeB(), 34);
    const auto* pixels = static_cast<const std::uint8_t*>(
        ZL::InterfaceRef<FK::IHostPixelBuffer>(similar)->GetPixels());
    // The new frame's pixels must start outside the mapping, from its first byte up to one past
    // its last; inside it, the frame would share the file's bytes.
    EXPECT_TRUE(pixels < mMapping->At(0) || pixels >= mMapping->At(mMapping->Size()));
}

// A default-constructed pixel format must give an empty result, which the caller can test.
TEST_F(MappedFrameTest, AFormatThatIsNoHostFormatGivesNoFrame) {
    EXPECT_FALSE(MakeMappedFrame(mMapping, 0, mt::PixelFormat{}, 64, 4));
}

}  // namespace
}  // namespace play
