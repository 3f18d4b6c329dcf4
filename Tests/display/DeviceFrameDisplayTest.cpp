// Device frames on the real GL through this machine's OpenCL device and
// the staging path: read back against the same pictures drawn by the host
// path, composed layers and letterbox fills, host frames on a display with
// a device, failures that draw nothing of the batch, and purges under
// memory pressure.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <memory>

#include "DK/FrameKernels.h"
#include "DK/OpenCLModuleLoader.h"
#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "PX/VideoFrames.h"
#include "SV/VRDrawContext.h"
#include "display/FrameDisplay.h"
#include "programs/FrameFamilies.h"
#include "qrvmediatypes/PixelFormatFlags.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/DeviceFrames.h"
#include "support/DrawPath.h"
#include "support/GLTestContext.h"
#include "support/GradientPicture.h"
#include "support/HostDisplay.h"
#include "support/ReferenceColour.h"
#include "surface/OpenGLContext.h"

namespace {

using namespace qrvmediatypes;
using lptest::RGBA;
using Normalised = ZL::ParamRect<float>;

constexpr Normalised kWhole(0, 0, 1, 1);
// Targets hold this colour before a draw, so the tests can tell pixels a draw left alone from
// pixels it painted.
constexpr RGBA kClear = {10, 20, 30, 255};
constexpr int kW = 48, kH = 32;

// Holds two displays on one context, one without a device and one with it. The tests draw the same
// picture on both and take the host display's pixels as the reference.
class DeviceFrameDisplayTest : public lptest::GLContextTest<LP::kCapabilityShaders> {
protected:
    void SetUp() override {
        lptest::GLContextTest<LP::kCapabilityShaders>::SetUp();
        device = devicetest::OpenCLDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        // GL objects are visible only among contexts that share them, so the test's context joins
        // the device's offscreen context before a display is built on it.
        ShareObjectsWith(device->GetOffscreenOpenGLContextHandle());
        hostDisplay = std::make_unique<LP::FrameDisplay>(nullptr, mContext);
        deviceDisplay = std::make_unique<LP::FrameDisplay>(device, mContext);
    }
    // The displays go first, while the context they were built on still exists, and the error
    // check comes before the base class ends its part. It also runs after a skip in SetUp, when
    // both pointers are still null and reset does nothing.
    void TearDown() override {
        deviceDisplay.reset();
        hostDisplay.reset();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        lptest::GLContextTest<LP::kCapabilityShaders>::TearDown();
    }

    // The whole picture over the whole view. Tests that need another quality or a 360-degree view
    // change just that part, so the requests for both displays stay comparable.
    static LP::FrameDrawRequest Request(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                        RenderQuality quality = kRenderQuality_Medium) {
        LP::FrameDrawRequest request;
        request.frame = frame;
        request.sourceRect = kWhole;
        request.destRect = kWhole;
        request.quality = quality;
        // The low byte is red: 0x40 is 64, 0x80 is 128 and 0xC0 is 192. The composition test below
        // repeats these numbers as its expected background.
        request.backgroundColor = ZL::ParamColor<unsigned long>(0x00C08040);  // r 64, g 128, b 192
        return request;
    }

    // The target's pixels after drawing the batch on display.
    static std::vector<RGBA> Drawn(LP::FrameDisplay& display,
                                   std::vector<LP::FrameDrawRequest> batch, int w = kW,
                                   int h = kH) {
        lptest::Target target(w, h, kClear);
        // DrawFrames works on the vector it is given and may change it. The batch was passed by
        // value, so the caller's requests are not affected.
        display.DrawFrames(batch, target.Viewport());
        // Pixels are stored row by row, so pixel (x, y) has index y * w + x; the tests below turn
        // an index back into a position with that rule.
        std::vector<RGBA> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels.push_back(target.At(x, y));
        return pixels;
    }

    // Declared before the displays, so that it is destroyed after them.
    boost::shared_ptr<DK::Device> device;
    std::unique_ptr<LP::FrameDisplay> hostDisplay;
    std::unique_ptr<LP::FrameDisplay> deviceDisplay;
};

// An opaque BGRX picture with every channel varying.
ZL::InterfaceRef<FK::IVideoFrame> Picture(PixelFormat format = kPixelFormat_BGRX_4444_8u,
                                          int w = kW, int h = kH, std::uint8_t alpha = 255) {
    return lptest::GradientPicture(format, w, h, alpha);
}

// Fixes the row width at kW, so it fits results drawn at the default size. A comparison at another
// width has to call the lptest function with that width, as the enlarged view does.
void ExpectWithinOneStep(const std::vector<RGBA>& actual, const std::vector<RGBA>& expected) {
    lptest::ExpectWithinOneStep(actual, expected, kW);
}

TEST_F(DeviceFrameDisplayTest, DeviceFramesDrawnOneToOneMatchTheHostPathWithinOneStep) {
    const auto host = Picture();
    const std::vector<RGBA> reference = Drawn(*hostDisplay, {Request(host)});
    // Without this a host path that drew nothing would make a blank reference, and a device path
    // that also drew nothing would match it.
    ASSERT_EQ(reference[0], (RGBA{255, 0, 0, 255})) << "the host path draws the picture";

    for (PixelFormat format : {kPixelFormat_GPU_BGRA_4444_16f, kPixelFormat_GPU_BGRA_4444_32f}) {
        SCOPED_TRACE(format.layout);
        // The picture is uploaded once for each device format, so both the half-float and the
        // float path are held to the same 8-bit reference.
        const auto frame = DK::UploadFrameImmediate(device, host, format, kRenderQuality_Low, {});
        ASSERT_TRUE(frame);
        ExpectWithinOneStep(Drawn(*deviceDisplay, {Request(frame)}), reference);
    }
}

// A host frame of format whose every byte is drawn from a fixed
// pseudo-random sequence: every sample, chroma pair and alpha differs from
// its neighbours.
ZL::InterfaceRef<FK::IVideoFrame> NoiseFrame(PixelFormat format, int w, int h) {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    EXPECT_EQ(PX::CreateVideoFrame(frame, format, w, h, kPixelAspectRatio_Square, false, false), 0);
    // The layout gives the size of the whole buffer over its planes, so one loop can fill packed
    // and planar formats alike.
    const auto layout = FK::GetHostFrameLayout(format, w, h);
    auto* bytes =
        static_cast<unsigned char*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
    // A fixed seed gives the same picture on each run, so a failing pixel can be found again. The
    // arithmetic wraps at 32 bits: the first step gives 87628868, whose top byte is 5.
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < layout->totalBytes; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        bytes[i] = static_cast<unsigned char>(state >> 24);
    }
    return frame;
}

// Noise is the hardest picture for two conversions to agree on: every
// chroma sample and alpha differs from its neighbours.
TEST_F(DeviceFrameDisplayTest, EveryHostFormatOnADeviceSurfaceShowsTheHostSurfacesPicture) {
    const struct {
        const char* name;
        int width, height;
        RenderQuality quality;
    } views[] = {
        {"one to one, playback quality", kW, kH, kRenderQuality_Medium},
        {"one to one, half floats", kW, kH, kRenderQuality_Low},
        {"one to one, high quality", kW, kH, kRenderQuality_High},
        {"enlarged", 2 * kW, 2 * kH, kRenderQuality_High},
    };
    // The list is taken from the host display, and each of its formats is handed unchanged to both
    // displays. The device display has to bring the host frame to the device by itself here; the
    // test uploads nothing.
    for (PixelFormat format : hostDisplay->GetSupportedPixelFormats()) {
        const auto frame = NoiseFrame(format, kW, kH);
        for (const auto& view : views) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << format.layout << "/" << format.flags << " " << view.name);
            const auto onHost =
                Drawn(*hostDisplay, {Request(frame, view.quality)}, view.width, view.height);
            const auto onDevice =
                Drawn(*deviceDisplay, {Request(frame, view.quality)}, view.width, view.height);
            // Compares with the view's own width, since the enlarged view has rows of 96 pixels,
            // not 48.
            lptest::ExpectWithinOneStep(onDevice, onHost, view.width);
        }
    }
}

TEST_F(DeviceFrameDisplayTest,
       ComposedFramesFillTheBackgroundAroundWhereTheHostPathPutsThePicture) {
    // A 24 × 8 picture in a 48 × 32 view: bands above and below.
    const auto host = Picture(kPixelFormat_BGRX_4444_8u, 24, 8);
    // The host path does not fill around the picture, so pixels still at the clear colour in this
    // reference mark where the bands are.
    const std::vector<RGBA> reference = Drawn(*hostDisplay, {Request(host, kRenderQuality_High)});
    const auto frame = DK::UploadFrameImmediate(device, host, kPixelFormat_GPU_BGRA_4444_32f,
                                                kRenderQuality_High, {});
    const std::vector<RGBA> composed = Drawn(*deviceDisplay, {Request(frame, kRenderQuality_High)});
    const RGBA background = {64, 128, 192, 255};
    int picturePixels = 0;
    for (std::size_t i = 0; i < composed.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "pixel " << i % kW << "," << i / kW);
        // Where the host path left the target alone, the composed layer must show the request's
        // background. Elsewhere it must show the picture, within one step. Alpha is not compared
        // in either case.
        if (reference[i] == kClear) {
            ASSERT_EQ(composed[i][0], background[0]);
            ASSERT_EQ(composed[i][1], background[1]);
            ASSERT_EQ(composed[i][2], background[2]);
        } else {
            ++picturePixels;
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(composed[i][c], reference[i][c], 1);
        }
    }
    // The 24 x 8 picture is scaled by 2 to 48 x 16, leaving 8 rows above and 8 below. The count
    // also catches a reference that stayed blank, which would otherwise send all pixels down the
    // background branch.
    EXPECT_EQ(picturePixels, 48 * 16) << "the picture scaled to the view's width";
}

TEST_F(DeviceFrameDisplayTest, ABatchOfDeviceFramesIsCompositedIntoOneLayer) {
    const auto base = Picture();
    // Alpha 128 lets the base show through about half, so the result depends on both layers and on
    // their order.
    const auto over = Picture(kPixelFormat_BGRA_4444_8u, kW, kH, 128);
    const std::vector<RGBA> reference = Drawn(*hostDisplay, {Request(base), Request(over)});
    const auto b = DK::UploadFrameImmediate(device, base, kPixelFormat_GPU_BGRA_4444_32f,
                                            kRenderQuality_Low, {});
    // The second layer is uploaded in half floats while the first is in 32-bit floats, so the
    // compositing has to accept layers of different formats in one batch.
    const auto o = DK::UploadFrameImmediate(device, over, kPixelFormat_GPU_BGRA_4444_16f,
                                            kRenderQuality_Low, {});
    ExpectWithinOneStep(Drawn(*deviceDisplay, {Request(b), Request(o)}), reference);
}

// A 16 × 16 frame of a YUV format whose luma steps through every code, row
// by row, under one chroma pair (and opaque alpha).
ZL::InterfaceRef<FK::IVideoFrame> LumaRamp(PixelFormat format, int u, int v) {
    // 16 x 16 pixels are exactly 256, one for each 8-bit luma code.
    constexpr int kSide = 16;
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    EXPECT_EQ(
        PX::CreateVideoFrame(frame, format, kSide, kSide, kPixelAspectRatio_Square, false, false),
        0);
    const FK::HostFrameLayout layout = *FK::GetHostFrameLayout(format, kSide, kSide);
    auto* base =
        static_cast<unsigned char*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
    // Finds the start of picture row y in a plane. Bottom-up layouts store the last row first, so
    // in a plane of 16 rows picture row 0 is stored as row 15.
    const auto row = [&](int plane, int y) {
        const FK::PlaneLayout& p = layout.planes[plane];
        return base + p.offset +
               static_cast<std::size_t>(layout.bottomUp ? p.rows - 1 - y : y) * p.rowBytes;
    };
    // Luma equals the pixel's index in reading order, from 0 at the top left to 255 at the bottom
    // right. The colour test below relies on that to use its loop index as the luma code.
    const auto luma = [](int x, int y) {
        return static_cast<unsigned char>(y * kSide + x);
    };
    const bool uyvy = format.layout == kPixelFormat_UYVY_422_8u.layout;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (IsPlanar420(format)) {
                row(0, y)[x] = luma(x, y);
            } else if (IsPacked422(format)) {
                // Two pixels share four bytes, so pixel 5 belongs to the pair that starts at byte
                // 8.
                unsigned char* pair = row(0, y) + 4 * (x / 2);
                // UYVY keeps luma in bytes 1 and 3 of a pair, the other order in bytes 0 and 2.
                // Pixel 5 is the second of its pair, so its luma goes to byte 3 or byte 2. The
                // chroma bytes are written twice, once for each pixel, with equal values.
                pair[uyvy ? 2 * (x % 2) + 1 : 2 * (x % 2)] = luma(x, y);
                pair[uyvy ? 0 : 1] = static_cast<unsigned char>(u);
                pair[uyvy ? 2 : 3] = static_cast<unsigned char>(v);
            } else {
                // The remaining formats are packed 4:4:4 with the bytes in the order V, U, Y,
                // alpha.
                unsigned char* pixel = row(0, y) + 4 * x;
                pixel[0] = static_cast<unsigned char>(v);
                pixel[1] = static_cast<unsigned char>(u);
                pixel[2] = luma(x, y);
                pixel[3] = 255;
            }
        }
    }
    // The condition on the format stands in the loop itself, so packed formats, which have no
    // planes 1 and 2, skip it. Rows are filled over their full stride, padding included.
    for (int plane = 1; IsPlanar420(format) && plane < 3; ++plane) {
        for (int y = 0; y < layout.planes[plane].rows; ++y)
            std::fill_n(row(plane, y), layout.planes[plane].rowBytes, plane == 1 ? u : v);
    }
    return frame;
}

// The matrix alone, on each path that converts YUV: the display's
// programs, its CPU conversion, the host copy into BGRA a display without
// programs makes, and a device frame the device library made of the host
// frame. Neutral chroma
// must come out exactly grey and exactly the reference's grey.
TEST_F(DeviceFrameDisplayTest, EveryYUVFormatOnEveryPathGivesTheStandardsColoursAtOneToOne) {
    // A context made with no capabilities gives a display without programs, which has to copy YUV
    // frames into BGRA before it can draw them.
    const auto plain = boost::make_shared<LP::OpenGLContext>(0, 0, nullptr, 0);
    LP::FrameDisplay withoutPrograms(nullptr, plain);
    // The plain context and its display were built last, so the fixture's context is made current
    // again before the next displays are created on it.
    mContext->MakeCurrent();
    // The path is forced only while the display is being built; the scope ends on return. The
    // display keeps the path it was built with, so displays of different paths can exist side by
    // side.
    const auto displayDrawingBy = [&](lptest::DrawPath path) {
        const lptest::ScopedDrawPath scope(path);
        return std::make_unique<LP::FrameDisplay>(nullptr, mContext);
    };
    const auto programs = displayDrawingBy(lptest::DrawPath::kShaders);
    const auto cpuConversion = displayDrawingBy(lptest::DrawPath::kCPU);
    // The bars are ordinary picture colours. The last two pairs go past what video-range chroma
    // can hold or lead to RGB values outside 0 to 255, so the clamping of each path is compared
    // too.
    const struct {
        const char* name;
        int u, v;
    } chromas[] = {
        {"neutral", 128, 128},  {"yellow bar", 44, 142},       {"cyan bar", 156, 44},
        {"green bar", 72, 58},  {"magenta bar", 184, 198},     {"red bar", 100, 212},
        {"blue bar", 212, 114}, {"beyond the range", 16, 240}, {"code extremes", 0, 255},
    };
    int formats = 0;
    for (PixelFormat format : hostDisplay->GetSupportedPixelFormats()) {
        if (!IsYUV(format)) continue;
        ++formats;
        for (const auto& chroma : chromas) {
            const auto frame = LumaRamp(format, chroma.u, chroma.v);
            // Holds references to the displays, so the table must not outlive them; it is rebuilt
            // for each chroma pair because the frames differ.
            const struct {
                const char* name;
                LP::FrameDisplay& display;
                ZL::InterfaceRef<FK::IVideoFrame> frame;
            } paths[] = {
                {"programs", *programs, frame},
                {"CPU conversion and blit", *cpuConversion, frame},
                {"host copy into BGRA", withoutPrograms, frame},
                {"device frame", *deviceDisplay,
                 DK::UploadFrameImmediate(device, frame, kPixelFormat_GPU_BGRA_4444_32f,
                                          kRenderQuality_Medium, {})},
            };
            for (const auto& path : paths) {
                SCOPED_TRACE(testing::Message() << std::hex << format.flags << std::dec << " "
                                                << chroma.name << " through the " << path.name);
                const std::vector<RGBA> drawn = Drawn(path.display, {Request(path.frame)}, 16, 16);
                // i is both the pixel's index and its luma code, because the ramp is drawn one to
                // one.
                for (int i = 0; i < 256; ++i) {
                    const std::array<int, 3> expected = lptest::ReferenceRGB(
                        i, chroma.u, chroma.v, IsBT709(format), IsVideoRange(format));
                    // With neutral chroma the colour terms vanish and the three channels must be
                    // equal, so no rounding difference is accepted. Other pairs may be off by one
                    // step.
                    const int tolerance = chroma.u == 128 && chroma.v == 128 ? 0 : 1;
                    for (int c = 0; c < 3; ++c)
                        ASSERT_NEAR(drawn[i][c], expected[c], tolerance)
                            << "luma " << i << " channel "
                            << "RGB"[c];
                }
            }
        }
    }
    // Fails if the format list held no YUV format, in which case the loops above would have
    // compared nothing.
    EXPECT_GT(formats, 0);
}

// The upper layer is noise with varying alpha in host memory and the lower one is a device frame,
// so one batch mixes both kinds. The result must equal the batch of two host frames.
TEST_F(DeviceFrameDisplayTest, AHostFrameOverADeviceFrameIsBlendedAsOnTheHostSurface) {
    const auto base = Picture();
    const auto over = NoiseFrame(kPixelFormat_BGRA_4444_8u, kW, kH);
    const std::vector<RGBA> reference = Drawn(*hostDisplay, {Request(base), Request(over)});
    const auto b = DK::UploadFrameImmediate(device, base, kPixelFormat_GPU_BGRA_4444_32f,
                                            kRenderQuality_Low, {});
    ExpectWithinOneStep(Drawn(*deviceDisplay, {Request(b), Request(over)}), reference);
}

TEST_F(DeviceFrameDisplayTest, DeviceFailuresDrawNothingOfTheBatchAndTheNextFrameDraws) {
    const auto frame = DK::UploadFrameImmediate(device, Picture(), kPixelFormat_GPU_BGRA_4444_32f,
                                                kRenderQuality_Low, {});
    const std::vector<RGBA> untouched(kW * kH, kClear);
    const std::vector<RGBA> good = Drawn(*deviceDisplay, {Request(frame)});
    // Proves that the working draw leaves visible pixels; without it the later comparisons with
    // good and with untouched could not tell success from failure.
    ASSERT_NE(good, untouched);

    const struct {
        const char* what;
        const char* program;
    } programs[] = {
        {"a program that does not build", "__kernel void ("},
        {"a program without the kernels", "__kernel void Other(__global int* out) { *out = 0; }"},
    };
    // This 8-bit context converts through the device library's program.
    for (const auto& c : programs) {
        SCOPED_TRACE(c.what);
        // The replacement program is in force for as long as the loader lives. The callback holds
        // a reference to the table row, which outlives the loader because both end within one turn
        // of the loop.
        auto loader =
            std::make_unique<DK::OpenCLModuleLoader>([&c](DK::OpenCLModuleSources& sources) {
                sources.AddKernel("DeviceKitFrameKernels");
                sources.AddKernelString(c.program);
            });
        // Draws directly and looks at two opposite corners, which is enough to see whether a layer
        // covering the whole view was drawn.
        std::vector<LP::FrameDrawRequest> batch = {Request(frame)};
        lptest::Target target(kW, kH, kClear);
        deviceDisplay->DrawFrames(batch, target.Viewport());
        EXPECT_EQ(target.At(0, 0), kClear);
        EXPECT_EQ(target.At(kW - 1, kH - 1), kClear);
        // Once the loader is gone the same display has to draw correctly again, so a failed
        // program must not be remembered as final.
        loader.reset();
        EXPECT_EQ(Drawn(*deviceDisplay, {Request(frame)}), good);
    }

    SCOPED_TRACE("device memory runs out");
    DK::MemoryManager& memory = *device->GetMemoryManager();
    // The order matters: cached memory is given up first, and then the budget is set to what is
    // still in use. No room is left for a new buffer, neither a reused one nor a fresh one.
    memory.Purge(~0ull);
    memory.SetBudget(memory.GetLiveBytes());
    EXPECT_EQ(Drawn(*deviceDisplay, {Request(frame)}), untouched);
    // The full budget comes back before the last draw, which shows that the shortage left no
    // lasting state in the display.
    memory.SetBudget(device->GetTotalMemoryBytes());
    EXPECT_EQ(Drawn(*deviceDisplay, {Request(frame)}), good);
}

TEST_F(DeviceFrameDisplayTest, PurgesUnderPressureFreePoolsAndDeviceMemoryWhileDrawingGoesOn) {
    const auto host = Picture();
    const auto frame = DK::UploadFrameImmediate(device, host, kPixelFormat_GPU_BGRA_4444_16f,
                                                kRenderQuality_Low, {});
    DK::MemoryManager& memory = *device->GetMemoryManager();
    // Empties the caches first, so that the count taken next holds just what is really in use and
    // can be compared again at the end.
    memory.Purge(~0ull);
    // The frame's own buffer stays.
    const std::size_t baseline = memory.GetLiveBufferCount();
    std::uint64_t purgedFromPools = 0;
    int askedWhileDrawing = 0;
    bool drawing = false;
    // Passes the request on to the display and reports what it freed, so the memory manager can
    // count it. Calls are counted only while a draw is running, which separates them from the
    // purges the test starts itself.
    const int token = memory.AddMemoryPressureHandler([&](std::uint64_t bytes) {
        if (drawing) ++askedWhileDrawing;
        const std::uint64_t freed = deviceDisplay->PurgeCachedMemory(bytes);
        purgedFromPools += freed;
        return freed;
    });
    const std::vector<RGBA> reference = Drawn(*hostDisplay, {Request(host)});
    const std::vector<RGBA> untouched(kW * kH, kClear);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // True for frames 4, 9, 14 and so on up to 39, which makes 8 of the 40. The last check on
        // the number of requests rests on this count.
        const bool pressure = i % 5 == 4;
        // Under pressure: nothing cached and room for less than a frame.
        if (pressure) {
            memory.Purge(~0ull);
            // 4096 bytes are too few for this view: 48 x 32 pixels take 6144 bytes even at four
            // bytes a pixel, and 12288 in half floats.
            memory.SetBudget(memory.GetLiveBytes() + 4096);
        }
        drawing = true;
        const std::vector<RGBA> drawn = Drawn(*deviceDisplay, {Request(frame)});
        drawing = false;
        // Raised again before the comparison, so the next frame starts with the full budget even
        // when this one was drawn under pressure.
        memory.SetBudget(device->GetTotalMemoryBytes());
        // A frame that found no memory must leave the target as it was. The frames in between must
        // match the host path, so recovery is tested after each shortage.
        if (pressure)
            EXPECT_EQ(drawn, untouched);
        else
            ExpectWithinOneStep(drawn, reference);
    }
    // The handler refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    memory.RemoveMemoryPressureHandler(token);
    EXPECT_GT(purgedFromPools, 0u) << "the display's pools gave their textures back";
    EXPECT_GE(askedWhileDrawing, 8) << "each frame under pressure asked the handlers";
    // The display returns its pooled textures first and the memory manager then drops its cached
    // buffers. Only after both can the count fall back to the baseline.
    deviceDisplay->PurgeCachedMemory(~0ull);
    memory.Purge(~0ull);
    EXPECT_EQ(memory.GetLiveBufferCount(), baseline) << "no device buffer left behind";
}

}  // namespace

namespace {

// On a depth-30 server a host window's context uploads 10-bit words, which
// the display's own kernel writes.
TEST_F(DeviceFrameDisplayTest, OnATenBitContextDeviceFramesMatchTheHostPathWithinOneStep) {
    lptest::HostDisplay host;
    // The window inherits its depth from the root window, so other servers cannot give the 10-bit
    // context this test needs.
    if (host.RootDepth() != 30) GTEST_SKIP() << "needs a depth-30 server";
    const Window window = host.CreateWindow(0, 0, kW, kH);
    auto tenBit = boost::make_shared<LP::OpenGLContext>(
        window, 0, device->GetOffscreenOpenGLContextHandle(), LP::kCapabilityShaders | 32u);
    ASSERT_TRUE(tenBit->IsValid());
    // Makes sure that the words really are 10-bit ones; otherwise the test would repeat the 8-bit
    // comparison and pass without having used the other kernel.
    ASSERT_EQ(tenBit->GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_INT_10_10_10_2));
    {
        // The inner block ends the life of both displays before the context they draw with is
        // released.
        LP::FrameDisplay hostPath(nullptr, tenBit);
        LP::FrameDisplay devicePath(device, tenBit);
        tenBit->MakeCurrent();
        const auto picture = Picture();
        const std::vector<RGBA> reference = Drawn(hostPath, {Request(picture)});
        for (PixelFormat format :
             {kPixelFormat_GPU_BGRA_4444_16f, kPixelFormat_GPU_BGRA_4444_32f}) {
            SCOPED_TRACE(format.layout);
            const auto frame =
                DK::UploadFrameImmediate(device, picture, format, kRenderQuality_Low, {});
            ExpectWithinOneStep(Drawn(devicePath, {Request(frame)}), reference);
        }
    }
    // The context is given up before its window is destroyed, and the fixture's context becomes
    // current again for the teardown of the fixture's own displays.
    tenBit.reset();
    mContext->MakeCurrent();
    host.Destroy(window);
}

}  // namespace

namespace {

TEST_F(DeviceFrameDisplayTest, ThreeSixtyDegreeViewsOfDeviceFramesMatchTheHostView) {
    const auto picture = Picture();
    const auto frame = DK::UploadFrameImmediate(device, picture, kPixelFormat_GPU_BGRA_4444_32f,
                                                kRenderQuality_Low, {});
    // The source covers 180 degrees, 90 to each side. At yaw 0 the view looks into the picture; at
    // 120 its centre lies 30 degrees beyond the edge, so the border between picture and background
    // is compared as well.
    for (float yaw : {0.0f, 120.0f}) {
        SCOPED_TRACE(yaw);
        // Both requests share one view object, so they cannot differ in their angles.
        const auto view = boost::make_shared<SV::VRDrawContext>();
        view->yaw = yaw;
        view->sourceLongitudeSpan = 180.0f;
        LP::FrameDrawRequest hostRequest = Request(picture);
        hostRequest.vrContext = view;
        LP::FrameDrawRequest deviceRequest = Request(frame);
        deviceRequest.vrContext = view;
        const std::vector<RGBA> reference = Drawn(*hostDisplay, {hostRequest});
        // Rules out a match between two targets that were never drawn on.
        ASSERT_NE(reference, std::vector<RGBA>(kW * kH, kClear));
        ExpectWithinOneStep(Drawn(*deviceDisplay, {deviceRequest}), reference);
    }
}

}  // namespace
