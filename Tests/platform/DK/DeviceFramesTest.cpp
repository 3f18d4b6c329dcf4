// Device frames on this machine's OpenCL device: creation, uploads from
// host frames, copies, scaling, compositing, deinterlacing, conversions,
// fills and the two test kernels, read back through the device.
#include <gtest/gtest.h>

#include <cstring>

#include "DK/DevicePixelFormats.h"
#include "DK/GPUVideoFrame.h"
#include "DK/OpenCLLibrary.h"
#include "PX/VideoFrames.h"
#include "support/DeviceFrames.h"
#include "support/ReferenceColour.h"

namespace {

using devicetest::Pixel;
using namespace qrvmediatypes;

// The distance between neighbouring 8-bit codes once 0..255 is scaled to 0..1.
constexpr float kEightBitStep = 1.0f / 255.0f;

// Fixture for tests that need a real OpenCL device. A skip in SetUp keeps the test body from
// running, so the tests use the device without checking it again.
class DeviceFrames : public testing::Test {
protected:
    void SetUp() override {
        device = devicetest::OpenCLDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }

    ZL::InterfaceRef<FK::IVideoFrame> Make(PixelFormat format, int width, int height) {
        return devicetest::MakeFrame(device, format, width, height);
    }

    // Fills rect, given in pixels from the frame's top left corner, with a colour in blue, green,
    // red, alpha order. The assertion leaves just this helper, which must return void for it; the
    // calling test records the failure and runs on.
    void Fill(const ZL::InterfaceRef<FK::IVideoFrame>& frame, ZL::ParamRect<CRect> rect,
              Pixel colour) {
        const auto bounds = frame->GetBounds();
        ASSERT_EQ(
            DK::FillWithColor(
                device, ZL::InterfaceRef<FK::IGPUPixelBuffer>(frame)->GetDevicePointer(),
                ZL::InterfaceRef<FK::IPixelBufferLayout>(frame)->GetRowBytes(),
                frame->GetPixelFormat(), bounds.Width(), bounds.Height(), rect, colour.data()),
            0);
    }

    boost::shared_ptr<DK::Device> device;
};

// A tolerance of 0 demands exact equality, which the tests use where the values are exactly
// representable.
void ExpectNear(const Pixel& actual, const Pixel& expected, float tolerance) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "channel " << c;
}

// A host BGRA frame whose picture pixel (x, y) is (x, y, x + y, alpha) in
// steps of 16; rows are stored bottom-up.
ZL::InterfaceRef<FK::IVideoFrame> HostRamp(PixelFormat format, int width, int height,
                                           std::uint8_t alpha) {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the asserting
    // form.
    EXPECT_EQ(
        PX::CreateVideoFrame(frame, format, width, height, kPixelAspectRatio_Square, false, false),
        0);
    auto* bytes =
        static_cast<std::uint8_t*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
    const int rowBytes = ZL::InterfaceRef<FK::IPixelBufferLayout>(frame)->GetRowBytes();
    for (int y = 0; y < height; ++y) {
        // With a height of 3, picture row 0 goes to stored row 2 and picture row 2 to stored row
        // 0.
        std::uint8_t* row = bytes + (height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            // The casts keep the low eight bits, so the ramp repeats from x = 16 on. The 5x3 ramp
            // peaks at 16 * (4 + 2) = 96 and does not wrap; the 64x64 one does, but its test reads
            // no pixels.
            const std::uint8_t pixel[4] = {std::uint8_t(16 * x), std::uint8_t(16 * y),
                                           std::uint8_t(16 * (x + y)), alpha};
            std::memcpy(row + 4 * x, pixel, 4);
        }
    }
    return frame;
}

TEST_F(DeviceFrames, EveryDeviceFormatGetsAlignedRowsOfItsLayoutAndTheFrameInterfaces) {
    const struct {
        PixelFormat format;
        int pixelBytes;
    } cases[] = {
        {kPixelFormat_GPU_BGRA_4444_16f, 8},  {kPixelFormat_GPU_BGRX_4444_16f, 8},
        {kPixelFormat_GPU_BGRA_4444_32f, 16}, {kPixelFormat_GPU_BGRX_4444_32f, 16},
        {kPixelFormat_GPU_UV_32f, 16},        {kPixelFormat_RGB_444_12u_PQ_709, 16},
        {kPixelFormat_RGB_444_12u_PQ_P3, 16}, {kPixelFormat_RGB_444_12u_PQ_2020, 16},
        {kPixelFormat_RGB_444_10u_HLG, 16},   {kPixelFormat_RGB_444_12u_HLG, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelBytes);
        ZL::InterfaceRef<FK::IVideoFrame> frame;
        // Width 33 is chosen so that neither pixel size fills whole 64-byte units, and the origin
        // (7, 9) so that bounds that ignore it would be noticed: 7 + 33 = 40 and 9 + 5 = 14.
        ASSERT_EQ(DK::CreateGPUVideoFrame(frame, device, c.format, 33, 5, kPixelAspectRatio_Square,
                                          kFieldType_LowerFieldFirst, ZL::ParamPoint<CPoint>(7, 9),
                                          0, 0, nullptr, nullptr),
                  0);
        EXPECT_EQ(frame->GetBounds(), ZL::ParamRect<CRect>(7, 9, 40, 14));
        EXPECT_EQ(frame->GetFieldType(), kFieldType_LowerFieldFirst);
        // Rounds up to a multiple of 64 bytes: 33 * 8 = 264 becomes 320, and 33 * 16 = 528 becomes
        // 576.
        const int expectedRow = (33 * c.pixelBytes + 63) / 64 * 64;
        EXPECT_EQ(ZL::InterfaceRef<FK::IPixelBufferLayout>(frame)->GetRowBytes(), expectedRow);
        EXPECT_NE(ZL::InterfaceRef<FK::IGPUPixelBuffer>(frame)->GetDevicePointer(), nullptr);
        EXPECT_EQ(ZL::InterfaceRef<FK::IGPUVideoFrame>(frame)->GetDevice(), device);
        EXPECT_TRUE(ZL::InterfaceRef<FK::IGPUFrameKernels>(frame));
        // Asking for an interface the frame lacks gives an empty reference. Device frames offer no
        // host pixels, so code that needs them has to read the frame back.
        EXPECT_FALSE(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame));
    }
}

TEST_F(DeviceFrames, CreationRefusesWhatItCannotHoldWithTheRightStatus) {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    const auto create = [&](const boost::shared_ptr<DK::Device>& on, PixelFormat format, int w) {
        return DK::CreateGPUVideoFrame(frame, on, format, w, 4, kPixelAspectRatio_Square,
                                       kFieldType_Progressive, ZL::ParamPoint<CPoint>(0, 0), 0, 0,
                                       nullptr, nullptr);
    };
    // In turn: no device, a host pixel format, and a width of zero. Each is refused with the
    // general failure and leaves the output reference empty.
    EXPECT_EQ(create(nullptr, kPixelFormat_GPU_BGRA_4444_16f, 4), FK::kResultFailure);
    EXPECT_EQ(create(device, kPixelFormat_BGRA_4444_8u, 4), FK::kResultFailure);
    EXPECT_EQ(create(device, kPixelFormat_GPU_BGRA_4444_16f, 0), FK::kResultFailure);
    EXPECT_FALSE(frame);

    DK::MemoryManager& memory = *device->GetMemoryManager();
    // Squeezes the device until nothing fits. The purge drops cached buffers that could have
    // served the request, and the second SetBudget lowers the limit to what is still live after
    // it, so the 64x4 frame would go over.
    memory.SetBudget(memory.GetLiveBytes());
    memory.Purge(~0ull);
    memory.SetBudget(memory.GetLiveBytes());
    EXPECT_EQ(create(device, kPixelFormat_GPU_BGRA_4444_32f, 64), DK::kResultOutOfMemory);
    // Lifts the limit again, since the budget belongs to the device and would go on refusing later
    // allocations.
    memory.SetBudget(device->GetTotalMemoryBytes());
    EXPECT_FALSE(frame);
}

TEST_F(DeviceFrames, UploadTurnsBottomUpHostRowsIntoTopDownDevicePixels) {
    for (PixelFormat format : {kPixelFormat_GPU_BGRA_4444_16f, kPixelFormat_GPU_BGRA_4444_32f}) {
        const auto host = HostRamp(kPixelFormat_BGRA_4444_8u, 5, 3, 128);
        // Set on the host frame before the upload, to show that the upload carries the attribute
        // over to the device frame.
        host->SetCarriedAttributeA(42);
        const auto frame = DK::UploadFrameImmediate(device, host, format, kRenderQuality_Max, {});
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->GetPixelFormat(), format);
        EXPECT_EQ(frame->GetCarriedAttributeA(), 42);
        const auto pixels = devicetest::ReadPixels(frame);
        ASSERT_EQ(pixels.size(), 15u);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                // Device pixels are read in rows from the top, so index y * 5 + x is picture pixel
                // (x, y); a missing flip would swap rows 0 and 2. The last pixel (4, 2) holds 64,
                // 32, 96 and 128 over 255. Half a code of tolerance allows for half-float rounding
                // and still tells neighbouring byte values apart.
                ExpectNear(pixels[y * 5 + x],
                           {16 * x / 255.0f, 16 * y / 255.0f, 16 * (x + y) / 255.0f, 128 / 255.0f},
                           kEightBitStep / 2);
            }
        }
    }
}

TEST_F(DeviceFrames, UploadOfFillerAndYUVHostFormats) {
    const auto bgrx =
        DK::UploadFrameImmediate(device, HostRamp(kPixelFormat_BGRX_4444_8u, 2, 2, 7),
                                 kPixelFormat_GPU_BGRA_4444_32f, kRenderQuality_Max, {});
    ASSERT_TRUE(bgrx);
    // Index 3 is the last pixel of the 2x2 frame and channel 3 its alpha. The host bytes there
    // hold 7, which would read as 7 / 255 if the filler were taken for alpha.
    EXPECT_EQ(devicetest::ReadPixels(bgrx)[3][3], 1.0f) << "filler bytes read as opaque";

    ZL::InterfaceRef<FK::IVideoFrame> uyvy;
    ASSERT_EQ(PX::CreateVideoFrame(uyvy, kPixelFormat_UYVY_422_8u, 4, 2, kPixelAspectRatio_Square,
                                   false, false),
              0);
    // One byte value for the whole buffer sets Y, U and V alike to 128, so the order of the
    // samples within a pair does not matter here.
    std::memset(ZL::InterfaceRef<FK::IHostPixelBuffer>(uyvy)->GetPixels(), 128,
                ZL::InterfaceRef<FK::IPixelBufferLayout>(uyvy)->GetRowBytes() * 2);
    const auto grey = DK::UploadFrameImmediate(device, uyvy, kPixelFormat_GPU_BGRA_4444_32f,
                                               kRenderQuality_Max, {});
    ASSERT_TRUE(grey);
    // Video-range code 128 with neutral chroma, as the host copy rounds it
    // into bytes.
    const float expected = lptest::ReferenceRGB(128, 128, 128, false, true)[0] / 255.0f;
    ExpectNear(devicetest::ReadPixels(grey)[5], {expected, expected, expected, 1.0f},
               kEightBitStep);

    // Two refusals that give an empty frame: a target format that is not a device format, and a
    // rectangle of one pixel for a 4x2 frame.
    EXPECT_FALSE(
        DK::UploadFrameImmediate(device, uyvy, kPixelFormat_BGRA_4444_8u, kRenderQuality_Max, {}));
    EXPECT_FALSE(DK::UploadFrameImmediate(device, uyvy, kPixelFormat_GPU_BGRA_4444_32f,
                                          kRenderQuality_Max, ZL::ParamRect<CRect>(0, 0, 1, 1)));
}

TEST_F(DeviceFrames, CopyRectScalesWithNearestOrBilinearSamplesByQuality) {
    const auto source = Make(kPixelFormat_GPU_BGRA_4444_32f, 2, 1);
    Fill(source, {0, 0, 1, 1}, {0, 0, 0, 1});
    Fill(source, {1, 0, 2, 1}, {1, 1, 1, 1});
    // Half float against a single-float source, so the copies below convert as well as scale. Its
    // grey of 0.25 marks the pixels a copy must leave alone.
    const auto target = Make(kPixelFormat_GPU_BGRA_4444_16f, 6, 2);
    Fill(target, {0, 0, 6, 2}, {0.25f, 0.25f, 0.25f, 1});

    // Two source pixels spread over four columns: the column centres fall at 0.25, 0.75, 1.25 and
    // 1.75 source pixels, so the nearest samples are 0, 0, 1, 1. Columns 4 and 5 keep the grey.
    ASSERT_EQ(DK::CopyFrameRect(source, {0, 0, 2, 1}, target, {0, 0, 4, 1}, kRenderQuality_Low), 0);
    auto pixels = devicetest::ReadPixels(target);
    const float nearest[] = {0, 0, 1, 1, 0.25f, 0.25f};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(pixels[x][0], nearest[x]) << "column " << x;
    // Index 6 is the first pixel of the second row, just below the one-row destination.
    EXPECT_EQ(pixels[6][0], 0.25f) << "outside the destination rectangle";

    ASSERT_EQ(DK::CopyFrameRect(source, {0, 0, 2, 1}, target, {0, 0, 4, 1}, kRenderQuality_High),
              0);
    pixels = devicetest::ReadPixels(target);
    // Sample centres 0.25 .. 1.75 source pixels: 0, 0.25, 0.75, 1 between the two.
    const float linear[] = {0, 0.25f, 0.75f, 1};
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(pixels[x][0], linear[x], 1e-3f) << "column " << x;
}

TEST_F(DeviceFrames, CopyFrameConvertsBetweenHalfAndSingleFloat) {
    const auto half = Make(kPixelFormat_GPU_BGRA_4444_16f, 3, 3);
    // Powers of two are exact in half and single float alike, so the comparison below can use a
    // tolerance of 0.
    Fill(half, {0, 0, 3, 3}, {0.5f, 0.25f, 0.125f, 1});
    const auto single = Make(kPixelFormat_GPU_BGRA_4444_32f, 3, 3);
    ASSERT_EQ(DK::CopyFrame(half, single, kRenderQuality_Max), 0);
    ExpectNear(devicetest::ReadPixels(single)[8], {0.5f, 0.25f, 0.125f, 1}, 0);
}

TEST_F(DeviceFrames, CompositeBlendsTheLayerOverTheBaseWithStraightAlpha) {
    const auto base = Make(kPixelFormat_GPU_BGRA_4444_32f, 2, 1);
    Fill(base, {0, 0, 2, 1}, {1, 0, 0, 1});
    const auto layer = Make(kPixelFormat_GPU_BGRA_4444_16f, 2, 1);
    Fill(layer, {0, 0, 1, 1}, {0, 0, 1, 0.5f});
    Fill(layer, {1, 0, 2, 1}, {0, 1, 0, 0});
    // The base is also passed as the destination, so the blend happens in place.
    ASSERT_EQ(DK::Composite(layer, base, base, 1.0f, DK::kBlendMode_Normal), 0);
    const auto pixels = devicetest::ReadPixels(base);
    // Half of the red layer over blue: blue is 1 * (1 - 0.5) = 0.5, red is 1 * 0.5 = 0.5, and
    // alpha stays 1. The second pixel has a layer alpha of 0, so its green must leave the base
    // exactly as it was.
    ExpectNear(pixels[0], {0.5f, 0, 0.5f, 1}, 1e-6f);
    ExpectNear(pixels[1], {1, 0, 0, 1}, 0);

    // An unknown blend mode is refused, and so is a call that names the layer as the destination.
    EXPECT_EQ(DK::Composite(layer, base, base, 1.0f, 3), FK::kResultFailure);
    EXPECT_EQ(DK::Composite(layer, base, layer, 1.0f, DK::kBlendMode_Normal), FK::kResultFailure);
}

TEST_F(DeviceFrames, DeinterlaceKeepsOneFieldAndInterpolatesTheOther) {
    const struct {
        int field;
        float expected[4];
    } cases[] = {
        // Rows 0 and 2 kept; row 1 their mean, the last row a copy of row 2.
        {0, {0.0f, 0.5f, 1.0f, 1.0f}},
        // Rows 1 and 3 kept; row 0 a copy of row 1, row 2 their mean.
        {1, {0.25f, 0.25f, 0.5f, 0.75f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Made anew for each case, because deinterlacing overwrites the frame it is given.
        const auto frame = Make(kPixelFormat_GPU_BGRA_4444_32f, 1, 4);
        // Chosen so that both rows rebuilt in either case end up with a value they did not start
        // with; a call that did nothing would fail. For field 0, row 1 goes from 0.25 to (0 + 1) /
        // 2 = 0.5.
        const float rows[] = {0.0f, 0.25f, 1.0f, 0.75f};
        for (int y = 0; y < 4; ++y) Fill(frame, {0, y, 1, y + 1}, {rows[y], 0, 0, 1});
        ASSERT_EQ(DK::DeinterlaceFrame(frame, c.field), 0);
        const auto pixels = devicetest::ReadPixels(frame);
        for (int y = 0; y < 4; ++y) EXPECT_EQ(pixels[y][0], c.expected[y]) << "row " << y;
    }
}

TEST_F(DeviceFrames, ConversionToBytesPremultipliesOverBlackAndIsOpaque) {
    const auto frame = Make(kPixelFormat_GPU_BGRA_4444_16f, 2, 1);
    Fill(frame, {0, 0, 1, 1}, {1, 1, 1, 0.5f});
    Fill(frame, {1, 0, 2, 1}, {1, 0.5f, 0, 1});
    // One row of 64 bytes, passed as the destination pitch below; the two pixels take up the first
    // 8.
    DK::DeviceMemoryPtr bytes = device->GetMemoryManager()->Allocate(64);
    ASSERT_EQ(
        DK::PixelFormatConvert(
            device, ZL::InterfaceRef<FK::IGPUPixelBuffer>(frame)->GetDevicePointer(),
            ZL::InterfaceRef<FK::IPixelBufferLayout>(frame)->GetRowBytes(), frame->GetPixelFormat(),
            bytes->handle, 64, kPixelFormat_BGRX_4444_8u, 2, 1, kRenderQuality_Low, true, nullptr),
        0);
    std::uint8_t out[8] = {};
    ASSERT_EQ(device->GetComputeContext()->ReadBuffer(bytes->handle, out, sizeof out), CL_SUCCESS);
    // Half-transparent white gives 0.5 * 255 = 127.5, rounded to 128, with alpha forced to 255.
    // The opaque second pixel keeps its colours, its green of 0.5 again becoming 128.
    const std::uint8_t expected[8] = {128, 128, 128, 255, 255, 128, 0, 255};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << "byte " << i;
}

TEST_F(DeviceFrames, FillsStayInsideTheirClippedRectangle) {
    const auto frame = Make(kPixelFormat_GPU_BGRA_4444_32f, 3, 2);
    // Reaches past the frame on all four sides and is clipped to it, so the whole 3x2 frame turns
    // opaque white.
    Fill(frame, {-5, -5, 10, 10}, {1, 1, 1, 1});
    ASSERT_EQ(DK::FillWithTransparentBlack(
                  device, ZL::InterfaceRef<FK::IGPUPixelBuffer>(frame)->GetDevicePointer(),
                  ZL::InterfaceRef<FK::IPixelBufferLayout>(frame)->GetRowBytes(),
                  frame->GetPixelFormat(), 3, 2, {1, 1, 3, 2}),
              0);
    const auto pixels = devicetest::ReadPixels(frame);
    for (int i = 0; i < 6; ++i) {
        // The cleared rectangle covers columns 1 and 2 of row 1, which are indices 3 + 1 and 3 +
        // 2. Alpha tells the two fills apart: 1 for white, 0 for transparent black.
        const float expected = (i == 4 || i == 5) ? 0.0f : 1.0f;
        EXPECT_EQ(pixels[i][3], expected) << "pixel " << i;
    }
}

TEST_F(DeviceFrames, CopyToImageWritesRGBAChannelOrder) {
    const DK::OpenCLFunctions& cl = *DK::LoadOpenCL();
    const cl_image_format format = {CL_RGBA, CL_FLOAT};
    cl_image_desc desc = {};
    desc.image_type = CL_MEM_OBJECT_IMAGE2D;
    desc.image_width = 2;
    desc.image_height = 1;
    cl_int error = CL_SUCCESS;
    // The handle pairs the image with its release function, so the image is released even when an
    // assertion ends the test early.
    DK::CLHandle<cl_mem> image(cl.CreateImage(static_cast<cl_context>(device->GetContextHandle()),
                                              CL_MEM_READ_WRITE, &format, &desc, nullptr, &error),
                               cl.ReleaseMemObject);
    ASSERT_TRUE(image);
    const auto frame = Make(kPixelFormat_GPU_BGRA_4444_16f, 2, 1);
    Fill(frame, {0, 0, 2, 1}, {0.25f, 0.5f, 1.0f, 0.5f});
    ASSERT_EQ(DK::CopyBufferToImage(
                  device, ZL::InterfaceRef<FK::IGPUPixelBuffer>(frame)->GetDevicePointer(), 0,
                  ZL::InterfaceRef<FK::IPixelBufferLayout>(frame)->GetRowBytes(),
                  frame->GetPixelFormat(), image.Get(), 2, 1, true, true),
              0);
    float rgba[8] = {};
    const size_t origin[3] = {0, 0, 0}, region[3] = {2, 1, 1};
    // A blocking read: the floats are in place when the call returns.
    ASSERT_EQ(cl.EnqueueReadImage(device->GetComputeContext()->GetQueueHandle(), image.Get(),
                                  CL_TRUE, origin, region, 0, 0, rgba, 0, nullptr, nullptr),
              CL_SUCCESS);
    // The fill is blue 0.25, green 0.5, red 1 at alpha 0.5. The copy multiplies by alpha, puts red
    // first and writes an opaque alpha, which gives 0.5, 0.25, 0.125 and 1.
    const float expected[4] = {0.5f, 0.25f, 0.125f, 1.0f};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(rgba[c], expected[c]) << "channel " << c;
}

TEST_F(DeviceFrames, TestKernelsPassOnBothLayoutsAndCatchAFrameThatWasNotWritten) {
    for (PixelFormat format : {kPixelFormat_GPU_BGRA_4444_16f, kPixelFormat_GPU_BGRA_4444_32f}) {
        const auto frame = Make(format, 16, 16);
        // Clears the frame first, since a reused buffer may still hold what an earlier frame left
        // in it.
        Fill(frame, {0, 0, 16, 16}, {0, 0, 0, 0});
        ZL::InterfaceRef<FK::IGPUFrameKernels> kernels(frame);
        // The order matters: kernel B must report an error, a negative result, on the cleared
        // frame, and may pass after kernel A has written the frame.
        EXPECT_LT(kernels->RunKernelB(), 0);
        EXPECT_EQ(kernels->RunKernelA(), 0);
        EXPECT_EQ(kernels->RunKernelB(), 0);
    }
}

TEST_F(DeviceFrames, ReleasedFramesLeaveNoDeviceBufferAfterAPurge) {
    DK::MemoryManager& memory = *device->GetMemoryManager();
    // Drops cached buffers before counting. Otherwise the frames below could reuse buffers already
    // in the count, and it would not rise.
    memory.Purge(~0ull);
    const std::size_t before = memory.GetLiveBufferCount();
    {
        // Scoped so that both frames are released before the final purge, which can then free
        // their buffers.
        const auto frame =
            DK::UploadFrameImmediate(device, HostRamp(kPixelFormat_BGRA_4444_8u, 64, 64, 255),
                                     kPixelFormat_GPU_BGRA_4444_16f, kRenderQuality_Low, {});
        ASSERT_TRUE(frame);
        ZL::InterfaceRef<FK::IVideoFrame> similar;
        ASSERT_EQ(frame->CreateSimilarFrame(similar), 0);
        EXPECT_EQ(similar->GetBounds(), frame->GetBounds());
        EXPECT_GT(memory.GetLiveBufferCount(), before);
    }
    memory.Purge(~0ull);
    EXPECT_EQ(memory.GetLiveBufferCount(), before);
}

}  // namespace
