// Implements DK/OpenCLDevice.h.
#include "DK/OpenCLDevice.h"

#include <utility>

#include "DK/OpenCLModuleLoader.h"
#include "system/OffscreenGLContext.h"
#include "system/SignalGuard.h"

namespace DK {
namespace {

// Gives an OpenCL device its context, compute queue, memory managers, compiled programs and an
// offscreen OpenGL context, each made on first use except the OpenCL context, which is passed in.
// The three compute getters share StartCompute, which runs once, so they give null when it failed.
// FindModule compiles programs by name and caches them under its own lock. The offscreen context
// has a separate lock and, once released, is not made again.
constexpr char kOffscreenWindowClass[] = "DK::OffscreenOpenGLWindow";

}  // namespace

OpenCLContextPtr CreateOpenCLContext(const OpenCLFunctions& functions, cl_platform_id platform,
                                     cl_device_id device) {
    // The property list is pairs of name and value, ended by the 0.
    const cl_context_properties properties[] = {
        CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(platform), 0};
    cl_int status = CL_SUCCESS;
    cl_context context = functions.CreateContext(properties, 1, &device, nullptr, nullptr, &status);
    // A failed creation gives an empty pointer, which StartCompute and FindModule check before
    // using the context.
    if (status != CL_SUCCESS) context = nullptr;
    return OpenCLContextPtr(context, OpenCLContextRelease{&functions});
}

OpenCLDevice::OpenCLDevice(DeviceProperties properties, cl_device_id device,
                           OpenCLContextPtr context)
    : Device(std::move(properties)), mDeviceID(device), mContext(std::move(context)) {}

void OpenCLDevice::StartCompute() {
    // An early return still counts as the one run, so a failed start is not tried again and the
    // getters keep answering null.
    std::call_once(mComputeStarted, [this] {
        const OpenCLFunctions* cl = LoadOpenCL();
        if (!cl || !mContext) return;
        mCompute = ComputeContext::Create(*cl, mContext.get(), mDeviceID);
        if (!mCompute) return;
        // Each manager gets the device's whole memory size as its own budget; the two do not share
        // a count.
        const std::uint64_t budget = GetTotalMemoryBytes();
        mMemory = std::make_unique<MemoryManager>(*cl, mContext.get(), CL_MEM_READ_WRITE, budget);
        mPinned = std::make_unique<PinnedMemoryManager>(*cl, mContext.get(), budget);
    });
}

MemoryManager* OpenCLDevice::GetMemoryManager() {
    StartCompute();
    return mMemory.get();
}

PinnedMemoryManager* OpenCLDevice::GetPinnedMemoryManager() {
    StartCompute();
    return mPinned.get();
}

ComputeContext* OpenCLDevice::GetComputeContext() {
    StartCompute();
    return mCompute.get();
}

// Programs and memory go before the queue and the context they belong to.
OpenCLDevice::~OpenCLDevice() {
    ReleaseOffscreenOpenGLContext();
    mPrograms.clear();
    mPinned.reset();
    mMemory.reset();
    mCompute.reset();
}

void* OpenCLDevice::FindModule(const std::string& name) {
    if (!LoadOpenCL() || !mContext) return nullptr;
    // The driver compiles under the lock (the probe report does so under a
    // fault guard).
    const lpsys::FaultSafeLock<std::mutex> lock(mProgramsMutex);
    const std::uint64_t generation = GetModuleGeneration();
    // A new generation drops every cached program, so a pointer from an earlier call should not be
    // kept across it.
    if (generation != mProgramsGeneration) {
        mPrograms.clear();
        mProgramsGeneration = generation;
    }
    auto found = mPrograms.find(name);
    if (found == mPrograms.end()) {
        std::string text;
        std::uint64_t sourceGeneration = 0;
        CLHandle<cl_program> program;
        if (FindModuleSource(name, text, sourceGeneration)) program = BuildProgram(text);
        // A missing source or failed build is cached as a null program, so it is not tried again
        // until the generation changes.
        found = mPrograms.emplace(name, std::move(program)).first;
    }
    return found->second.Get();
}

CLHandle<cl_program> OpenCLDevice::BuildProgram(const std::string& text) const {
    const OpenCLFunctions& cl = *LoadOpenCL();
    const char* source = text.c_str();
    cl_int error = CL_SUCCESS;
    // The handle owns the program from here on, so the early returns release it. The null lengths
    // argument means that the source ends at its terminating zero.
    CLHandle<cl_program> program(
        cl.CreateProgramWithSource(mContext.get(), 1, &source, nullptr, &error), cl.ReleaseProgram);
    if (!program || error != CL_SUCCESS) return {};
    if (cl.BuildProgram(program.Get(), 1, &mDeviceID, kProgramBuildOptions, nullptr, nullptr) !=
        CL_SUCCESS)
        return {};
    return program;
}

// The caller must hold mOffscreenMutex. The flag is set before the attempt, so creation is tried
// only once.
const lpsys::OffscreenGLContext* OpenCLDevice::OffscreenContext() const {
    if (!mOffscreenAttempted) {
        mOffscreenAttempted = true;
        mOffscreen = std::make_unique<lpsys::OffscreenGLContext>(kOffscreenWindowClass);
    }
    return mOffscreen.get();
}

unsigned long OpenCLDevice::GetOffscreenOpenGLDeviceHandle() const {
    std::lock_guard<std::mutex> lock(mOffscreenMutex);
    const lpsys::OffscreenGLContext* offscreen = OffscreenContext();
    return offscreen ? offscreen->Drawable() : 0;
}

void* OpenCLDevice::GetOffscreenOpenGLContextHandle() const {
    std::lock_guard<std::mutex> lock(mOffscreenMutex);
    const lpsys::OffscreenGLContext* offscreen = OffscreenContext();
    return offscreen ? offscreen->Handle() : nullptr;
}

void OpenCLDevice::ReleaseOffscreenOpenGLContext() {
    std::lock_guard<std::mutex> lock(mOffscreenMutex);
    // Marking the attempt as made stops the getters from creating a context after the release;
    // they answer 0 and null from then on.
    mOffscreenAttempted = true;
    mOffscreen.reset();
}

}  // namespace DK
