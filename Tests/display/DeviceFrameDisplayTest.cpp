// Device frames on the real GL through this machine's OpenCL device and
// the staging path: read back against the same pictures drawn by the host
// path, composed layers and letterbox fills, failures that draw nothing of
// the batch, and purges under memory pressure.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>

#include "DK/FrameKernels.h"
#include "DK/OpenCLModuleLoader.h"
#include "SV/VRDrawContext.h"
#include "display/FrameDisplay.h"
#include "display/GLTestContext.h"
#include "programs/FrameFamilies.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/DeviceFrames.h"
#include "support/GradientPicture.h"
#include "support/HostDisplay.h"
#include "surface/OpenGLContext.h"

namespace {

using namespace qrvmediatypes;
using lptest::RGBA;
using Normalised = ZL::ParamRect<float>;

constexpr Normalised kWhole(0, 0, 1, 1);
constexpr RGBA kClear = {10, 20, 30, 255};
constexpr int kW = 48, kH = 32;

class DeviceFrameDisplayTest : public lptest::GLContextTest<LP::kCapabilityShaders> {
protected:
    void SetUp() override {
        lptest::GLContextTest<LP::kCapabilityShaders>::SetUp();
        device = devicetest::OpenCLDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        ShareObjectsWith(device->GetOffscreenOpenGLContextHandle());
        hostDisplay = std::make_unique<LP::FrameDisplay>(nullptr, mContext);
        deviceDisplay = std::make_unique<LP::FrameDisplay>(device, mContext);
    }
    void TearDown() override {
        deviceDisplay.reset();
        hostDisplay.reset();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        lptest::GLContextTest<LP::kCapabilityShaders>::TearDown();
    }

    static LP::FrameDrawRequest Request(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                        RenderQuality quality = kRenderQuality_Medium) {
        LP::FrameDrawRequest request;
        request.frame = frame;
        request.sourceRect = kWhole;
        request.destRect = kWhole;
        request.quality = quality;
        request.backgroundColor = ZL::ParamColor<unsigned long>(0x00C08040);  // r 64, g 128, b 192
        return request;
    }

    // The target's pixels after drawing the batch on display.
    static std::vector<RGBA> Drawn(LP::FrameDisplay& display,
                                   std::vector<LP::FrameDrawRequest> batch, int w = kW,
                                   int h = kH) {
        lptest::Target target(w, h, kClear);
        display.DrawFrames(batch, target.Viewport());
        std::vector<RGBA> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels.push_back(target.At(x, y));
        return pixels;
    }

    boost::shared_ptr<DK::Device> device;
    std::unique_ptr<LP::FrameDisplay> hostDisplay;
    std::unique_ptr<LP::FrameDisplay> deviceDisplay;
};

// An opaque BGRX picture with every channel varying.
ZL::InterfaceRef<FK::IVideoFrame> Picture(PixelFormat format = kPixelFormat_BGRX_4444_8u,
                                          int w = kW, int h = kH, std::uint8_t alpha = 255) {
    return lptest::GradientPicture(format, w, h, alpha);
}

void ExpectWithinOneStep(const std::vector<RGBA>& actual, const std::vector<RGBA>& expected) {
    lptest::ExpectWithinOneStep(actual, expected, kW);
}

TEST_F(DeviceFrameDisplayTest, DeviceFramesDrawnOneToOneMatchTheHostPathWithinOneStep) {
    const auto host = Picture();
    const std::vector<RGBA> reference = Drawn(*hostDisplay, {Request(host)});
    ASSERT_EQ(reference[0], (RGBA{255, 0, 0, 255})) << "the host path draws the picture";

    SCOPED_TRACE("a host frame moved to the device by the display");
    ExpectWithinOneStep(Drawn(*deviceDisplay, {Request(host)}), reference);
    for (PixelFormat format : {kPixelFormat_GPU_BGRA_4444_16f, kPixelFormat_GPU_BGRA_4444_32f}) {
        SCOPED_TRACE(format.layout);
        const auto frame = DK::UploadFrameImmediate(device, host, format, kRenderQuality_Low, {});
        ASSERT_TRUE(frame);
        ExpectWithinOneStep(Drawn(*deviceDisplay, {Request(frame)}), reference);
    }
}

TEST_F(DeviceFrameDisplayTest,
       ComposedFramesFillTheBackgroundAroundWhereTheHostPathPutsThePicture) {
    // A 24 × 8 picture in a 48 × 32 view: bands above and below.
    const auto host = Picture(kPixelFormat_BGRX_4444_8u, 24, 8);
    const std::vector<RGBA> reference = Drawn(*hostDisplay, {Request(host, kRenderQuality_High)});
    const auto frame = DK::UploadFrameImmediate(device, host, kPixelFormat_GPU_BGRA_4444_32f,
                                                kRenderQuality_High, {});
    const std::vector<RGBA> composed = Drawn(*deviceDisplay, {Request(frame, kRenderQuality_High)});
    const RGBA background = {64, 128, 192, 255};
    int picturePixels = 0;
    for (std::size_t i = 0; i < composed.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "pixel " << i % kW << "," << i / kW);
        if (reference[i] == kClear) {
            ASSERT_EQ(composed[i][0], background[0]);
            ASSERT_EQ(composed[i][1], background[1]);
            ASSERT_EQ(composed[i][2], background[2]);
        } else {
            ++picturePixels;
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(composed[i][c], reference[i][c], 1);
        }
    }
    EXPECT_EQ(picturePixels, 48 * 16) << "the picture scaled to the view's width";
}

TEST_F(DeviceFrameDisplayTest, ABatchOfDeviceFramesIsCompositedIntoOneLayer) {
    const auto base = Picture();
    const auto over = Picture(kPixelFormat_BGRA_4444_8u, kW, kH, 128);
    const std::vector<RGBA> reference = Drawn(*hostDisplay, {Request(base), Request(over)});
    const auto b = DK::UploadFrameImmediate(device, base, kPixelFormat_GPU_BGRA_4444_32f,
                                            kRenderQuality_Low, {});
    const auto o = DK::UploadFrameImmediate(device, over, kPixelFormat_GPU_BGRA_4444_16f,
                                            kRenderQuality_Low, {});
    ExpectWithinOneStep(Drawn(*deviceDisplay, {Request(b), Request(o)}), reference);
}

TEST_F(DeviceFrameDisplayTest, DeviceFailuresDrawNothingOfTheBatchAndTheNextFrameDraws) {
    const auto frame = DK::UploadFrameImmediate(device, Picture(), kPixelFormat_GPU_BGRA_4444_32f,
                                                kRenderQuality_Low, {});
    const std::vector<RGBA> untouched(kW * kH, kClear);
    const std::vector<RGBA> good = Drawn(*deviceDisplay, {Request(frame)});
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
        auto loader =
            std::make_unique<DK::OpenCLModuleLoader>([&c](DK::OpenCLModuleSources& sources) {
                sources.AddKernel("DeviceKitFrameKernels");
                sources.AddKernelString(c.program);
            });
        std::vector<LP::FrameDrawRequest> batch = {Request(frame)};
        lptest::Target target(kW, kH, kClear);
        deviceDisplay->DrawFrames(batch, target.Viewport());
        EXPECT_EQ(target.At(0, 0), kClear);
        EXPECT_EQ(target.At(kW - 1, kH - 1), kClear);
        loader.reset();
        EXPECT_EQ(Drawn(*deviceDisplay, {Request(frame)}), good);
    }

    SCOPED_TRACE("device memory runs out");
    DK::MemoryManager& memory = *device->GetMemoryManager();
    memory.Purge(~0ull);
    memory.SetBudget(memory.GetLiveBytes());
    EXPECT_EQ(Drawn(*deviceDisplay, {Request(frame)}), untouched);
    memory.SetBudget(device->GetTotalMemoryBytes());
    EXPECT_EQ(Drawn(*deviceDisplay, {Request(frame)}), good);
}

TEST_F(DeviceFrameDisplayTest, PurgesUnderPressureFreePoolsAndDeviceMemoryWhileDrawingGoesOn) {
    DK::MemoryManager& memory = *device->GetMemoryManager();
    memory.Purge(~0ull);
    const std::size_t baseline = memory.GetLiveBufferCount();
    std::uint64_t purgedFromPools = 0;
    int askedWhileDrawing = 0;
    bool drawing = false;
    const int token = memory.AddMemoryPressureHandler([&](std::uint64_t bytes) {
        if (drawing) ++askedWhileDrawing;
        const std::uint64_t freed = deviceDisplay->PurgeCachedMemory(bytes);
        purgedFromPools += freed;
        return freed;
    });
    const auto host = Picture();
    const std::vector<RGBA> reference = Drawn(*hostDisplay, {Request(host)});
    const std::vector<RGBA> untouched(kW * kH, kClear);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const bool pressure = i % 5 == 4;
        // Under pressure: nothing cached and room for less than a frame.
        if (pressure) {
            memory.Purge(~0ull);
            memory.SetBudget(memory.GetLiveBytes() + 4096);
        }
        drawing = true;
        const std::vector<RGBA> drawn = Drawn(*deviceDisplay, {Request(host)});
        drawing = false;
        memory.SetBudget(device->GetTotalMemoryBytes());
        if (pressure)
            EXPECT_EQ(drawn, untouched);
        else
            ExpectWithinOneStep(drawn, reference);
    }
    memory.RemoveMemoryPressureHandler(token);
    EXPECT_GT(purgedFromPools, 0u) << "the display's pools gave their textures back";
    EXPECT_GE(askedWhileDrawing, 8) << "each frame under pressure asked the handlers";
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
    if (host.RootDepth() != 30) GTEST_SKIP() << "needs a depth-30 server";
    const Window window = host.CreateWindow(0, 0, kW, kH);
    auto tenBit = boost::make_shared<LP::OpenGLContext>(
        window, 0, device->GetOffscreenOpenGLContextHandle(), LP::kCapabilityShaders | 32u);
    ASSERT_TRUE(tenBit->IsValid());
    ASSERT_EQ(tenBit->GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_INT_10_10_10_2));
    {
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
    for (float yaw : {0.0f, 120.0f}) {
        SCOPED_TRACE(yaw);
        const auto view = boost::make_shared<SV::VRDrawContext>();
        view->yaw = yaw;
        view->sourceLongitudeSpan = 180.0f;
        LP::FrameDrawRequest hostRequest = Request(picture);
        hostRequest.vrContext = view;
        LP::FrameDrawRequest deviceRequest = Request(frame);
        deviceRequest.vrContext = view;
        const std::vector<RGBA> reference = Drawn(*hostDisplay, {hostRequest});
        ASSERT_NE(reference, std::vector<RGBA>(kW * kH, kClear));
        ExpectWithinOneStep(Drawn(*deviceDisplay, {deviceRequest}), reference);
    }
}

}  // namespace
