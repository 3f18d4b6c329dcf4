// Makes, sizes and destroys the textures of a texture pool.
#pragma once

#include <memory>

#include "display/PoolObjects.h"

namespace LP {

class TexturePoolManager {
public:
    using KeyType = TextureKey;
    using Object = Texture;

    // A texture of the key's size and formats, nearest filtering, clamped
    // at the edges; null when GL gives no name or, with a device, reports
    // an error. An OpenCL device's textures are made in its offscreen
    // context (ScopedOffscreenContext), which every surface context of the
    // device shares objects with; other textures in the current context.
    // The current context is the same afterwards.
    std::unique_ptr<Texture> Create(const TextureKey& key);
    // Width times height times the bytes per pixel of the key's formats.
    std::uint64_t Size(const TextureKey& key) const;
    void Destroy(Texture& texture);
};

// The edge mode textures are clamped with: GL_CLAMP_TO_EDGE from GL 1.2 on,
// GL_CLAMP for older or unreadable version strings.
GLint EdgeClampModeFor(const char* versionString);

}  // namespace LP
