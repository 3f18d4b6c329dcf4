// The command queue of an OpenCL device: kernel arguments, 2-D launches
// and copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "DK/CLHandle.h"
#include "DK/Event.h"
#include "DK/OpenCLLibrary.h"

namespace DK {

// A 2-D size of work items or blocks.
struct dim3 {
    std::uint32_t x = 1;
    std::uint32_t y = 1;
    std::uint32_t z = 1;
};

class ComputeContext {
public:
    // An in-order queue on device of context; null when it cannot be made.
    static std::unique_ptr<ComputeContext> Create(const OpenCLFunctions& cl, cl_context context,
                                                  cl_device_id device);

    // Waits for the queued work before the queue goes: a process may end
    // right after, and the driver must not be left compiling or running.
    ~ComputeContext();
    ComputeContext(const ComputeContext&) = delete;
    ComputeContext& operator=(const ComputeContext&) = delete;

    cl_command_queue GetQueueHandle() const { return mQueue.Get(); }
    cl_context GetContextHandle() const { return mContext; }
    const OpenCLFunctions& GetFunctions() const { return mCL; }

    // Sets the kernel's arguments in order from index 0; each is passed by
    // its size (pass a cl_mem for buffers). Stops at the first error.
    template <typename... Arguments>
    cl_int SetKernelArguments(cl_kernel kernel, const Arguments&... arguments) {
        cl_uint index = 0;
        cl_int error = CL_SUCCESS;
        ((error = error == CL_SUCCESS
                      ? mCL.SetKernelArg(kernel, index++, sizeof(Arguments), &arguments)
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

    const OpenCLFunctions& mCL;
    cl_context mContext;
    CLHandle<cl_command_queue> mQueue;
};

}  // namespace DK
