// The GL objects the display pools: textures and pixel-unpack buffers.
#pragma once

#include <GL/glew.h>

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "DK/CudaDriverTable.h"
#include "DK/OpenCL.h"

namespace DK {
class Device;
}

namespace LP {

struct Texture {
    GLuint name = 0;
    // The size the texture was made with, texels.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Non-null when the texture is shared with the OpenCL device.
    cl_mem image = nullptr;
};

struct Buffer {
    GLuint name = 0;
    // Non-null when the buffer is registered with CUDA.
    DK::CUgraphicsResource resource = nullptr;
    // Never made by the pool; released when present.
    cl_mem openCLBuffer = nullptr;
};

// A texture request. Only the numeric fields compare, never the device.
struct TextureKey {
    boost::shared_ptr<DK::Device> device;
    std::int32_t width = 0;
    std::int32_t height = 0;
    GLint internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;

    bool IsEmpty() const {
        return width == 0 && height == 0 && internalFormat == 0 && format == 0 && type == 0;
    }
    friend bool operator==(const TextureKey& a, const TextureKey& b) {
        return a.width == b.width && a.height == b.height && a.internalFormat == b.internalFormat &&
               a.format == b.format && a.type == b.type;
    }
    friend bool operator!=(const TextureKey& a, const TextureKey& b) { return !(a == b); }
};

// A buffer request: its size in bytes. The device does not compare.
struct BufferKey {
    boost::shared_ptr<DK::Device> device;
    // Bytes; frames past 2 GiB included.
    std::uint64_t size = 0;

    bool IsEmpty() const { return size == 0; }
    friend bool operator<(const BufferKey& a, const BufferKey& b) { return a.size < b.size; }
};

}  // namespace LP
