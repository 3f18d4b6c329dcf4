// Rendering a view of a spherical picture on this machine's OpenCL device:
// the host view's pixels for every direction and device format, the
// background, and the refusals with their statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "DK/ComputeContext.h"
#include "DK/OpenCLDevice.h"
#include "DK/OpenCLLibrary.h"
#include "DK/OpenCLModuleLoader.h"
#include "SV/RenderVRView.h"
#include "SV/RenderVRViewGPU.h"
#include "SV/SphereView.h"
#include "platform/SV/ViewPictures.h"
#include "support/DeviceFrames.h"
#include "support/ScriptedCudaDriver.h"

namespace {

using namespace qrvmediatypes;
using namespace svtest;
using devicetest::Pixel;

constexpr double kByteSteps = 255.0;
// The host view rounds each channel to the nearest byte.
constexpr double kHostRounding = 0.5;
// A half float keeps 10 bits below its leading one; stores round toward
// zero, so a value below 1 is off by less than 2^-11, an eighth of an
// 8-bit step. The picture is stored so once and the view once more.
constexpr double kHalfStorage = 2.0 * kByteSteps / 2048.0;
// Single-float directions and sample positions: at most a few thousandths
// of a pixel, which the seam's 255-step jump between neighbours turns
// into a few hundredths of a step.
constexpr double kSingleFloatWork = 0.05;

struct DeviceFormat {
    const char* name;
    PixelFormat format;
    bool half;
};

constexpr DeviceFormat kDeviceFormats[] = {
    {"BGRA half", kPixelFormat_GPU_BGRA_4444_16f, true},
    {"BGRX half", kPixelFormat_GPU_BGRX_4444_16f, true},
    {"BGRA single", kPixelFormat_GPU_BGRA_4444_32f, false},
    {"BGRX single", kPixelFormat_GPU_BGRX_4444_32f, false},
};

double ToleranceInSteps(const DeviceFormat& format) {
    return kHostRounding + kSingleFloatWork + (format.half ? kHalfStorage : 0.0);
}

// value as a half float stores it when rounding toward zero (value
// positive and in the normal range).
float TruncatedToHalf(float value) {
    int exponent = 0;
    std::frexp(value, &exponent);
    const double quantum = std::ldexp(1.0, exponent - 11);
    return static_cast<float>(std::floor(value / quantum) * quantum);
}

// The background as the device view must hold it: the host view's bytes
// over 255, as stored in the format.
Pixel BackgroundPixel(const DeviceFormat& format) {
    Pixel pixel;
    for (int c = 0; c < 4; ++c) {
        const float value = kBackgroundBytes[c] / 255.0f;
        pixel[c] = format.half ? TruncatedToHalf(value) : value;
    }
    return pixel;
}

bool IsBackground(const std::uint8_t* bytes) {
    return std::equal(bytes, bytes + 4, kBackgroundBytes);
}

// The pixels of a device view that differ from the host view: beyond the
// format's tolerance, or, where the host shows the background, not exactly
// the background. The first few are reported; outBackground counts the
// background.
constexpr int kReportedDifferences = 5;

int CountDifferences(const std::vector<Pixel>& view, const FrameRef& hostView,
                     const DeviceFormat& format, int* outBackground) {
    const int width = hostView->GetBounds().Width(), height = hostView->GetBounds().Height();
    if (view.size() != static_cast<std::size_t>(width * height)) return width * height;
    const double tolerance = ToleranceInSteps(format) / kByteSteps;
    const Pixel background = BackgroundPixel(format);
    int differences = 0;
    *outBackground = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* expected = At(hostView, x, y);
            const Pixel& actual = view[y * width + x];
            if (IsBackground(expected)) {
                ++*outBackground;
                if (actual != background && ++differences <= kReportedDifferences)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is not the background";
                continue;
            }
            for (int c = 0; c < 4; ++c)
                if (std::abs(actual[c] - expected[c] / kByteSteps) > tolerance) {
                    if (++differences <= kReportedDifferences)
                        ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": "
                                      << actual[c] * kByteSteps << " for " << int(expected[c]);
                    break;
                }
        }
    return differences;
}

class RenderVRViewGPUTest : public testing::Test {
protected:
    void SetUp() override {
        device = devicetest::OpenCLDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        // Registers the view program before the first device work, as the
        // library's start does, so the programs are built once.
        SV::Initialize();
    }
    void TearDown() override { SV::Terminate(); }

    FrameRef DevicePicture(PixelFormat format) {
        return DK::UploadFrameImmediate(device, Equirectangular(), format, kRenderQuality_Max, {});
    }

    boost::shared_ptr<DK::Device> device;
};

TEST_F(RenderVRViewGPUTest, MatchesTheHostViewForEveryDirectionAndDeviceFormat) {
    struct Case {
        const char* what;
        float yaw, pitch, fieldOfView, longitudeSpan, latitudeSpan;
        bool showsBackground;
    };
    // Even view sizes: no pixel centre looks exactly at a pole, where the
    // longitude (and so the picture column) is undefined.
    const Case cases[] = {
        {"straight ahead", 0, 0, 90, 360, 180, false},
        {"turned right and looking up", 60, 30, 75, 360, 180, false},
        {"at the north pole", 0, 90, 90, 360, 180, false},
        {"at the south pole, turned", 135, -90, 120, 360, 180, false},
        {"across the seam behind", 180, 0, 60, 360, 180, false},
        {"across the seam near a pole", -175, 70, 100, 360, 180, false},
        {"a wide view down and left", -30, -20, 160, 360, 180, false},
        {"past the edge of a half sphere", 60, 0, 90, 180, 180, true},
        {"above and below a band of latitudes", 10, 0, 120, 360, 90, true},
    };
    constexpr int kViewWidth = 64, kViewHeight = 48;
    const FrameRef hostPicture = Equirectangular();
    for (const DeviceFormat& format : kDeviceFormats) {
        SCOPED_TRACE(format.name);
        const FrameRef picture = DevicePicture(format.format);
        ASSERT_TRUE(picture);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto context =
                Context(c.yaw, c.pitch, c.fieldOfView, c.longitudeSpan, c.latitudeSpan);
            const FrameRef hostView = MakeHostFrame(kViewWidth, kViewHeight);
            ASSERT_EQ(SV::RenderVRViewCPU(hostPicture, hostView, kBackground, context),
                      FK::kResultOK);
            const FrameRef view =
                devicetest::MakeFrame(device, format.format, kViewWidth, kViewHeight);
            ASSERT_EQ(SV::RenderVRViewGPU(device, picture, view, kBackground, context),
                      FK::kResultOK);
            const std::vector<Pixel> pixels = devicetest::ReadPixels(view);
            ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kViewWidth * kViewHeight));

            int backgroundPixels = 0;
            EXPECT_EQ(CountDifferences(pixels, hostView, format, &backgroundPixels), 0);
            EXPECT_EQ(backgroundPixels > 0, c.showsBackground) << backgroundPixels;
            EXPECT_LT(backgroundPixels, kViewWidth * kViewHeight);
        }
    }
}

TEST_F(RenderVRViewGPUTest, TheStartRegistersTheViewProgramSoRenderingStartsNoNewGeneration) {
    // A program registered on first use would start a new generation, and
    // every program of the device would be built again.
    const FrameRef picture = DevicePicture(kPixelFormat_GPU_BGRA_4444_32f);
    const FrameRef view = devicetest::MakeFrame(device, kPixelFormat_GPU_BGRA_4444_32f, 8, 8);
    ASSERT_TRUE(picture && view);
    const std::uint64_t generation = DK::GetModuleGeneration();
    ASSERT_EQ(SV::RenderVRViewGPU(device, picture, view, kBackground, Context(0, 0, 90)),
              FK::kResultOK);
    EXPECT_EQ(DK::GetModuleGeneration(), generation);
}

// The functions of this machine's OpenCL loader, with kernel launches that
// fail with gLaunchError while it is set.
cl_int gLaunchError = CL_SUCCESS;

cl_int CL_API_CALL LaunchOrFail(cl_command_queue queue, cl_kernel kernel, cl_uint dimensions,
                                const size_t* offset, const size_t* global, const size_t* local,
                                cl_uint waitCount, const cl_event* waitList, cl_event* event) {
    if (gLaunchError != CL_SUCCESS) return gLaunchError;
    return DK::LoadOpenCL()->EnqueueNDRangeKernel(queue, kernel, dimensions, offset, global, local,
                                                  waitCount, waitList, event);
}

const DK::OpenCLFunctions& FunctionsWithFailingLaunches() {
    static const DK::OpenCLFunctions functions = [] {
        DK::OpenCLFunctions copy = *DK::LoadOpenCL();
        copy.EnqueueNDRangeKernel = LaunchOrFail;
        return copy;
    }();
    return functions;
}

// Another device over this machine's OpenCL device: its programs, memory
// and context, and properties that may claim another framework. Its
// compute context is a queue of its own whose launches can fail, or, with
// a CUDA driver table, a stream of that driver, and then its modules are
// the driver's (handles no OpenCL call may be given).
class BorrowingDevice : public DK::Device {
public:
    BorrowingDevice(const boost::shared_ptr<DK::Device>& real, DK::DeviceFramework framework,
                    const DK::CudaDriverTable* cuda = nullptr)
        : DK::Device(WithFramework(real->GetProperties(), framework)), mReal(real) {
        const auto* openCL = dynamic_cast<const DK::OpenCLDevice*>(real.get());
        if (cuda)
            mCompute = DK::ComputeContext::CreateCuda(*cuda);
        else if (openCL)
            mCompute = DK::ComputeContext::Create(FunctionsWithFailingLaunches(),
                                                  static_cast<cl_context>(real->GetContextHandle()),
                                                  openCL->GetDeviceID());
    }

    void* GetContextHandle() const override { return mReal->GetContextHandle(); }
    void* FindModule(const std::string& name) override {
        return mCompute && mCompute->GetCudaDriver() ? &mCudaModule : mReal->FindModule(name);
    }
    DK::MemoryManager* GetMemoryManager() override { return mReal->GetMemoryManager(); }
    DK::ComputeContext* GetComputeContext() override { return mCompute.get(); }

private:
    static DK::DeviceProperties WithFramework(DK::DeviceProperties properties,
                                              DK::DeviceFramework framework) {
        properties.framework = framework;
        return properties;
    }

    boost::shared_ptr<DK::Device> mReal;
    std::unique_ptr<DK::ComputeContext> mCompute;
    int mCudaModule = 0;
};

TEST_F(RenderVRViewGPUTest, RefusesWhatItCannotRenderWithTheStatusAndLeavesTheViewAlone) {
    const auto other = boost::make_shared<BorrowingDevice>(device, DK::kDeviceFramework_OpenCL);
    ASSERT_TRUE(other->GetComputeContext());
    const PixelFormat format = kPixelFormat_GPU_BGRA_4444_32f;
    const FrameRef picture = DevicePicture(format);
    const FrameRef otherPicture =
        DK::UploadFrameImmediate(other, Equirectangular(), format, kRenderQuality_Max, {});
    ASSERT_TRUE(picture && otherPicture);
    const FrameRef hostPicture = Equirectangular();
    const auto level = Context(0, 0, 90);

    struct Case {
        const char* what;
        boost::shared_ptr<DK::Device> on;
        FrameRef src;
        boost::shared_ptr<SV::VRDrawContext> context;
        // The view is made on this device, or is a host frame when null.
        boost::shared_ptr<DK::Device> viewOn;
        cl_int launchError;
        std::int32_t status;
    };
    const Case cases[] = {
        {"no device", nullptr, picture, level, device, CL_SUCCESS, FK::kResultFailure},
        {"no context", device, picture, nullptr, device, CL_SUCCESS, FK::kResultFailure},
        {"no source", device, FrameRef(), level, device, CL_SUCCESS, FK::kResultFailure},
        {"straight-angle field of view", device, picture, Context(0, 0, 180), device, CL_SUCCESS,
         FK::kResultFailure},
        {"host source", device, hostPicture, level, device, CL_SUCCESS, FK::kResultFailure},
        {"host view", device, picture, level, nullptr, CL_SUCCESS, FK::kResultFailure},
        {"view of another device", device, picture, level, other, CL_SUCCESS, FK::kResultFailure},
        {"source of another device", other, picture, level, other, CL_SUCCESS, FK::kResultFailure},
        {"launch out of resources", other, otherPicture, level, other, CL_OUT_OF_RESOURCES,
         DK::kResultOutOfMemory},
        {"launch out of device memory", other, otherPicture, level, other,
         CL_MEM_OBJECT_ALLOCATION_FAILURE, DK::kResultOutOfMemory},
        {"launch refused", other, otherPicture, level, other, CL_INVALID_WORK_GROUP_SIZE,
         FK::kResultFailure},
    };
    constexpr int kViewSize = 8;
    const float marker[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameRef view;
        if (c.viewOn) {
            view = devicetest::MakeFrame(c.viewOn, format, kViewSize, kViewSize);
            ASSERT_EQ(
                DK::FillWithColor(
                    c.viewOn, ZL::InterfaceRef<FK::IGPUPixelBuffer>(view)->GetDevicePointer(),
                    ZL::InterfaceRef<FK::IPixelBufferLayout>(view)->GetRowBytes(), format,
                    kViewSize, kViewSize, ZL::ParamRect<CRect>(0, 0, kViewSize, kViewSize), marker),
                FK::kResultOK);
        } else {
            view = MakeHostFrame(kViewSize, kViewSize);
        }
        gLaunchError = c.launchError;
        const std::int32_t status = SV::RenderVRViewGPU(c.on, c.src, view, kBackground, c.context);
        gLaunchError = CL_SUCCESS;
        EXPECT_EQ(status, c.status);
        if (!c.viewOn) continue;
        const std::vector<Pixel> pixels = devicetest::ReadPixels(view);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kViewSize * kViewSize));
        for (const Pixel& pixel : pixels)
            ASSERT_EQ(pixel, (Pixel{marker[0], marker[1], marker[2], marker[3]}));
    }

    // The borrowing device renders like any other once its launches work,
    // whatever framework it reports: its queue is OpenCL.
    const auto reportsCuda = boost::make_shared<BorrowingDevice>(device, DK::kDeviceFramework_CUDA);
    const FrameRef cudaPicture =
        DK::UploadFrameImmediate(reportsCuda, Equirectangular(), format, kRenderQuality_Max, {});
    const FrameRef view = devicetest::MakeFrame(reportsCuda, format, kViewSize, kViewSize);
    EXPECT_EQ(SV::RenderVRViewGPU(reportsCuda, cudaPicture, view, kBackground, level),
              FK::kResultOK);
}

TEST_F(RenderVRViewGPUTest, ADeviceThatComputesOnCudaIsRefusedWithoutALaunch) {
    cudatest::Script::Reset();
    const DK::CudaDriverTable driver = cudatest::ScriptedDriver();
    const auto cuda =
        boost::make_shared<BorrowingDevice>(device, DK::kDeviceFramework_CUDA, &driver);
    ASSERT_TRUE(cuda->GetComputeContext());
    const PixelFormat format = kPixelFormat_GPU_BGRA_4444_16f;
    const FrameRef picture = devicetest::MakeFrame(cuda, format, 64, 32);
    const FrameRef view = devicetest::MakeFrame(cuda, format, 8, 8);
    ASSERT_TRUE(picture && view);
    cudatest::Script::log.clear();
    EXPECT_EQ(SV::RenderVRViewGPU(cuda, picture, view, kBackground, Context(0, 0, 90)),
              FK::kResultFailure);
    EXPECT_TRUE(cudatest::Script::functions.empty());
    EXPECT_TRUE(cudatest::Script::log.empty());
    cudatest::Script::Reset();
}

TEST_F(RenderVRViewGPUTest, AViewProgramThatDoesNotBuildFailsAndTheNextGenerationRenders) {
    const DeviceFormat& format = kDeviceFormats[0];
    const FrameRef picture = DevicePicture(format.format);
    const FrameRef view = devicetest::MakeFrame(device, format.format, 16, 16);
    ASSERT_TRUE(picture && view);
    const auto context = Context(30, 10, 90);
    {
        // Registered last, its text is the one devices build for the name.
        const DK::OpenCLModuleLoader broken([](DK::OpenCLModuleSources& sources) {
            sources.AddKernel("SphereViewKernels");
            sources.AddKernelString("__kernel void SVRenderView( { }");
        });
        EXPECT_EQ(SV::RenderVRViewGPU(device, picture, view, kBackground, context),
                  FK::kResultFailure);
    }
    ASSERT_EQ(SV::RenderVRViewGPU(device, picture, view, kBackground, context), FK::kResultOK);
    const FrameRef hostView = MakeHostFrame(16, 16);
    ASSERT_EQ(SV::RenderVRViewCPU(Equirectangular(), hostView, kBackground, context),
              FK::kResultOK);
    int backgroundPixels = 0;
    EXPECT_EQ(CountDifferences(devicetest::ReadPixels(view), hostView, format, &backgroundPixels),
              0);
}

}  // namespace
