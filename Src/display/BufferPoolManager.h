// Makes, sizes and destroys the pixel-unpack buffers of a buffer pool.
#pragma once

#include <memory>

#include "display/PoolObjects.h"

namespace LP {

class BufferPoolManager {
public:
    using KeyType = BufferKey;
    using Object = Buffer;

    // cuda: the driver table through which buffers of CUDA devices that
    // share with OpenGL are registered.
    explicit BufferPoolManager(const DK::CudaDriverTable& cuda);

    // A buffer of the key's size in the current context; for a CUDA device
    // that shares with OpenGL also registered with CUDA (write-discard).
    // Null when GL gives no name, reports an error with a device, or the
    // registration fails.
    std::unique_ptr<Buffer> Create(const BufferKey& key);
    std::uint64_t Size(const BufferKey& key) const;
    void Destroy(Buffer& buffer);

private:
    const DK::CudaDriverTable* mCuda;
};

}  // namespace LP
