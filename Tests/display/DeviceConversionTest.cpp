// The device-frame decisions without GL (launch shapes, conversion routes,
// device formats, room, compose or not) and the display kernels' words on
// this machine's OpenCL device.
#include "display/DeviceConversion.h"

#include <gtest/gtest.h>

#include <cstring>

#include "DK/GPUVideoFrame.h"
#include "devices/DeviceFormats.h"
#include "display/DeviceCheckerboard.h"
#include "display/DevicePreparation.h"
#include "display/TextureFormats.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/DeviceFrames.h"
#include "support/FakeDevices.h"

namespace {

using namespace qrvmediatypes;

// Starts from the fake OpenCL GPU's properties and overrides two of them, so devices built from
// the result differ in vendor and instruction width alone. A changed decision can then be traced
// to those two inputs, and no real device is needed.
DK::DeviceProperties WithVendor(DK::DeviceVendor vendor, int instructionWidth = 1) {
    DK::DeviceProperties p = dktest::OpenCLGPU();
    p.vendor = vendor;
    p.instructionWidth = instructionWidth;
    return p;
}

// The expected grid is the picture divided by the block, rounded up. For AMD, 1920 / 64 gives 30
// columns of blocks. For NVIDIA, 1080 / 16 is 67.5, so 68 rows of blocks are launched; they reach
// row 1088, 8 rows past the picture. One-pixel blocks make the grid equal to the picture.
TEST(DeviceConversionDecisions, BlocksAndGridsFollowTheVendor) {
    const struct {
        DK::DeviceVendor vendor;
        std::uint32_t blockX, blockY, gridX, gridY;
    } cases[] = {
        {DK::kDeviceVendor_AMD, 64, 1, 30, 1080},
        {DK::kDeviceVendor_NVIDIA, 16, 16, 120, 68},
        {DK::kDeviceVendor_Intel, 1, 1, 1920, 1080},
        {DK::kDeviceVendor_Unknown, 1, 1, 1920, 1080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vendor);
        const DK::Device device(WithVendor(c.vendor));
        const LP::LaunchShape shape = LP::ChooseLaunchShape(device, nullptr, 1920, 1080);
        EXPECT_EQ(shape.block.x, c.blockX);
        EXPECT_EQ(shape.block.y, c.blockY);
        EXPECT_EQ(shape.grid.x, c.gridX);
        EXPECT_EQ(shape.grid.y, c.gridY);
    }
    // 1920 pixels of four bytes make exactly the expected 7680, so a row of this width gains no
    // padding.
    EXPECT_EQ(LP::PaddedRowBytes(1920, LP::BytesPerPixel(GL_BGRA, GL_UNSIGNED_BYTE)), 7680);
}

TEST(DeviceConversionDecisions, EachUploadPairHasItsConversion) {
    using Route = LP::ConversionRoute;
    const struct {
        GLenum format, type;
        Route route;
        PixelFormat target;
        int destinationFormat;
    } cases[] = {
        {GL_RGBA, GL_UNSIGNED_BYTE, Route::kToRGBX8u, {}, 1},
        {GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, Route::kToRGBX8u, {}, 1},
        {GL_RGBA, GL_HALF_FLOAT, Route::kToRGBX32f, {}, 0},
        {GL_RGBA, GL_FLOAT, Route::kToRGBX32f, {}, 1},
        {GL_BGRA, GL_UNSIGNED_BYTE, Route::kLibrary, kPixelFormat_BGRX_4444_8u, 1},
        {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, Route::kLibrary, kPixelFormat_BGRX_4444_8u, 1},
        {GL_BGRA, GL_HALF_FLOAT, Route::kLibrary, kPixelFormat_GPU_BGRX_4444_16f, 1},
        {GL_BGRA, GL_FLOAT, Route::kLibrary, kPixelFormat_GPU_BGRX_4444_32f, 1},
        {GL_BGRA, GL_UNSIGNED_INT_10_10_10_2, Route::kToBGR10X2, {}, 1},
        {GL_LUMINANCE, GL_UNSIGNED_BYTE, Route::kNone, {}, 1},
        {GL_RGBA, GL_UNSIGNED_INT_10_10_10_2, Route::kNone, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format << " " << c.type);
        const LP::ConversionChoice choice = LP::ChooseConversion(c.format, c.type);
        EXPECT_EQ(choice.route, c.route);
        // The target has a meaning on the library route alone; the other rows leave it at its
        // default, so it is not compared for them.
        if (c.route == Route::kLibrary) {
            EXPECT_EQ(choice.libraryTarget, c.target);
        }
        // Half-float and float uploads share this route and are told apart by this number, 0
        // against 1. In the rows of other routes the 1 is a filler that nothing compares.
        if (c.route == Route::kToRGBX32f) {
            EXPECT_EQ(choice.destinationFormat, c.destinationFormat);
        }
    }
}

// Device and quality decide together. The AMD device of width 8 is expected to get 32-bit floats
// even at draft quality, while the one of width 1 gets half floats at medium. The NVIDIA device of
// width 2 still gets half floats at medium and moves to 32-bit floats at high quality.
TEST(DeviceConversionDecisions, DeviceFormatAndComposition) {
    const DK::Device wideAMD(WithVendor(DK::kDeviceVendor_AMD, 8));
    const DK::Device scalarAMD(WithVendor(DK::kDeviceVendor_AMD, 1));
    const DK::Device nvidia(WithVendor(DK::kDeviceVendor_NVIDIA, 2));
    EXPECT_EQ(LP::ChooseDeviceFrameFormat(wideAMD, kRenderQuality_Draft),
              kPixelFormat_GPU_BGRA_4444_32f);
    EXPECT_EQ(LP::ChooseDeviceFrameFormat(scalarAMD, kRenderQuality_Medium),
              kPixelFormat_GPU_BGRA_4444_16f);
    EXPECT_EQ(LP::ChooseDeviceFrameFormat(nvidia, kRenderQuality_Medium),
              kPixelFormat_GPU_BGRA_4444_16f);
    EXPECT_EQ(LP::ChooseDeviceFrameFormat(nvidia, kRenderQuality_High),
              kPixelFormat_GPU_BGRA_4444_32f);

    using Plan = LP::DevicePlan;
    const ZL::ParamRect<CRect> hd(0, 0, 1920, 1080);
    // The first row is the plain case that is drawn directly. The others show what forces
    // composing: quality 3 without magnification, more than one frame, a 360-degree view, or a
    // texture limit of 1920, which the 1920-wide picture already reaches. Magnification lifts the
    // quality rule, as the third row shows, but not the rule for several frames.
    const struct {
        bool magnified;
        int quality;
        bool single, vr;
        std::uint32_t maxTexture;
        Plan plan;
    } cases[] = {
        {false, 2, true, false, 16384, Plan::kDrawDirectly},
        {false, 3, true, false, 16384, Plan::kCompose},
        {true, 3, true, false, 16384, Plan::kDrawDirectly},
        {false, 0, false, false, 16384, Plan::kCompose},
        {true, 4, false, false, 16384, Plan::kCompose},
        {false, 2, true, true, 16384, Plan::kCompose},
        {false, 2, true, false, 1920, Plan::kCompose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.magnified << c.quality << c.single << c.vr << " " << c.maxTexture);
        EXPECT_EQ(LP::PlanDeviceFrame(hd, c.magnified, c.quality, c.single, c.vr, c.maxTexture),
                  c.plan);
    }
}

class DisplayKernels : public testing::Test {
protected:
    // A skip raised in SetUp also keeps the test body from running, so the tests below may use
    // device without a check of their own.
    void SetUp() override {
        device = devicetest::OpenCLDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }

    // One pixel of format filled with colour (b, g, r, a) and converted to
    // (format, type); the destination's first bytes.
    template <typename Word>
    Word ConvertOnePixel(PixelFormat format, const float colour[4], GLenum glFormat, GLenum type) {
        // The steps here use EXPECT, not ASSERT, because a fatal assertion returns without a value
        // and so cannot stand in a function that returns a Word.
        ZL::InterfaceRef<FK::IVideoFrame> frame;
        EXPECT_EQ(DK::CreateGPUVideoFrame(frame, device, format, 1, 1, kPixelAspectRatio_Square,
                                          kFieldType_Progressive, ZL::ParamPoint<CPoint>(0, 0), 0,
                                          0, nullptr, nullptr),
                  0);
        EXPECT_EQ(DK::FillWithColor(
                      device, ZL::InterfaceRef<FK::IGPUPixelBuffer>(frame)->GetDevicePointer(),
                      ZL::InterfaceRef<FK::IPixelBufferLayout>(frame)->GetRowBytes(), format, 1, 1,
                      {0, 0, 1, 1}, colour),
                  0);
        // One row of 64 bytes, the same figure that is passed as row bytes below. The largest Word
        // read back is four floats, 16 bytes.
        DK::DeviceMemoryPtr out = device->GetMemoryManager()->Allocate(64);
        EXPECT_EQ(
            LP::ConvertDeviceFrame(frame, out->handle, 64, glFormat, type, kRenderQuality_Low), 0);
        // Zeroed first, so that a failed read returns a defined value to the caller's comparison.
        Word word{};
        EXPECT_EQ(device->GetComputeContext()->ReadBuffer(out->handle, &word, sizeof word),
                  CL_SUCCESS);
        return word;
    }

    boost::shared_ptr<DK::Device> device;
};

TEST_F(DisplayKernels, TenBitWordsAndPremultipliedBytesComeOutExactly) {
    for (PixelFormat format : {kPixelFormat_GPU_BGRA_4444_16f, kPixelFormat_GPU_BGRA_4444_32f}) {
        SCOPED_TRACE(format.layout);
        const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        // The colour is blue 1, green 0.5, red 0. This GL type puts the first component in the top
        // ten bits: blue is 1023, green is 0.5 * 1023 rounded up to 512, red is 0 and the two
        // alpha bits are 3, which together make 0xFFE00003.
        EXPECT_EQ(
            (ConvertOnePixel<std::uint32_t>(format, orange, GL_BGRA, GL_UNSIGNED_INT_10_10_10_2)),
            0xFFE00003u);
        const float halfWhite[4] = {1.0f, 1.0f, 1.0f, 0.5f};
        const auto rgbx = ConvertOnePixel<std::array<std::uint8_t, 4>>(format, halfWhite, GL_RGBA,
                                                                       GL_UNSIGNED_BYTE);
        // Colour is multiplied by alpha, 1 * 0.5 * 255 = 127.5, rounded up to 128, and the fourth
        // byte is written as 255, not as the source's alpha. The extra parentheses keep the macro
        // from splitting the braces at their commas.
        EXPECT_EQ(rgbx, (std::array<std::uint8_t, 4>{128, 128, 128, 255}));
        // Blue 0.25, green 0.5 and red 1 at alpha 0.5 premultiply to 0.125, 0.25 and 0.5. Half
        // floats hold these exactly, so both source formats must give equal floats. As bytes they
        // are 31.875, 63.75 and 127.5, rounded to 32, 64 and 128.
        const float colour[4] = {0.25f, 0.5f, 1.0f, 0.5f};
        const auto rgbxFloat =
            ConvertOnePixel<std::array<float, 4>>(format, colour, GL_RGBA, GL_FLOAT);
        EXPECT_EQ(rgbxFloat, (std::array<float, 4>{0.5f, 0.25f, 0.125f, 1.0f}));
        const auto bgrx =
            ConvertOnePixel<std::array<std::uint8_t, 4>>(format, colour, GL_BGRA, GL_UNSIGNED_BYTE);
        EXPECT_EQ(bgrx, (std::array<std::uint8_t, 4>{32, 64, 128, 255}));
    }
}

TEST_F(DisplayKernels, UnsupportedPairsAndFramesWithoutDeviceMemoryFail) {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    ASSERT_EQ(DK::CreateGPUVideoFrame(frame, device, kPixelFormat_GPU_BGRA_4444_32f, 2, 2,
                                      kPixelAspectRatio_Square, kFieldType_Progressive,
                                      ZL::ParamPoint<CPoint>(0, 0), 0, 0, nullptr, nullptr),
              0);
    // Room for four rows of 64 bytes, more than the two rows of the frame, so neither call below
    // can fail for want of space.
    DK::DeviceMemoryPtr out = device->GetMemoryManager()->Allocate(256);
    // The decision table above gives this pair the route kNone; the conversion has to report that
    // as an error code. The cast is needed because the code has its top bit set and the function
    // returns a signed 32-bit value.
    EXPECT_EQ(LP::ConvertDeviceFrame(frame, out->handle, 64, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                                     kRenderQuality_Low),
              static_cast<std::int32_t>(0xA00F0001u));
    EXPECT_EQ(LP::ConvertDeviceFrame(nullptr, out->handle, 64, GL_BGRA, GL_UNSIGNED_BYTE,
                                     kRenderQuality_Low),
              static_cast<std::int32_t>(0xA00F0001u))
        << "no device";
}

}  // namespace

namespace {

TEST_F(DisplayKernels, TheCheckerboardKernelPaintsLightAndDarkCellsFromTheTopLeft) {
    for (RenderQuality quality : {kRenderQuality_Low, kRenderQuality_Max}) {
        SCOPED_TRACE(quality);
        ZL::InterfaceRef<FK::IVideoFrame> grid;
        // The bounds start at (4, 2), not at the origin, and give 20 x 10 pixels, the 200 counted
        // below. Cells are 8 pixels wide, so the last column of cells is cut to 4 pixels and the
        // last row to 2.
        ASSERT_EQ(LP::MakeCheckerboardFrame(device, {4, 2, 24, 12}, 8, quality, grid), 0);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->GetBounds(), ZL::ParamRect<CRect>(4, 2, 24, 12));
        EXPECT_EQ(grid->GetPixelFormat(), LP::ChooseDeviceFrameFormat(*device, quality));
        const auto pixels = devicetest::ReadPixels(grid);
        ASSERT_EQ(pixels.size(), 200u);
        const auto at = [&](int x, int y) {
            return pixels[y * 20 + x];
        };
        const devicetest::Pixel light = {1, 1, 1, 1};
        // 0.8 rounded toward zero in half floats.
        const bool half = grid->GetPixelFormat() == kPixelFormat_GPU_BGRA_4444_16f;
        // Between 0.5 and 1 half floats are 1/2048 apart. 0.8 is 1638.4 such steps, and 1638 /
        // 2048 is 0.7998046875.
        const float d = half ? 0.7998046875f : 0.8f;
        const devicetest::Pixel dark = {d, d, d, 1};
        EXPECT_EQ(at(0, 0), light);
        // Tells cells counted from the frame's own corner from cells counted from the origin: this
        // pixel lies at (11, 9) in the frame's coordinates, past the first multiple of 8 both
        // ways, yet belongs to the first cell.
        EXPECT_EQ(at(7, 7), light);
        EXPECT_EQ(at(8, 0), dark);
        EXPECT_EQ(at(0, 8), dark);
        EXPECT_EQ(at(8, 8), light);
        // Cell column 19 / 8 = 2 and cell row 9 / 8 = 1 add up to an odd number, which makes the
        // cell dark.
        EXPECT_EQ(at(19, 9), dark);
    }
    ZL::InterfaceRef<FK::IVideoFrame> none;
    // A cell size of zero and, below, bounds of zero width are refused with the same code, and the
    // output reference has to stay empty.
    EXPECT_EQ(LP::MakeCheckerboardFrame(device, {0, 0, 8, 8}, 0, kRenderQuality_Low, none),
              static_cast<std::int32_t>(0xA00F0001u));
    EXPECT_EQ(LP::MakeCheckerboardFrame(device, {0, 0, 0, 8}, 8, kRenderQuality_Low, none),
              static_cast<std::int32_t>(0xA00F0001u));
    EXPECT_FALSE(none);
}

}  // namespace
