// Implements the transfer of device frames into textures.
#include "display/DeviceFrameUpload.h"

#include <GL/glew.h>

#include "DK/ComputeContext.h"
#include "DK/FrameKernels.h"
#include "DK/MemoryManager.h"
#include "DK/OpenCLLibrary.h"
#include "FK/FrameInterfaces.h"
#include "ZL/Exception.h"
#include "display/CudaDisplayDriver.h"
#include "display/DeviceConversion.h"
#include "display/OffscreenContext.h"
#include "display/PipelineResult.h"
#include "display/TextureFormats.h"
#include "display/TextureUpload.h"
#include "surface/OpenGLContext.h"
#include "system/GLX.h"

namespace LP {

namespace {

// Moves a device frame into a texture by one of three paths. A device without OpenGL sharing
// converts into device memory and goes through a pinned staging buffer; a sharing OpenCL device
// copies straight into the texture's image; a sharing CUDA device converts into a mapped OpenGL
// buffer that then feeds the texture. The OpenCL image path may leave an event in the draw state
// instead of blocking, and WaitForDeviceConversions must then run before the texture is drawn. Its
// GL and CL calls go through a replaceable set.
constexpr char16_t kGLEventExtension[] = u"cl_khr_gl_event";

SharedUploadCalls RealSharedUploadCalls() {
    SharedUploadCalls calls;
    calls.glFinish = [] {
        glFinish();
    };
    calls.acquire = [](cl_command_queue queue, cl_mem image) {
        return DK::LoadOpenCL()->EnqueueAcquireGLObjects(queue, 1, &image, 0, nullptr, nullptr);
    };
    calls.release = [](cl_command_queue queue, cl_mem image, cl_event* event) {
        return DK::LoadOpenCL()->EnqueueReleaseGLObjects(queue, 1, &image, 0, nullptr, event);
    };
    calls.finish = [](cl_command_queue queue) {
        return DK::LoadOpenCL()->Finish(queue);
    };
    calls.copyToImage = [](const boost::shared_ptr<DK::Device>& device, void* source,
                           std::int32_t rowBytes, qrvmediatypes::PixelFormat format, cl_mem image,
                           std::int32_t width, std::int32_t height) {
        return DK::CopyBufferToImage(device, source, 0, rowBytes, format, image, width, height,
                                     true, true);
    };
    calls.waitForEvent = [](cl_context context, cl_event event) {
        GLsync sync = glCreateSyncFromCLeventARB(context, event, 0);
        // No sync object could be made from the event. The GL error is read to clear it, so that a
        // later check does not report it, and false tells the caller to wait another way.
        if (!sync) {
            glGetError();
            return false;
        }
        // Makes the GL server wait, not this thread. Deleting the sync right after is allowed: GL
        // keeps it until the pending wait is over.
        glWaitSync(sync, 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(sync);
        return true;
    };
    return calls;
}

// Returned by reference so that SetSharedUploadCalls can overwrite the set in place. It is shared
// by the whole process and has no lock.
SharedUploadCalls& CurrentSharedUploadCalls() {
    static SharedUploadCalls calls = RealSharedUploadCalls();
    return calls;
}

// The layout that conversion, staging copy and texture upload must agree on. rowBytes includes the
// row padding.
struct UploadGeometry {
    GLenum format;
    GLenum type;
    std::int32_t width;
    std::int32_t height;
    std::int32_t rowBytes;

    // Widened before multiplying: 16384 rows of 131072 bytes are 2147483648, one more than a
    // 32-bit signed integer holds.
    std::size_t Bytes() const { return static_cast<std::size_t>(rowBytes) * height; }
    ZL::ParamRect<CRect> Rect() const { return ZL::ParamRect<CRect>(0, 0, width, height); }
};

// Only the size of the frame's bounds is used; its origin is dropped, since the texture's
// rectangle starts at (0, 0).
UploadGeometry GeometryOf(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                          const OpenGLContext& context) {
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    UploadGeometry g{context.GetUploadFormat(), context.GetUploadType(), bounds.Width(),
                     bounds.Height(), 0};
    g.rowBytes =
        static_cast<std::int32_t>(PaddedRowBytes(g.width, BytesPerPixel(g.format, g.type)));
    return g;
}

std::int32_t UploadStaged(DrawState& state, const TextureTargets& targets, const UploadGeometry& g,
                          const void* pixels) {
    return UploadTexture(state, targets.device, targets.context, targets.packed,
                         UploadSource{nullptr, pixels, g.rowBytes}, g.Rect(), g.format, g.type);
}

// OpenCL: a copy into the staging buffer, mapped for the host once the copy
// is done; unmapped after the upload, the buffer freed after the unmap.
std::int32_t UploadThroughOpenCLStaging(DK::ComputeContext& compute,
                                        DK::PinnedMemoryManager& pinned,
                                        const DK::DeviceMemory& converted,
                                        DK::DeviceMemoryPtr& staging, DrawState& state,
                                        const TextureTargets& targets, const UploadGeometry& g) {
    DK::Event copied;
    // The event marks the end of the copy, which may still be running when the call returns.
    if (compute.CopyBuffer(converted.handle, staging->handle, g.Bytes(), &copied) != CL_SUCCESS)
        return kPipelineFailure;
    void* mapped = pinned.Map(compute.GetQueueHandle(), *staging);
    // The buffers are freed on return: not while the copy still runs.
    if (!mapped) {
        copied.Wait();
        return kPipelineFailure;
    }
    // The mapped pixels are complete only after this wait, so the upload must not move above it.
    copied.Wait();
    // The result is kept rather than returned at once, so that a failed upload still unmaps and
    // frees the buffer.
    const std::int32_t upload = UploadStaged(state, targets, g, mapped);
    DK::Event unmapped;
    pinned.Unmap(compute.GetQueueHandle(), *staging, mapped, &unmapped);
    // The unmap may still be queued at this point, so the buffer's release is tied to its event
    // and not to the end of this function.
    pinned.FreeAfterEvent(staging, unmapped);
    return upload;
}

// CUDA: the staging buffer is host memory; a copy into it on the stream,
// waited for, then the upload.
std::int32_t UploadThroughCudaStaging(DK::ComputeContext& compute,
                                      const DK::DeviceMemory& converted,
                                      const DK::DeviceMemory& staging, DrawState& state,
                                      const TextureTargets& targets, const UploadGeometry& g) {
    if (!staging.host) return kPipelineFailure;
    const DK::CUresult copied = compute.CopyCudaDeviceToHost(
        DK::CudaDevicePointer(converted.handle), staging.host, g.Bytes());
    if (copied != DK::kCudaSuccess) return PipelineResultFromCuda(copied);
    // The copy is queued on the stream, behind the conversion kernel launched there. Without this
    // wait the upload could read rows not yet written.
    const std::int32_t waited = compute.Synchronize();
    if (waited < 0) return PipelineResultFromDevice(waited);
    return UploadStaged(state, targets, g, staging.host);
}

// Two buffers of equal size are used: the kernel writes the device one, and the pinned one carries
// the pixels to the host. Having no memory managers or compute context is a plain failure, while a
// refused allocation is reported as out of memory.
std::int32_t UploadThroughHostMemory(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                     DrawState& state, qrvmediatypes::RenderQuality quality,
                                     const TextureTargets& targets, const UploadGeometry& g) {
    DK::Device& device = *targets.device;
    DK::MemoryManager* memory = device.GetMemoryManager();
    DK::PinnedMemoryManager* pinned = device.GetPinnedMemoryManager();
    DK::ComputeContext* compute = device.GetComputeContext();
    if (!memory || !pinned || !compute) return kPipelineFailure;
    DK::DeviceMemoryPtr converted = memory->Allocate(g.Bytes());
    if (!converted) return kPipelineDeviceOutOfMemory;
    const std::int32_t status =
        ConvertDeviceFrame(frame, converted->handle, g.rowBytes, g.format, g.type, quality);
    // Returns before the staging buffer is allocated, as there is nothing to copy.
    if (status < 0) return status;
    DK::DeviceMemoryPtr staging = pinned->Allocate(g.Bytes());
    if (!staging) return kPipelineDeviceOutOfMemory;
    if (compute->GetFramework() == DK::kDeviceFramework_CUDA)
        return UploadThroughCudaStaging(*compute, *converted, *staging, state, targets, g);
    return UploadThroughOpenCLStaging(*compute, *pinned, *converted, staging, state, targets, g);
}

// No display kernel or render quality is involved: the frame's own pixel format is handed to the
// copy, which writes the texture's image directly.
std::int32_t UploadThroughSharedImage(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                      DrawState& state, const TextureTargets& targets,
                                      const UploadGeometry& g) {
    const ZL::InterfaceRef<FK::IGPUPixelBuffer> buffer(frame);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(frame);
    if (!buffer || !layout) throw ZL::NullInterfaceException();
    // With an empty source this only obtains the texture, without pixels. The next lines take it
    // from the end of state.textures, so nothing may be appended in between.
    const std::int32_t taken = UploadTexture(state, targets.device, targets.context, targets.packed,
                                             UploadSource{}, g.Rect(), g.format, g.type);
    if (taken < 0) return taken;
    const boost::shared_ptr<Texture>& texture = state.textures.back();
    DK::Device& device = *targets.device;
    DK::ComputeContext* compute = device.GetComputeContext();
    if (!texture->image || !compute) return kPipelineFailure;
    const SharedUploadCalls& calls = CurrentSharedUploadCalls();
    const cl_command_queue queue = compute->GetQueueHandle();

    // Makes a GL context current for the GL calls and the acquire below.
    ScopedOffscreenContext offscreen(device);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    const bool hasGLEvent =
        device.GetOpenCLExtensions().count(
            qrvcore::utility::ImmutableString::CreateStatic(kGLEventExtension)) != 0;
    // With the extension, acquiring synchronises with the GL commands of the context current on
    // this thread. Without it they must be finished first, or CL could touch the image while GL
    // still uses it.
    if (!hasGLEvent) calls.glFinish();
    std::int32_t status = DK::StatusFromOpenCLError(calls.acquire(queue, texture->image));
    if (status >= 0)
        status =
            calls.copyToImage(targets.device, buffer->GetDevicePointer(), layout->GetRowBytes(),
                              frame->GetPixelFormat(), texture->image, g.width, g.height);
    // Writes into the last entry of state.events, so the list must already have one when event
    // sync is on.
    cl_event* event = state.useCLEventSync ? &state.events.back() : nullptr;
    // Called after a failed copy too, so that the image goes back to GL. An earlier failure takes
    // precedence over the release's own result.
    const cl_int released = calls.release(queue, texture->image, event);
    // With no event for GL to wait on, the queue is drained here, so the texture is complete on
    // return.
    if (!state.useCLEventSync) calls.finish(queue);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (status >= 0) status = DK::StatusFromOpenCLError(released);
    return PipelineResultFromDevice(status);
}

// A CUDA graphics resource mapped on a stream for the life of the scope.
class MappedCudaResource {
public:
    MappedCudaResource(const DK::CudaDriverTable& cuda, DK::CUgraphicsResource resource,
                       DK::CUstream stream)
        : mCuda(cuda), mResource(resource), mStream(stream) {
        // Both entry points are checked before mapping, so a resource is not mapped when it could
        // not be unmapped again.
        mResult = cuda.cuGraphicsMapResources && cuda.cuGraphicsUnmapResources
                      ? cuda.cuGraphicsMapResources(1, &mResource, mStream)
                      : DK::kCudaErrorUnknown;
    }
    ~MappedCudaResource() {
        // Only a successful mapping is undone.
        if (mResult == DK::kCudaSuccess) mCuda.cuGraphicsUnmapResources(1, &mResource, mStream);
    }
    MappedCudaResource(const MappedCudaResource&) = delete;
    MappedCudaResource& operator=(const MappedCudaResource&) = delete;

    DK::CUresult Result() const { return mResult; }

private:
    const DK::CudaDriverTable& mCuda;
    DK::CUgraphicsResource mResource;
    DK::CUstream mStream;
    DK::CUresult mResult;
};

// A pooled unpack buffer of bytes; when none can be had, the device's
// memory is purged for that size and the pool asked once more.
boost::shared_ptr<Buffer> AcquireSharedBuffer(const TextureTargets& targets, std::size_t bytes) {
    if (!targets.buffers) return nullptr;
    // The key is the device and the byte count, not the shape: pictures of different dimensions
    // but equal padded size ask for the same key.
    const BufferKey key{targets.device, bytes};
    boost::shared_ptr<Buffer> buffer = targets.buffers(key);
    DK::MemoryManager* memory = targets.device->GetMemoryManager();
    if (!buffer && memory && memory->Purge(bytes)) buffer = targets.buffers(key);
    return buffer;
}

std::int32_t UploadThroughCudaBuffer(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                     DrawState& state, qrvmediatypes::RenderQuality quality,
                                     const TextureTargets& targets, const UploadGeometry& g) {
    const boost::shared_ptr<Buffer> buffer = AcquireSharedBuffer(targets, g.Bytes());
    DK::ComputeContext* compute = targets.device->GetComputeContext();
    // The stream handle used below belongs to a CUDA context, and the buffer must be registered
    // with CUDA to have a resource.
    if (!buffer || !buffer->resource || !compute ||
        compute->GetFramework() != DK::kDeviceFramework_CUDA)
        return kPipelineFailure;
    const DK::CudaDriverTable& cuda = DisplayCudaDriver();
    std::int32_t status = kPipelineFailure;
    {
        // The inner scope ends the mapping before the texture upload: GL must not read a buffer
        // that CUDA still has mapped. The early returns inside it unmap as well.
        MappedCudaResource mapped(cuda, buffer->resource, compute->GetStreamHandle());
        if (mapped.Result() != DK::kCudaSuccess) return PipelineResultFromCuda(mapped.Result());
        DK::CUdeviceptr pointer = 0;
        std::size_t size = 0;
        if (!cuda.cuGraphicsResourceGetMappedPointer) return kPipelineFailure;
        const DK::CUresult result =
            cuda.cuGraphicsResourceGetMappedPointer(&pointer, &size, buffer->resource);
        if (result != DK::kCudaSuccess) return PipelineResultFromCuda(result);
        // Writes straight into the OpenGL buffer's memory. The unmap that follows orders this
        // stream's work before later GL use, so no host wait is needed.
        status = ConvertDeviceFrame(frame, reinterpret_cast<void*>(pointer), g.rowBytes, g.format,
                                    g.type, quality);
    }
    if (status < 0) return status;
    // The pixels come from the buffer, so the host pointer is null.
    return UploadTexture(state, targets.device, targets.context, targets.packed,
                         UploadSource{buffer.get(), nullptr, g.rowBytes}, g.Rect(), g.format,
                         g.type);
}

}  // namespace

std::int32_t UploadDeviceFrameTexture(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                      DrawState& state, qrvmediatypes::RenderQuality quality,
                                      const TextureTargets& targets) {
    // Having no device counts as success and leaves the state untouched, even when the frame is
    // null.
    if (!targets.device) return kPipelineSuccess;
    if (!frame) throw ZL::NullInterfaceException();
    const UploadGeometry g = GeometryOf(frame, targets.context);
    // Sharing is tested before the framework, so an OpenCL or CUDA device without it still
    // uploads, by way of host memory. With sharing, a framework other than these two fails.
    if (!targets.device->SupportsOpenGLSharing())
        return UploadThroughHostMemory(frame, state, quality, targets, g);
    if (targets.device->GetFramework() == DK::kDeviceFramework_OpenCL)
        return UploadThroughSharedImage(frame, state, targets, g);
    if (targets.device->GetFramework() == DK::kDeviceFramework_CUDA)
        return UploadThroughCudaBuffer(frame, state, quality, targets, g);
    return kPipelineFailure;
}

// Completes the event path of UploadThroughSharedImage. Without event sync that function has
// already drained the queue, so there is nothing to wait for.
void WaitForDeviceConversions(const DrawState& state, const boost::shared_ptr<DK::Device>& device) {
    if (!device || device->GetFramework() != DK::kDeviceFramework_OpenCL || !state.useCLEventSync)
        return;
    DK::ComputeContext* compute = device->GetComputeContext();
    for (cl_event event : state.events) {
        // Null entries are skipped: a slot may never have received a release event.
        if (!event) continue;
        ScopedOffscreenContext offscreen(*device);
        if (!CurrentSharedUploadCalls().waitForEvent(
                static_cast<cl_context>(device->GetContextHandle()), event)) {
            // Draining the queue covers the remaining events as well, so the loop can stop here.
            if (compute) compute->Finish();
            return;
        }
    }
}

void SetSharedUploadCalls(SharedUploadCalls calls) {
    // A set without acquire restores the real calls. Any other set is taken whole, with no gaps
    // filled in, so it must supply each call the path uses.
    CurrentSharedUploadCalls() = calls.acquire ? std::move(calls) : RealSharedUploadCalls();
}

}  // namespace LP
