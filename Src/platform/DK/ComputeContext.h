// The queue of a device's work: an in-order OpenCL command queue, or a
// CUDA stream. Kernel arguments, 2-D launches and copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "DK/CLHandle.h"
#include "DK/CudaDriverTable.h"
#include "DK/CudaStream.h"
#include "DK/DeviceTypes.h"
#include "DK/Event.h"
#include "DK/OpenCLLibrary.h"

namespace DK {

// A 2-D size of work items or blocks.
struct dim3 {
    std::uint32_t x = 1;
    std::uint32_t y = 1;
    std::uint32_t z = 1;
};

// The blocks of a 2-D grid that cover width × height work items: ceil(width
// / block.x) × ceil(height / block.y).
dim3 GridCovering(std::int32_t width, std::int32_t height, dim3 block);

class ComputeContext {
public:
    // An in-order queue on device of context; null when it cannot be made.
    static std::unique_ptr<ComputeContext> Create(const OpenCLFunctions& cl, cl_context context,
                                                  cl_device_id device);
    // A stream of its own made through cuda, which must outlive the
    // context and is the table its CUDA launches call; null when the
    // stream cannot be made.
    static std::unique_ptr<ComputeContext> CreateCuda(const CudaDriverTable& cuda);

    // Waits for the queued work before the queue or stream goes: a process
    // may end right after, and the driver must not be left compiling or
    // running.
    ~ComputeContext();
    ComputeContext(const ComputeContext&) = delete;
    ComputeContext& operator=(const ComputeContext&) = delete;

    DeviceFramework GetFramework() const {
        return mCuda ? kDeviceFramework_CUDA : kDeviceFramework_OpenCL;
    }
    // Waits until every piece of queued work has completed: 0, or a
    // negative status (FrameKernels.h).
    std::int32_t Synchronize();

    // CUDA: the stream and the table, null on OpenCL.
    CUstream GetStreamHandle() const { return mStream.Get(); }
    const CudaDriverTable* GetCudaDriver() const { return mCuda; }
    // Launches grid blocks of block threads of function, whose parameters
    // are set, on the stream. kCudaErrorUnknown on OpenCL or when the table
    // lacks cuFuncSetBlockShape or cuLaunchGridAsync.
    CUresult LaunchCuda2D(CUfunction function, dim3 grid, dim3 block);
    // Queues a copy of bytes from source to host memory destination on the
    // stream (cuMemcpyDtoHAsync); Synchronize waits for it.
    // kCudaErrorUnknown on OpenCL or when the table lacks the entry point.
    CUresult CopyCudaDeviceToHost(CUdeviceptr source, void* destination, std::size_t bytes);

    // OpenCL: the queue and its context, null on CUDA. On a CUDA context
    // every OpenCL call below answers CL_INVALID_COMMAND_QUEUE.
    cl_command_queue GetQueueHandle() const { return mQueue.Get(); }
    cl_context GetContextHandle() const { return mContext; }

    // Sets the kernel's arguments in order from index 0; each is passed by
    // its size (pass a cl_mem for buffers). Stops at the first error.
    template <typename... Arguments>
    cl_int SetKernelArguments(cl_kernel kernel, const Arguments&... arguments) {
        if (!mCL) return CL_INVALID_COMMAND_QUEUE;
        cl_uint index = 0;
        cl_int error = CL_SUCCESS;
        ((error = error == CL_SUCCESS
                      ? mCL->SetKernelArg(kernel, index++, sizeof(Arguments), &arguments)
                      : error),
         ...);
        return error;
    }
    // grid blocks of block work items each; outEvent (may be null) gets
    // the launch's event.
    cl_int Launch2D(cl_kernel kernel, dim3 grid, dim3 block, Event* outEvent = nullptr);
    // At least width × height work items, in blocks the driver chooses.
    cl_int LaunchOver(cl_kernel kernel, std::int32_t width, std::int32_t height);
    cl_int CopyBuffer(cl_mem source, cl_mem destination, std::size_t bytes, Event* outEvent);
    // Blocking copy of host bytes into the start of destination.
    cl_int WriteBuffer(cl_mem destination, const void* bytes, std::size_t size);
    // Blocking copy of the start of source into host bytes.
    cl_int ReadBuffer(cl_mem source, void* bytes, std::size_t size);
    cl_int Finish();

private:
    ComputeContext(const OpenCLFunctions& cl, cl_context context, CLHandle<cl_command_queue> queue);
    ComputeContext(const CudaDriverTable& cuda, CudaStream stream);

    const OpenCLFunctions* mCL = nullptr;
    cl_context mContext = nullptr;
    CLHandle<cl_command_queue> mQueue;
    const CudaDriverTable* mCuda = nullptr;
    CudaStream mStream;
};

}  // namespace DK
