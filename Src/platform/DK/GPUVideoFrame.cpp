// Implements device-memory video frames and their two test kernels.
#include "DK/GPUVideoFrame.h"

#include "DK/DeviceFrameAccess.h"
#include "DK/DevicePixelFormats.h"
#include "DK/FrameKernels.h"
#include "DK/MemoryManager.h"
#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "ZL/Allocator.h"

namespace DK {

namespace {

// Keeps the pixels of a video frame in a buffer of a compute device and answers the frame
// interfaces from it. CreateGPUVideoFrame checks the request, takes the buffer from the device's
// MemoryManager and builds the frame; CreateSimilarFrame goes back through it. RunKernelA writes a
// test pattern and RunKernelB, meant to run after it, counts the pixels that differ; both go
// through RunTestKernel, which waits for the device. After construction only the field type and
// the two carried attributes change, and no lock guards them.
class GPUVideoFrame final
    : public ZL::CountedObject<FK::IVideoFrame, FK::IGPUVideoFrame, FK::IGPUPixelBuffer,
                               FK::IPixelBufferLayout, FK::IGPUFrameKernels>,
      public ZL::Allocated<GPUVideoFrame> {
public:
    // Checks nothing itself: CreateGPUVideoFrame has already validated the format and size, and
    // memory must hold rowBytes times the height of bounds.
    GPUVideoFrame(boost::shared_ptr<Device> device, DeviceMemoryPtr memory,
                  qrvmediatypes::PixelFormat format, ZL::ParamRect<CRect> bounds,
                  qrvmediatypes::PixelAspectRatio aspect, std::int32_t rowBytes)
        : mDevice(std::move(device)),
          mMemory(std::move(memory)),
          mFormat(format),
          mBounds(bounds),
          mAspect(aspect),
          mRowBytes(rowBytes) {}

    ZL::ParamRect<CRect> GetBounds() const override { return mBounds; }
    qrvmediatypes::PixelAspectRatio GetPixelAspectRatio() const override { return mAspect; }
    qrvmediatypes::PixelFormat GetPixelFormat() const override { return mFormat; }
    qrvmediatypes::FieldType GetFieldType() const override { return mFieldType; }
    void SetFieldType(qrvmediatypes::FieldType fieldType) override { mFieldType = fieldType; }
    FK::CarriedAttribute GetCarriedAttributeA() const override { return mAttributeA; }
    void SetCarriedAttributeA(FK::CarriedAttribute value) override { mAttributeA = value; }
    FK::CarriedAttribute GetCarriedAttributeB() const override { return mAttributeB; }
    void SetCarriedAttributeB(FK::CarriedAttribute value) override { mAttributeB = value; }

    std::int32_t CreateSimilarFrame(ZL::InterfaceRef<FK::IVideoFrame>& outFrame) override {
        // Passing this as attributesFrom carries both attributes over; the pixels are not copied,
        // so the new frame's contents are undefined.
        const std::int32_t status = CreateGPUVideoFrame(
            outFrame, mDevice, mFormat, mBounds.Width(), mBounds.Height(), mAspect, mFieldType,
            ZL::ParamPoint<CPoint>(mBounds.left, mBounds.top), 0, 0, nullptr, this);
        return status;
    }

    boost::shared_ptr<Device> GetDevice() const override { return mDevice; }
    // The handle is borrowed: the frame keeps ownership, and its buffer may be reused for
    // something else once the frame is gone.
    void* GetDevicePointer() const override { return mMemory->handle; }
    std::int32_t GetRowBytes() const override { return mRowBytes; }

    std::int32_t RunKernelA() override { return RunTestKernel("DKWriteTestPattern", nullptr); }

    std::int32_t RunKernelB() override {
        MemoryManager* memory = mDevice->GetMemoryManager();
        DeviceMemoryPtr counter = memory ? memory->Allocate(sizeof(cl_int)) : nullptr;
        if (!counter) return kResultOutOfMemory;
        // The counter may be a recycled buffer that still holds old bytes, so it is zeroed before
        // the kernel adds to it.
        const cl_int zero = 0;
        ComputeContext& compute = *mDevice->GetComputeContext();
        if (compute.WriteBuffer(counter->handle, &zero, sizeof zero) != CL_SUCCESS)
            return FK::kResultFailure;
        // RunTestKernel returns after the queue has finished, so the count is complete when it is
        // read below.
        const std::int32_t status = RunTestKernel("DKCountTestPatternMismatches", counter->handle);
        if (status < 0) return status;
        // Starting at -1 means that only a zero read from the device can pass as no mismatches.
        cl_int mismatches = -1;
        const cl_int error = compute.ReadBuffer(counter->handle, &mismatches, sizeof mismatches);
        if (error != CL_SUCCESS) return StatusFromOpenCLError(error);
        return mismatches == 0 ? FK::kResultOK : FK::kResultFailure;
    }

private:
    // Runs the kernel over the frame; counter (may be null) is its last
    // argument.
    std::int32_t RunTestKernel(const char* name, cl_mem counter) {
        // The kernel is new for this call and the handle releases it on every return path.
        CLHandle<cl_kernel> kernel = CreateFrameKernel(*mDevice, name);
        if (!kernel) return FK::kResultFailure;
        ComputeContext& compute = *mDevice->GetComputeContext();
        const cl_mem pixels = mMemory->handle;
        // The kernels take the pitch in pixels, not bytes: a row of 256 bytes at 16 bytes per
        // pixel gives 64.
        const cl_int pitch = mRowBytes / GetDevicePixelBytes(mFormat);
        const cl_int layout = GetDevicePixelLayout(mFormat);
        const cl_int width = mBounds.Width(), height = mBounds.Height();
        // The counter is a sixth argument that only the counting kernel takes, so the argument
        // list is chosen by whether one was given.
        cl_int error = counter ? compute.SetKernelArguments(kernel.Get(), pixels, pitch, layout,
                                                            width, height, counter)
                               : compute.SetKernelArguments(kernel.Get(), pixels, pitch, layout,
                                                            width, height);
        // The first error skips the remaining steps and is the one returned. Finish makes the call
        // synchronous, so the caller may read results or drop buffers at once.
        if (error == CL_SUCCESS) error = compute.LaunchOver(kernel.Get(), width, height);
        if (error == CL_SUCCESS) error = compute.Finish();
        return StatusFromOpenCLError(error);
    }

    // Declared before mMemory so that it is destroyed after it: the buffer goes back while the
    // device is still held.
    const boost::shared_ptr<Device> mDevice;
    const DeviceMemoryPtr mMemory;
    const qrvmediatypes::PixelFormat mFormat;
    const ZL::ParamRect<CRect> mBounds;
    const qrvmediatypes::PixelAspectRatio mAspect;
    const std::int32_t mRowBytes;
    qrvmediatypes::FieldType mFieldType = qrvmediatypes::kFieldType_Progressive;
    FK::CarriedAttribute mAttributeA = 0;
    FK::CarriedAttribute mAttributeB = 0;
};

// Both limits are inclusive, and zero or negative sizes fail here before any byte count is
// computed from them.
bool IsValidFrameSize(std::int32_t width, std::int32_t height) {
    return width >= 1 && height >= 1 && width <= FK::kMaxFrameDimension &&
           height <= FK::kMaxFrameDimension;
}

}  // namespace

std::int32_t CreateGPUVideoFrame(ZL::InterfaceRef<FK::IVideoFrame>& outFrame,
                                 const boost::shared_ptr<Device>& device,
                                 qrvmediatypes::PixelFormat format, std::int32_t width,
                                 std::int32_t height, qrvmediatypes::PixelAspectRatio aspect,
                                 qrvmediatypes::FieldType fieldType, ZL::ParamPoint<CPoint> origin,
                                 std::int32_t, std::int32_t,
                                 const qrvcore::utility::RecycledMemoryPtr&,
                                 const FK::IVideoFrame* attributesFrom) {
    // Cleared before the checks, so every failure return leaves the caller with a null frame.
    outFrame.reset();
    if (!device || !device->IsInitialized() || !device->GetComputeContext() ||
        !device->GetMemoryManager() || !IsDevicePixelFormat(format) ||
        !IsValidFrameSize(width, height))
        return FK::kResultFailure;
    const std::int32_t rowBytes = GetDeviceRowBytes(format, width);
    // The cast widens the product before it is formed: 262144 bytes times 8192 rows is 2147483648,
    // one more than a 32-bit signed integer holds.
    DeviceMemoryPtr memory =
        device->GetMemoryManager()->Allocate(static_cast<std::size_t>(rowBytes) * height);
    if (!memory) return kResultOutOfMemory;
    // Right and bottom are exclusive: origin (10, 20) with size 100 × 50 gives (10, 20, 110, 70),
    // whose Width and Height return the size again.
    const ZL::ParamRect<CRect> bounds(origin.x, origin.y, origin.x + width, origin.y + height);
    outFrame = ZL::InterfaceRef<FK::IVideoFrame>(
        new GPUVideoFrame(device, std::move(memory), format, bounds, aspect, rowBytes));
    outFrame->SetFieldType(fieldType);
    if (attributesFrom) {
        outFrame->SetCarriedAttributeA(attributesFrom->GetCarriedAttributeA());
        outFrame->SetCarriedAttributeB(attributesFrom->GetCarriedAttributeB());
    }
    return FK::kResultOK;
}

}  // namespace DK
