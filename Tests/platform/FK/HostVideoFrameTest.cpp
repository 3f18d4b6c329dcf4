// Host video frames: description, zeroed aligned buffers, similar copies, release and refusals.
#include <gtest/gtest.h>

#include <cstdint>

#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "FK/HostVideoFrame.h"
#include "ZL/Allocator.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;
using FrameRef = ZL::InterfaceRef<FK::IVideoFrame>;

// Exercises host frames through creation, description, copying, release and refusal. MakeFrame
// creates a frame and hands back a counted reference to its IVideoFrame interface; the tests then
// convert that reference to IHostPixelBuffer for the pixel address and to IPixelBufferLayout for
// the row length, all on the same object. A frame lives as long as a reference to any of its
// interfaces does, which the release test observes through the allocator's process-wide block
// count.
FrameRef MakeFrame(PixelFormat format, std::int32_t width, std::int32_t height,
                   PixelAspectRatio aspect = kPixelAspectRatio_Square) {
    FrameRef frame;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void. A failed creation is reported here and the test carries on with whatever the
    // reference holds.
    EXPECT_EQ(FK::CreateHostVideoFrame(frame, format, width, height, aspect), FK::kResultOK);
    return frame;
}

TEST(HostVideoFrame, DescribesItselfAndHandsOutAZeroedAlignedBuffer) {
    const FrameRef frame = MakeFrame(kPixelFormat_UYVY_422_8u_709, 7, 3, {10, 11});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetBounds(), ZL::ParamRect<CRect>(0, 0, 7, 3));
    EXPECT_EQ(frame->GetPixelFormat(), kPixelFormat_UYVY_422_8u_709);
    EXPECT_EQ(frame->GetPixelAspectRatio(), PixelAspectRatio(10, 11));
    EXPECT_EQ(frame->GetFieldType(), kFieldType_Progressive);
    EXPECT_EQ(frame->GetCarriedAttributeA(), 0);
    EXPECT_EQ(frame->GetCarriedAttributeB(), 0);

    const ZL::InterfaceRef<FK::IHostPixelBuffer> pixels(frame);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(frame);
    ASSERT_TRUE(pixels && layout);
    // A conversion to an interface the object lacks gives an empty reference, so this shows that a
    // host frame does not pass for a GPU frame.
    EXPECT_FALSE(ZL::InterfaceRef<FK::IGPUVideoFrame>(frame));
    // Seven UYVY pixels need four pairs of 4 bytes, 16 in all; the row is padded out to 64.
    EXPECT_EQ(layout->GetRowBytes(), 64);
    const auto* bytes = static_cast<const std::uint8_t*>(pixels->GetPixels());
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % FK::kRowAlignment, 0u);
    // Covers 192 bytes, so the padding after the 16 sample bytes of each row has to be zero too.
    for (int i = 0; i < 3 * 64; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(HostVideoFrame, SimilarFramesCopyEverythingButThePixels) {
    const FrameRef frame =
        MakeFrame(kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601, 8, 6, {59, 54});
    // Values that differ from those of a new frame, so a field left out of the copy shows up. The
    // -5 would expose a lost sign, and 1 << 40 a cut to 32 bits.
    frame->SetFieldType(kFieldType_LowerFieldFirst);
    frame->SetCarriedAttributeA(-5);
    frame->SetCarriedAttributeB(1LL << 40);
    static_cast<std::uint8_t*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels())[0] = 200;

    FrameRef similar;
    ASSERT_EQ(frame->CreateSimilarFrame(similar), FK::kResultOK);
    ASSERT_TRUE(similar);
    EXPECT_NE(similar, frame);
    EXPECT_EQ(similar->GetBounds(), frame->GetBounds());
    EXPECT_EQ(similar->GetPixelFormat(), frame->GetPixelFormat());
    EXPECT_EQ(similar->GetPixelAspectRatio(), PixelAspectRatio(59, 54));
    EXPECT_EQ(similar->GetFieldType(), kFieldType_LowerFieldFirst);
    EXPECT_EQ(similar->GetCarriedAttributeA(), -5);
    EXPECT_EQ(similar->GetCarriedAttributeB(), 1LL << 40);
    // The temporary interface references end with their statements, yet the addresses stay valid
    // because frame and similar still hold the two objects.
    const void* own = ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels();
    const void* other = ZL::InterfaceRef<FK::IHostPixelBuffer>(similar)->GetPixels();
    EXPECT_NE(own, other);
}

TEST(HostVideoFrame, LastReferenceFreesTheFrame) {
    // Taken before the frame exists, since blocks from elsewhere may be outstanding; the test
    // compares with this figure and not with zero.
    const std::size_t before = ZL::Allocator::OutstandingBlocks();
    {
        const FrameRef frame = MakeFrame(kPixelFormat_BGRA_4444_8u, 4, 4);
        // A second reference through another interface. Both go at the closing brace, and the
        // frame must be freed by the last of them, whichever interface it was taken through.
        const ZL::InterfaceRef<FK::IHostPixelBuffer> pixels(frame);
        EXPECT_GT(ZL::Allocator::OutstandingBlocks(), before);
    }
    EXPECT_EQ(ZL::Allocator::OutstandingBlocks(), before);
}

TEST(HostVideoFrame, FailsCleanlyForWhatNoHostFrameCanHold) {
    struct Case {
        const char* what;
        PixelFormat format;
        std::int32_t width, height;
    };
    const Case cases[] = {
        {"zero size", kPixelFormat_BGRA_4444_8u, 0, 0},
        {"negative width", kPixelFormat_BGRA_4444_8u, -4, 4},
        {"device format", kPixelFormat_GPU_BGRA_4444_32f, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts out holding a valid frame, so the check below proves that a failed creation
        // empties the reference and does not leave the old frame in it.
        FrameRef frame = MakeFrame(kPixelFormat_BGRX_4444_8u, 1, 1);
        EXPECT_EQ(
            FK::CreateHostVideoFrame(frame, c.format, c.width, c.height, kPixelAspectRatio_Square),
            FK::kResultFailure);
        EXPECT_FALSE(frame);
    }
}

}  // namespace
