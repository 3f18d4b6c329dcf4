// Implements probe/ProbeOpenCLFrame.h.
#include "probe/ProbeOpenCLFrame.h"

#include <type_traits>

#include "DK/OpenCL.h"
#include "DK/OpenCLLibrary.h"
#include "qrvmediatypes/PixelFormats.h"

namespace LP {
namespace {

// Tests that an OpenCL context can run kernels by writing a known 16 x 16 pattern into a buffer
// and counting, on the device, the pixels that differ from it. CreateOpenCLProbeFrame makes the
// queue, both buffers, the program and the kernel pair for the format, then moves them into an
// OpenCLProbeFrame, which owns them from then on. RunKernelA must run before RunKernelB, since the
// pixel buffer starts without defined contents. OpenCL's own error codes pass through from the
// runs; a wrong pattern or a failed creation gives kGeneralFailure, which is negative as a signed
// 32-bit value.
constexpr std::int32_t kGeneralFailure = static_cast<std::int32_t>(0xA00F0001u);
// The kernels' divisors 16 and 32 depend on this edge. With x and y at most 15, the channels are
// multiples of 1/32 no larger than 1, which a half stores without rounding, so the checks can
// compare with != instead of a tolerance.
constexpr size_t kFrameEdge = 16;

// Kernel A writes a pattern that half floats hold exactly; kernel B counts
// the pixels that do not read back as that pattern.
constexpr const char* kProbeKernels = R"CL(
float4 ProbeValue(int x, int y) {
    return (float4)(x / 16.0f, y / 16.0f, (x + y) / 32.0f, 1.0f);
}
__kernel void FillProbeFrame32f(__global float4* outPixels) {
    int x = get_global_id(0), y = get_global_id(1);
    outPixels[y * get_global_size(0) + x] = ProbeValue(x, y);
}
__kernel void FillProbeFrame16f(__global half* outPixels) {
    int x = get_global_id(0), y = get_global_id(1);
    vstore_half4_rtz(ProbeValue(x, y), y * get_global_size(0) + x, outPixels);
}
__kernel void CheckProbeFrame32f(__global const float4* inPixels, __global int* outMismatches) {
    int x = get_global_id(0), y = get_global_id(1);
    if (any(inPixels[y * get_global_size(0) + x] != ProbeValue(x, y))) atomic_inc(outMismatches);
}
__kernel void CheckProbeFrame16f(__global const half* inPixels, __global int* outMismatches) {
    int x = get_global_id(0), y = get_global_id(1);
    if (any(vload_half4(y * get_global_size(0) + x, inPixels) != ProbeValue(x, y))) atomic_inc(outMismatches);
}
)CL";

// Owns one OpenCL object and releases it with the matching entry point.
template <typename Handle>
class CLObject {
public:
    using Release = cl_int (*)(Handle);
    CLObject() = default;
    CLObject(Handle handle, Release release) : mHandle(handle), mRelease(release) {}
    ~CLObject() {
        if (mHandle) mRelease(mHandle);
    }
    // Emptying other leaves one owner, so the handle is released once; the moved-from object's
    // destructor finds null and does nothing.
    CLObject(CLObject&& other) noexcept : mHandle(other.mHandle), mRelease(other.mRelease) {
        other.mHandle = nullptr;
    }
    CLObject& operator=(CLObject&&) = delete;
    CLObject(const CLObject&) = delete;
    CLObject& operator=(const CLObject&) = delete;

    Handle Get() const { return mHandle; }
    explicit operator bool() const { return mHandle != nullptr; }

private:
    Handle mHandle = nullptr;
    Release mRelease = nullptr;
};

std::int32_t Status(cl_int error) {
    return error == CL_SUCCESS ? 0 : error;
}

class OpenCLProbeFrame : public IProbeFrame {
public:
    OpenCLProbeFrame(const DK::OpenCLFunctions& cl, CLObject<cl_command_queue> queue,
                     CLObject<cl_program> program, CLObject<cl_kernel> fill,
                     CLObject<cl_kernel> check, CLObject<cl_mem> pixels,
                     CLObject<cl_mem> mismatches)
        : mCL(cl),
          mQueue(std::move(queue)),
          mProgram(std::move(program)),
          mFill(std::move(fill)),
          mCheck(std::move(check)),
          mPixels(std::move(pixels)),
          mMismatches(std::move(mismatches)) {}

    std::int32_t RunKernelA() override {
        cl_mem pixels = mPixels.Get();
        cl_int error = mCL.SetKernelArg(mFill.Get(), 0, sizeof pixels, &pixels);
        if (error == CL_SUCCESS) error = Launch(mFill.Get());
        return Status(error);
    }

    std::int32_t RunKernelB() override {
        cl_mem pixels = mPixels.Get();
        cl_mem mismatches = mMismatches.Get();
        cl_int error = mCL.SetKernelArg(mCheck.Get(), 0, sizeof pixels, &pixels);
        if (error == CL_SUCCESS)
            error = mCL.SetKernelArg(mCheck.Get(), 1, sizeof mismatches, &mismatches);
        if (error == CL_SUCCESS) error = Launch(mCheck.Get());
        cl_int count = -1;
        if (error == CL_SUCCESS) {
            // The blocking read (CL_TRUE) fills count before the call returns; otherwise the local
            // could be tested, or go out of scope, too early.
            error = mCL.EnqueueReadBuffer(mQueue.Get(), mismatches, CL_TRUE, 0, sizeof count,
                                          &count, 0, nullptr, nullptr);
        }
        if (error != CL_SUCCESS) return Status(error);
        // Three differing pixels, for instance, leave count at 3 and give kGeneralFailure although
        // the OpenCL calls succeeded.
        return count == 0 ? 0 : kGeneralFailure;
    }

private:
    cl_int Launch(cl_kernel kernel) {
        const size_t size[2] = {kFrameEdge, kFrameEdge};
        cl_int error = mCL.EnqueueNDRangeKernel(mQueue.Get(), kernel, 2, nullptr, size, nullptr, 0,
                                                nullptr, nullptr);
        // Waiting here means the pixels are written by the time RunKernelA returns, and the count
        // is final before RunKernelB reads it.
        return error == CL_SUCCESS ? mCL.Finish(mQueue.Get()) : error;
    }

    // Held by reference, so the function table must outlive the frame.
    const DK::OpenCLFunctions& mCL;
    CLObject<cl_command_queue> mQueue;
    CLObject<cl_program> mProgram;
    CLObject<cl_kernel> mFill;
    CLObject<cl_kernel> mCheck;
    CLObject<cl_mem> mPixels;
    CLObject<cl_mem> mMismatches;
};

}  // namespace

std::unique_ptr<IProbeFrame> CreateOpenCLProbeFrame(const boost::shared_ptr<DK::Device>& device,
                                                    qrvmediatypes::PixelFormat format,
                                                    std::int32_t& status) {
    // Set first so that each early return below reports failure; only the last step clears it.
    status = kGeneralFailure;
    const DK::OpenCLFunctions* cl = DK::LoadOpenCL();
    auto context = static_cast<cl_context>(device ? device->GetContextHandle() : nullptr);
    if (!cl || !context) return nullptr;

    // There is room for one device ID. OpenCL answers CL_INVALID_VALUE when the list does not fit,
    // so a context with several devices ends here with a null frame.
    cl_device_id deviceID = nullptr;
    cl_int error =
        cl->GetContextInfo(context, CL_CONTEXT_DEVICES, sizeof deviceID, &deviceID, nullptr);
    if (error != CL_SUCCESS) return nullptr;
    CLObject<cl_command_queue> queue(cl->CreateCommandQueue(context, deviceID, 0, &error),
                                     cl->ReleaseCommandQueue);
    if (!queue) return nullptr;

    // This choice sets both the buffer size and the kernel names, which must agree. Half float
    // takes 4 * 2 = 8 bytes a pixel, 2048 in total; any other format is handled as 32-bit float
    // with 16 bytes a pixel, 4096 in total.
    const bool halfFloat = format == qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f;
    const size_t pixelBytes = halfFloat ? 4 * sizeof(cl_half) : 4 * sizeof(cl_float);
    CLObject<cl_mem> pixels(cl->CreateBuffer(context, CL_MEM_READ_WRITE,
                                             kFrameEdge * kFrameEdge * pixelBytes, nullptr, &error),
                            cl->ReleaseMemObject);
    // CL_MEM_COPY_HOST_PTR copies the zero during creation, so the local need not outlive this
    // function. RunKernelB does not reset the counter, so counts add up over repeated runs.
    cl_int zero = 0;
    CLObject<cl_mem> mismatches(cl->CreateBuffer(context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR,
                                                 sizeof zero, &zero, &error),
                                cl->ReleaseMemObject);
    if (!pixels || !mismatches) return nullptr;

    const char* source = kProbeKernels;
    CLObject<cl_program> program(cl->CreateProgramWithSource(context, 1, &source, nullptr, &error),
                                 cl->ReleaseProgram);
    if (!program ||
        cl->BuildProgram(program.Get(), 1, &deviceID, "", nullptr, nullptr) != CL_SUCCESS) {
        return nullptr;
    }
    CLObject<cl_kernel> fill(
        cl->CreateKernel(program.Get(), halfFloat ? "FillProbeFrame16f" : "FillProbeFrame32f",
                         &error),
        cl->ReleaseKernel);
    CLObject<cl_kernel> check(
        cl->CreateKernel(program.Get(), halfFloat ? "CheckProbeFrame16f" : "CheckProbeFrame32f",
                         &error),
        cl->ReleaseKernel);
    if (!fill || !check) return nullptr;

    status = 0;
    return std::make_unique<OpenCLProbeFrame>(*cl, std::move(queue), std::move(program),
                                              std::move(fill), std::move(check), std::move(pixels),
                                              std::move(mismatches));
}

}  // namespace LP
