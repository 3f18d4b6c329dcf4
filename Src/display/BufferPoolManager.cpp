// Pixel-unpack buffer creation and destruction for the buffer pool.
#include "display/BufferPoolManager.h"

#include "DK/Device.h"
#include "DK/OpenCLLibrary.h"

namespace LP {
namespace {

// CU_GRAPHICS_REGISTER_FLAGS_WRITE_DISCARD.
constexpr unsigned int kCudaRegisterWriteDiscard = 2;

// A null device gives false, so Create then makes a plain GL buffer without CUDA.
bool SharesWithCuda(const boost::shared_ptr<DK::Device>& device) {
    return device && device->GetFramework() == DK::kDeviceFramework_CUDA &&
           device->SupportsOpenGLSharing();
}

}  // namespace

// Only the address is kept, so the table must outlive the manager; slots filled later are seen.
BufferPoolManager::BufferPoolManager(const DK::CudaDriverTable& cuda) : mCuda(&cuda) {}

std::unique_ptr<Buffer> BufferPoolManager::Create(const BufferKey& key) {
    if (key.device) {
        // Clears errors left by earlier GL calls, one flag per call, so that the check after the
        // allocation reports only this buffer's.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    auto buffer = std::make_unique<Buffer>();
    glGenBuffers(1, &buffer->name);
    if (buffer->name == 0) return nullptr;
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer->name);
    // Null data reserves the storage without uploading anything.
    glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(key.size), nullptr,
                 GL_DYNAMIC_DRAW);
    // Left bound, the buffer would become the source of later texture uploads.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    bool failed = key.device && glGetError() != GL_NO_ERROR;
    if (!failed && SharesWithCuda(key.device)) {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer->name);
        // An unresolved slot counts as a failed registration.
        failed = !mCuda->cuGraphicsGLRegisterBuffer ||
                 mCuda->cuGraphicsGLRegisterBuffer(&buffer->resource, buffer->name,
                                                   kCudaRegisterWriteDiscard) != DK::kCudaSuccess;
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        // A refused registration leaves nothing to unregister.
        if (failed) buffer->resource = nullptr;
    }
    if (failed) {
        // Frees the GL name; the resource is null by now, so no unregistering is attempted.
        Destroy(*buffer);
        return nullptr;
    }
    return buffer;
}

std::uint64_t BufferPoolManager::Size(const BufferKey& key) const {
    return key.size;
}

void BufferPoolManager::Destroy(Buffer& buffer) {
    // The CUDA or OpenCL hold on the buffer is released before GL deletes the buffer under it.
    if (buffer.resource) {
        if (mCuda->cuGraphicsUnregisterResource)
            mCuda->cuGraphicsUnregisterResource(buffer.resource);
        buffer.resource = nullptr;
    } else if (buffer.openCLBuffer) {
        if (const DK::OpenCLFunctions* cl = DK::LoadOpenCL())
            cl->ReleaseMemObject(buffer.openCLBuffer);
        buffer.openCLBuffer = nullptr;
    }
    glDeleteBuffers(1, &buffer.name);
    buffer.name = 0;
}

}  // namespace LP
