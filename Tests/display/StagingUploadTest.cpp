// The staging upload of an OpenCL device without OpenGL sharing when the
// map of its staging buffer fails: the copy into that buffer, held back by
// the test until well after the map failed, is done before its source and
// staging buffers are handed out again, and the next upload works. The
// device is another one over this machine's OpenCL device, with its own
// queue and memory managers over loader functions whose maps can fail.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <chrono>
#include <thread>

#include <boost/make_shared.hpp>

#include "DK/ComputeContext.h"
#include "DK/FrameKernels.h"
#include "DK/MemoryManager.h"
#include "DK/OpenCLDevice.h"
#include "DK/OpenCLLibrary.h"
#include "display/DeviceFrameUpload.h"
#include "display/FramePools.h"
#include "display/PipelineResult.h"
#include "programs/FrameFamilies.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/DeviceFrames.h"
#include "support/GLTestContext.h"
#include "support/GradientPicture.h"
#include "surface/OpenGLContext.h"
#include "system/DynamicLibrary.h"

namespace {

using namespace qrvmediatypes;

constexpr int kW = 40, kH = 24;
// A staged frame's bytes: 160 bytes a row, padded to 192.
constexpr std::size_t kBufferBytes = 192 * kH;
// How long a held copy stays held after the failing map: far longer than
// the upload needs to return when it does not wait.
constexpr std::chrono::milliseconds kHoldAfterFailedMap(300);

// The loader's user-event calls, which the library itself never makes.
struct UserEventCalls {
    decltype(&clCreateUserEvent) create = nullptr;
    decltype(&clSetUserEventStatus) setStatus = nullptr;
    decltype(&clGetEventInfo) info = nullptr;
};

// Resolved once from the loader the library uses; null members when missing.
const UserEventCalls& UserEvents() {
    static const lpsys::DynamicLibrary loader("libOpenCL.so.1",
                                              lpsys::DynamicLibrary::Lifetime::kKeepLoaded);
    static const UserEventCalls calls{
        loader.Find<decltype(&clCreateUserEvent)>("clCreateUserEvent"),
        loader.Find<decltype(&clSetUserEventStatus)>("clSetUserEventStatus"),
        loader.Find<decltype(&clGetEventInfo)>("clGetEventInfo")};
    return calls;
}

// The state of the functions below, set by the test.
struct Faults {
    bool failMaps = false;
    // The next copy waits for gate; its event (retained) and its buffers.
    cl_event gate = nullptr;
    cl_event heldCopy = nullptr;
    cl_mem heldSource = nullptr;
    cl_mem heldDestination = nullptr;
    // Completes gate kHoldAfterFailedMap after a map failed.
    std::thread opener;
};
Faults gFaults;

// Hands the gate to the opener thread, which completes and releases it.
void OpenGateLater() {
    cl_event gate = gFaults.gate;
    gFaults.gate = nullptr;
    gFaults.opener = std::thread([gate] {
        std::this_thread::sleep_for(kHoldAfterFailedMap);
        UserEvents().setStatus(gate, CL_COMPLETE);
        DK::LoadOpenCL()->ReleaseEvent(gate);
    });
}

// The loader's copy; while a gate is set, the first copy asking for its
// event is made to wait for the gate and recorded.
cl_int CL_API_CALL CopyHeldBack(cl_command_queue queue, cl_mem source, cl_mem destination,
                                size_t sourceOffset, size_t destinationOffset, size_t bytes,
                                cl_uint waitCount, const cl_event* waitList, cl_event* event) {
    const DK::OpenCLFunctions& cl = *DK::LoadOpenCL();
    if (!gFaults.gate || gFaults.heldCopy || waitCount != 0 || !event)
        return cl.EnqueueCopyBuffer(queue, source, destination, sourceOffset, destinationOffset,
                                    bytes, waitCount, waitList, event);
    const cl_int error = cl.EnqueueCopyBuffer(queue, source, destination, sourceOffset,
                                              destinationOffset, bytes, 1, &gFaults.gate, event);
    if (error == CL_SUCCESS) {
        cl.RetainEvent(*event);
        gFaults.heldCopy = *event;
        gFaults.heldSource = source;
        gFaults.heldDestination = destination;
    }
    return error;
}

// The loader's map; while failMaps is set, CL_MAP_FAILURE without mapping,
// and the gate is opened kHoldAfterFailedMap later.
void* CL_API_CALL MapOrFail(cl_command_queue queue, cl_mem buffer, cl_bool blocking,
                            cl_map_flags flags, size_t offset, size_t bytes, cl_uint waitCount,
                            const cl_event* waitList, cl_event* event, cl_int* error) {
    if (!gFaults.failMaps)
        return DK::LoadOpenCL()->EnqueueMapBuffer(queue, buffer, blocking, flags, offset, bytes,
                                                  waitCount, waitList, event, error);
    if (gFaults.gate) OpenGateLater();
    if (error) *error = CL_MAP_FAILURE;
    return nullptr;
}

// The loader's functions with the copy and map above.
const DK::OpenCLFunctions& FunctionsWithFaults() {
    static const DK::OpenCLFunctions functions = [] {
        DK::OpenCLFunctions copy = *DK::LoadOpenCL();
        copy.EnqueueCopyBuffer = CopyHeldBack;
        copy.EnqueueMapBuffer = MapOrFail;
        return copy;
    }();
    return functions;
}

// Another device over real (an OpenCL device): its context and programs,
// no OpenGL sharing, and a queue and memory managers of its own over
// FunctionsWithFaults.
class StagingDevice : public DK::Device {
public:
    StagingDevice(const boost::shared_ptr<DK::Device>& real, const DK::OpenCLDevice& openCL)
        : DK::Device(WithoutSharing(real->GetProperties())),
          mReal(real),
          mCompute(DK::ComputeContext::Create(FunctionsWithFaults(), Context(*real),
                                              openCL.GetDeviceID())),
          mMemory(FunctionsWithFaults(), Context(*real), CL_MEM_READ_WRITE, GetTotalMemoryBytes()),
          mPinned(FunctionsWithFaults(), Context(*real), GetTotalMemoryBytes()) {}

    void* GetContextHandle() const override { return mReal->GetContextHandle(); }
    void* FindModule(const std::string& name) override { return mReal->FindModule(name); }
    DK::MemoryManager* GetMemoryManager() override { return &mMemory; }
    DK::PinnedMemoryManager* GetPinnedMemoryManager() override { return &mPinned; }
    DK::ComputeContext* GetComputeContext() override { return mCompute.get(); }

private:
    static DK::DeviceProperties WithoutSharing(DK::DeviceProperties properties) {
        properties.supportsOpenGLSharing = false;
        return properties;
    }
    static cl_context Context(const DK::Device& device) {
        return static_cast<cl_context>(device.GetContextHandle());
    }

    boost::shared_ptr<DK::Device> mReal;
    // Declared first: the buffers go before the queue.
    std::unique_ptr<DK::ComputeContext> mCompute;
    DK::MemoryManager mMemory;
    DK::PinnedMemoryManager mPinned;
};

class OpenCLStagingTest : public lptest::GLContextTest<LP::kCapabilityShaders> {
protected:
    void SetUp() override {
        lptest::GLContextTest<LP::kCapabilityShaders>::SetUp();
        const auto real = devicetest::OpenCLDevice();
        const auto* openCL = dynamic_cast<const DK::OpenCLDevice*>(real.get());
        if (!openCL) GTEST_SKIP() << "no OpenCL device";
        ASSERT_TRUE(UserEvents().create && UserEvents().setStatus && UserEvents().info);
        device = boost::make_shared<StagingDevice>(real, *openCL);
        ASSERT_TRUE(device->GetComputeContext());
    }
    void TearDown() override {
        if (gFaults.opener.joinable()) gFaults.opener.join();
        if (gFaults.gate) {
            UserEvents().setStatus(gFaults.gate, CL_COMPLETE);
            DK::LoadOpenCL()->ReleaseEvent(gFaults.gate);
        }
        if (gFaults.heldCopy) DK::LoadOpenCL()->ReleaseEvent(gFaults.heldCopy);
        gFaults = Faults();
        device.reset();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        lptest::GLContextTest<LP::kCapabilityShaders>::TearDown();
    }

    // Uploads frame into the context's format through a fresh pool.
    std::int32_t Upload(const ZL::InterfaceRef<FK::IVideoFrame>& frame, std::size_t& textures) {
        const auto packed = LP::TexturePool::Create();
        const LP::TextureTargets targets{
            *mContext, device, LP::SourceOf(packed), LP::SourceOf(packed), {}};
        LP::DrawState state;
        const std::int32_t result =
            LP::UploadDeviceFrameTexture(frame, state, kRenderQuality_Low, targets);
        textures = state.textures.size();
        return result;
    }

    // The command's execution status (CL_COMPLETE once done).
    static cl_int ExecutionStatus(cl_event event) {
        cl_int status = CL_QUEUED;
        EXPECT_EQ(UserEvents().info(event, CL_EVENT_COMMAND_EXECUTION_STATUS, sizeof(status),
                                    &status, nullptr),
                  CL_SUCCESS);
        return status;
    }

    boost::shared_ptr<DK::Device> device;
};

TEST_F(OpenCLStagingTest, AFailingMapGivesItsBuffersBackOnlyOnceTheCopyIntoThemIsDone) {
    const auto frame =
        DK::UploadFrameImmediate(device, lptest::GradientPicture(kPixelFormat_BGRA_4444_8u, kW, kH),
                                 kPixelFormat_GPU_BGRA_4444_32f, kRenderQuality_Low, {});
    ASSERT_TRUE(frame);
    std::size_t textures = 0;
    ASSERT_EQ(Upload(frame, textures), 0) << "the device stages with maps that work";
    ASSERT_EQ(textures, 1u);

    cl_int created = CL_SUCCESS;
    gFaults.gate =
        UserEvents().create(static_cast<cl_context>(device->GetContextHandle()), &created);
    ASSERT_EQ(created, CL_SUCCESS);
    gFaults.failMaps = true;
    EXPECT_EQ(Upload(frame, textures), LP::kPipelineFailure);
    EXPECT_EQ(textures, 0u);
    ASSERT_TRUE(gFaults.heldCopy) << "the staging copy was held back";
    ASSERT_TRUE(gFaults.opener.joinable()) << "the map failed after the copy";

    // The managers hand the copy's buffers out next.
    DK::DeviceMemoryPtr staging = device->GetPinnedMemoryManager()->Allocate(kBufferBytes);
    DK::DeviceMemoryPtr converted = device->GetMemoryManager()->Allocate(kBufferBytes);
    ASSERT_TRUE(staging && converted);
    EXPECT_EQ(staging->handle, gFaults.heldDestination);
    EXPECT_EQ(converted->handle, gFaults.heldSource);
    EXPECT_EQ(ExecutionStatus(gFaults.heldCopy), CL_COMPLETE)
        << "the buffers were handed out again while the copy into them was pending";
    staging.reset();
    converted.reset();

    gFaults.opener.join();
    ASSERT_EQ(device->GetComputeContext()->Finish(), CL_SUCCESS);
    gFaults.failMaps = false;
    EXPECT_EQ(Upload(frame, textures), 0) << "the next upload works";
    EXPECT_EQ(textures, 1u);
}

}  // namespace
