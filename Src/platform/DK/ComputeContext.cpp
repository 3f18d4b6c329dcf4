// Implements the command queue of an OpenCL device and the stream of a
// CUDA device.
#include "DK/ComputeContext.h"

#include "DK/CudaKernelLaunch.h"
#include "DK/FrameKernels.h"

namespace DK {

namespace {

// Rounds up in integer arithmetic: with block 16, size 1920 gives 1935 / 16 = 120 and size 1921
// gives 1936 / 16 = 121. Size 0 gives 0. The block must not be 0 and the size must not be
// negative, as the cast would make it huge.
std::uint32_t BlocksFor(std::int32_t size, std::uint32_t block) {
    return (static_cast<std::uint32_t>(size) + block - 1) / block;
}

}  // namespace

// The depth is fixed at 1; block.z plays no part.
dim3 GridCovering(std::int32_t width, std::int32_t height, dim3 block) {
    return dim3{BlocksFor(width, block.x), BlocksFor(height, block.y), 1};
}

std::unique_ptr<ComputeContext> ComputeContext::Create(const OpenCLFunctions& cl,
                                                       cl_context context, cl_device_id device) {
    cl_int error = CL_SUCCESS;
    // The handle owns the queue from here on, so the early return below releases a queue that came
    // with an error.
    CLHandle<cl_command_queue> queue(cl.CreateCommandQueue(context, device, 0, &error),
                                     cl.ReleaseCommandQueue);
    if (!queue || error != CL_SUCCESS) return nullptr;
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<ComputeContext>(new ComputeContext(cl, context, std::move(queue)));
}

std::unique_ptr<ComputeContext> ComputeContext::CreateCuda(const CudaDriverTable& cuda) {
    CudaStream stream = CudaStream::Create(cuda);
    if (!stream) return nullptr;
    return std::unique_ptr<ComputeContext>(new ComputeContext(cuda, std::move(stream)));
}

// Leaves mCuda null, and that null is what marks the context as OpenCL in GetFramework and
// Synchronize.
ComputeContext::ComputeContext(const OpenCLFunctions& cl, cl_context context,
                               CLHandle<cl_command_queue> queue)
    : mCL(&cl), mContext(context), mQueue(std::move(queue)) {}

ComputeContext::ComputeContext(const CudaDriverTable& cuda, CudaStream stream)
    : mCuda(&cuda), mStream(std::move(stream)) {}

ComputeContext::~ComputeContext() {
    // The body runs before the members are destroyed, so the queue or stream still exists while
    // this waits. The status is dropped.
    Synchronize();
}

std::int32_t ComputeContext::Synchronize() {
    // Both frameworks' results are converted to the one status convention that callers see.
    if (!mCuda) return StatusFromOpenCLError(Finish());
    if (!mCuda->cuStreamSynchronize) return FK::kResultFailure;
    return StatusFromCudaResult(mCuda->cuStreamSynchronize(mStream.Get()));
}

CUresult ComputeContext::LaunchCuda2D(CUfunction function, dim3 grid, dim3 block) {
    if (!mCuda || !mCuda->cuFuncSetBlockShape || !mCuda->cuLaunchGridAsync)
        return kCudaErrorUnknown;
    // The block shape is state kept in the function, so it has to be set before the launch; if
    // that fails, nothing is launched.
    CUresult result = mCuda->cuFuncSetBlockShape(function, static_cast<int>(block.x),
                                                 static_cast<int>(block.y), 1);
    if (result == kCudaSuccess)
        result = mCuda->cuLaunchGridAsync(function, static_cast<int>(grid.x),
                                          static_cast<int>(grid.y), mStream.Get());
    return result;
}

CUresult ComputeContext::CopyCudaDeviceToHost(CUdeviceptr source, void* destination,
                                              std::size_t bytes) {
    // A successful result means only that the copy was queued: destination must stay valid until
    // Synchronize returns.
    if (!mCuda || !mCuda->cuMemcpyDtoHAsync) return kCudaErrorUnknown;
    return mCuda->cuMemcpyDtoHAsync(destination, source, bytes, mStream.Get());
}

cl_int ComputeContext::Launch2D(cl_kernel kernel, dim3 grid, dim3 block, Event* outEvent) {
    if (!mQueue) return CL_INVALID_COMMAND_QUEUE;
    const std::size_t local[2] = {block.x, block.y};
    // OpenCL counts the global size in work items where CUDA counts blocks. A grid of 120 × 68
    // blocks of 16 × 16 becomes 1920 × 1088 items, so a kernel covering 1080 rows also runs for
    // positions below the last row.
    const std::size_t global[2] = {std::size_t{grid.x} * block.x, std::size_t{grid.y} * block.y};
    cl_event event = nullptr;
    const cl_int error = mCL->EnqueueNDRangeKernel(mQueue.Get(), kernel, 2, nullptr, global, local,
                                                   0, nullptr, outEvent ? &event : nullptr);
    // Assigned on failure too, replacing whatever event the caller's object held before.
    if (outEvent) *outEvent = Event(event);
    return error;
}

cl_int ComputeContext::LaunchOver(cl_kernel kernel, std::int32_t width, std::int32_t height) {
    if (!mQueue) return CL_INVALID_COMMAND_QUEUE;
    // Rejected here because the casts below would turn a negative size into an enormous one.
    if (width <= 0 || height <= 0) return CL_INVALID_WORK_GROUP_SIZE;
    const std::size_t global[2] = {static_cast<std::size_t>(width),
                                   static_cast<std::size_t>(height)};
    // The null local size leaves the choice of work-group size to the driver.
    return mCL->EnqueueNDRangeKernel(mQueue.Get(), kernel, 2, nullptr, global, nullptr, 0, nullptr,
                                     nullptr);
}

cl_int ComputeContext::CopyBuffer(cl_mem source, cl_mem destination, std::size_t bytes,
                                  Event* outEvent) {
    if (!mQueue) return CL_INVALID_COMMAND_QUEUE;
    cl_event event = nullptr;
    // Both offsets are 0. The call returns once the copy is queued, so completion is known through
    // the event or Finish.
    const cl_int error = mCL->EnqueueCopyBuffer(mQueue.Get(), source, destination, 0, 0, bytes, 0,
                                                nullptr, outEvent ? &event : nullptr);
    if (outEvent) *outEvent = Event(event);
    return error;
}

cl_int ComputeContext::WriteBuffer(cl_mem destination, const void* bytes, std::size_t size) {
    if (!mQueue) return CL_INVALID_COMMAND_QUEUE;
    // CL_TRUE blocks until the host bytes have been read, so the caller may reuse them on return.
    return mCL->EnqueueWriteBuffer(mQueue.Get(), destination, CL_TRUE, 0, size, bytes, 0, nullptr,
                                   nullptr);
}

cl_int ComputeContext::ReadBuffer(cl_mem source, void* bytes, std::size_t size) {
    if (!mQueue) return CL_INVALID_COMMAND_QUEUE;
    // Blocking, and the queue runs in order, so the bytes include the effects of launches queued
    // earlier.
    return mCL->EnqueueReadBuffer(mQueue.Get(), source, CL_TRUE, 0, size, bytes, 0, nullptr,
                                  nullptr);
}

cl_int ComputeContext::Finish() {
    if (!mQueue) return CL_INVALID_COMMAND_QUEUE;
    return mCL->Finish(mQueue.Get());
}

}  // namespace DK
