// An OpenCL device with the context made for it, its queue, its memory
// managers and its built programs.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

#include "DK/CLHandle.h"
#include "DK/ComputeContext.h"
#include "DK/Device.h"
#include "DK/MemoryManager.h"
#include "DK/OpenCLLibrary.h"

namespace lpsys {
class OffscreenGLContext;
}

namespace DK {

struct OpenCLContextRelease {
    const OpenCLFunctions* functions = nullptr;
    void operator()(cl_context context) const { functions->ReleaseContext(context); }
};
using OpenCLContextPtr = std::unique_ptr<std::remove_pointer_t<cl_context>, OpenCLContextRelease>;

// Makes a context of the platform holding only this device; null on failure.
OpenCLContextPtr CreateOpenCLContext(const OpenCLFunctions& functions, cl_platform_id platform,
                                     cl_device_id device);

// Options every program is built with: half-float pixels are read and
// written with vload_half4 / vstore_half4_rtz, which OpenCL C has without
// cl_khr_fp16.
constexpr const char* kProgramBuildOptions = "-DDK_OPENCL_SUPPORTS_16F";

class OpenCLDevice : public Device {
public:
    // properties.isInitialized should say whether context is set. With a
    // context the device gets a queue and memory managers whose budget is
    // the device's total memory, when they are first asked for.
    OpenCLDevice(DeviceProperties properties, cl_device_id device, OpenCLContextPtr context);
    ~OpenCLDevice() override;

    void* GetContextHandle() const override { return mContext.get(); }
    cl_device_id GetDeviceID() const { return mDeviceID; }

    void* FindModule(const std::string& name) override;
    MemoryManager* GetMemoryManager() override;
    PinnedMemoryManager* GetPinnedMemoryManager() override;
    ComputeContext* GetComputeContext() override;

    // The device's offscreen OpenGL context, made on the first request of
    // either handle (so that a device that is only listed, as in the probe,
    // makes none); 0 and null when it could not be made (no X display) or
    // after ReleaseOffscreenOpenGLContext.
    unsigned long GetOffscreenOpenGLDeviceHandle() const override;
    void* GetOffscreenOpenGLContextHandle() const override;
    void ReleaseOffscreenOpenGLContext() override;

private:
    // Makes the queue and the managers on first use, so that a device that
    // is only listed starts no driver work.
    void StartCompute();

    CLHandle<cl_program> BuildProgram(const std::string& text) const;

    cl_device_id mDeviceID;
    OpenCLContextPtr mContext;
    std::unique_ptr<ComputeContext> mCompute;
    std::unique_ptr<MemoryManager> mMemory;
    std::unique_ptr<PinnedMemoryManager> mPinned;
    std::once_flag mComputeStarted;
    std::mutex mProgramsMutex;
    std::uint64_t mProgramsGeneration = 0;
    // Null entries record programs that did not build in this generation.
    std::map<std::string, CLHandle<cl_program>> mPrograms;

    // Made on first request, under the mutex; the attempt is made once.
    const lpsys::OffscreenGLContext* OffscreenContext() const;
    mutable std::mutex mOffscreenMutex;
    mutable std::unique_ptr<lpsys::OffscreenGLContext> mOffscreen;
    mutable bool mOffscreenAttempted = false;
};

}  // namespace DK
