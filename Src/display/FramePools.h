// The three pools a frame display keeps.
#pragma once

#include <functional>

#include "display/BufferPoolManager.h"
#include "display/FixedSizePool.h"
#include "display/TexturePoolManager.h"

namespace LP {

// Pixel-unpack buffers: the smallest cached buffer at least as large.
using BufferPool = FixedSizePool<BufferPoolManager, std::less<BufferKey>, 2>;
// Single textures of packed host frames and device frames: an equal key.
using TexturePool = FixedSizePool<TexturePoolManager, std::not_equal_to<TextureKey>, 2>;
// The three to five plane textures of planar frames.
using PlaneTexturePool = FixedSizePool<TexturePoolManager, std::not_equal_to<TextureKey>, 10>;

// A texture of the key from one of the texture pools; empty when none.
using TextureSource = std::function<boost::shared_ptr<Texture>(const TextureKey&)>;

// A buffer of at least the key's size from the buffer pool; empty when none.
using BufferSource = std::function<boost::shared_ptr<Buffer>(const BufferKey&)>;

// The pool's Acquire, as a TextureSource or BufferSource.
template <typename Pool>
auto SourceOf(const boost::shared_ptr<Pool>& pool) {
    return [pool](const typename Pool::KeyType& key) {
        return pool->Acquire(key);
    };
}

}  // namespace LP
