// Video frame creation, making frames writeable and the raster layout of each pixel format.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "FK/FrameInterfaces.h"
#include "PX/RCPixelFormat.h"
#include "PX/VideoFrames.h"
#include "qrvmediatypes/PixelFormats.h"

namespace {

using namespace qrvmediatypes;
using FrameRef = ZL::InterfaceRef<FK::IVideoFrame>;

// Creates host frames through PX::CreateVideoFrame and checks what creation refuses, when a frame
// is handed back for writing and when it is copied first, and which raster layout a pixel format
// maps to. The tests share two helpers: one makes a square-pixel frame with both reserved flags
// off, the other reaches its bytes through the host buffer interface. Each test builds the frames
// it needs, so their order does not matter.
FrameRef MakeFrame(PixelFormat format, std::int32_t width, std::int32_t height) {
    FrameRef frame;
    // Not an ASSERT, because gtest's fatal checks compile only in functions returning void; after
    // a failure the caller still gets whatever the call left in frame.
    EXPECT_EQ(
        PX::CreateVideoFrame(frame, format, width, height, kPixelAspectRatio_Square, false, false),
        FK::kResultOK);
    return frame;
}

std::uint8_t* Pixels(const FrameRef& frame) {
    return static_cast<std::uint8_t*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
}

TEST(CreateVideoFrame, RefusesReservedFlagsAndBadSizesWithANullFrame) {
    struct Case {
        const char* what;
        PixelFormat format;
        std::int32_t width, height;
        bool reservedA, reservedB;
    };
    // Each row breaks one rule and keeps the other arguments valid, so a refusal can be pinned on
    // that rule.
    const Case cases[] = {
        {"first reserved flag", kPixelFormat_BGRA_4444_8u, 8, 8, true, false},
        {"second reserved flag", kPixelFormat_BGRA_4444_8u, 8, 8, false, true},
        {"negative height", kPixelFormat_YUYV_422_8u, 8, -8, false, false},
        {"zero width", kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, 0, 8, false, false},
        {"device format", kPixelFormat_GPU_BGRA_4444_16f, 8, 8, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a live frame because a null reference would pass the last check even if the
        // refused call never reset it.
        FrameRef frame = MakeFrame(kPixelFormat_BGRA_4444_8u, 2, 2);
        EXPECT_EQ(PX::CreateVideoFrame(frame, c.format, c.width, c.height, kPixelAspectRatio_Square,
                                       c.reservedA, c.reservedB),
                  FK::kResultFailure);
        EXPECT_FALSE(frame);
    }
}

TEST(MakeWriteableVideoFrame, HandsBackAnUnsharedFrameAndCopiesASharedOne) {
    FrameRef frame = MakeFrame(kPixelFormat_UYVY_422_8u, 6, 3);
    frame->SetFieldType(kFieldType_UpperFieldFirst);
    frame->SetCarriedAttributeA(7);
    frame->SetCarriedAttributeB(9);
    // Covers 3 rows of 64 bytes; the 192 values fit in a byte without repeating, so a row copied
    // from the wrong place cannot match.
    for (int i = 0; i < 3 * 64; ++i) Pixels(frame)[i] = static_cast<std::uint8_t>(i);

    EXPECT_EQ(PX::MakeWriteableVideoFrame(frame, kRenderQuality_Max), frame);

    // The second reference is what makes the frame shared, so the call that just handed it back
    // must now copy.
    const FrameRef sharedWith = frame;
    const FrameRef writable = PX::MakeWriteableVideoFrame(frame, kRenderQuality_Max);
    ASSERT_TRUE(writable);
    EXPECT_NE(writable, frame);
    EXPECT_EQ(writable->GetBounds(), frame->GetBounds());
    EXPECT_EQ(writable->GetPixelFormat(), kPixelFormat_UYVY_422_8u);
    EXPECT_EQ(writable->GetFieldType(), kFieldType_UpperFieldFirst);
    EXPECT_EQ(writable->GetCarriedAttributeA(), 7);
    EXPECT_EQ(writable->GetCarriedAttributeB(), 9);
    // Rows of 12 used bytes at 64-byte steps.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(std::memcmp(Pixels(writable) + row * 64, Pixels(frame) + row * 64, 12), 0) << row;
    // Byte 0 was filled with 0 and still reads 0 only if the copy has pixels of its own.
    Pixels(writable)[0] = 99;
    EXPECT_EQ(Pixels(frame)[0], 0);
}

TEST(MakeWriteableVideoFrame, AnswersNullForANullFrame) {
    EXPECT_FALSE(PX::MakeWriteableVideoFrame(FrameRef(), kRenderQuality_Draft));
}

TEST(BEPixelFormatToRCPixelFormat, NamesTheRasterLayoutOfEachFamily) {
    const struct {
        PixelFormat format;
        RC_PixelFormat expected;
    } cases[] = {
        {kPixelFormat_BGRA_4444_8u, RC_PixelFormat_Packed444_8u},
        {kPixelFormat_XRGB_4444_8u, RC_PixelFormat_Packed444_8u},
        {kPixelFormat_VUYX_4444_8u_709, RC_PixelFormat_Packed444_8u},
        {kPixelFormat_UYVY_422_8u, RC_PixelFormat_Packed422_8u},
        {kPixelFormat_YUYV_422_8u_709, RC_PixelFormat_Packed422_8u},
        {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709,
         RC_PixelFormat_Planar420_8u_FramePicture},
        {kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601_FullRange,
         RC_PixelFormat_Planar420_8u_FieldPicture},
        {kPixelFormat_GPU_BGRA_4444_16f, RC_PixelFormat_Unknown},
        {kPixelFormat_Any, RC_PixelFormat_Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PX::BEPixelFormatToRCPixelFormat(c.format), c.expected)
            << c.format.layout << "/" << c.format.flags;
}

}  // namespace
