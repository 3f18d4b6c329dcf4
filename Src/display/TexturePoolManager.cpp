// Texture creation and destruction for the texture pools.
#include "display/TexturePoolManager.h"

#include <cstdlib>
#include <optional>

#include "DK/Device.h"
#include "DK/OpenCLLibrary.h"
#include "display/OffscreenContext.h"
#include "display/TextureFormats.h"
#include "surface/OpenGLContext.h"

namespace LP {
namespace {

// Creates the GL texture for a pool key, for some OpenCL devices with an image on top, and tears
// both down again. Create picks the context from the key's device, allocates storage without
// filling it, and answers null after undoing through Destroy what it had made. A key without a
// device gets no offscreen context, no error check and no image.
constexpr double kFirstVersionWithEdgeClamp = 1.2;

void DrainGLErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Makes the OpenCL image of the texture in the device's context.
bool ShareWithOpenCL(const DK::Device& device, Texture& texture) {
    const DK::OpenCLFunctions* cl = DK::LoadOpenCL();
    if (!cl) return false;
    cl_int error = CL_SUCCESS;
    texture.image =
        cl->CreateFromGLTexture2D(static_cast<cl_context>(device.GetContextHandle()),
                                  CL_MEM_WRITE_ONLY, GL_TEXTURE_2D, 0, texture.name, &error);
    if (error == CL_SUCCESS && texture.image) return true;
    texture.image = nullptr;
    return false;
}

}  // namespace

GLint EdgeClampModeFor(const char* versionString) {
    if (!versionString) return GL_CLAMP;
    char* end = nullptr;
    const double version = std::strtod(versionString, &end);
    // strtod leaves end at the start when it reads no number; "4.6.0" reads as 4.6 and stops at
    // the second point.
    if (end == versionString) return GL_CLAMP;
    return version >= kFirstVersionWithEdgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
}

std::unique_ptr<Texture> TexturePoolManager::Create(const TextureKey& key) {
    const bool openCL = key.device && key.device->GetFramework() == DK::kDeviceFramework_OpenCL;
    std::optional<ScopedOffscreenContext> offscreen;
    // Held until Create returns, so the Destroy calls on the failure paths run in this context
    // too.
    if (openCL) offscreen.emplace(*key.device);
    // Errors left by earlier GL calls would otherwise be taken for this texture's by the check
    // after the allocation.
    if (key.device) DrainGLErrors();
    auto texture = std::make_unique<Texture>();
    glGenTextures(1, &texture->name);
    if (texture->name == 0) return nullptr;
    texture->width = key.width;
    texture->height = key.height;
    const GLint clamp = EdgeClampModeFor(CurrentGLString(GL_VERSION));
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glTexImage2D(GL_TEXTURE_2D, 0, key.internalFormat, key.width, key.height, 0, key.format,
                 key.type, nullptr);
    // GL's default minifying filter reads mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clamp);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clamp);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (key.device && glGetError() != GL_NO_ERROR) {
        Destroy(*texture);
        return nullptr;
    }
    if (openCL && key.device->SupportsOpenGLSharing() && !ShareWithOpenCL(*key.device, *texture)) {
        Destroy(*texture);
        return nullptr;
    }
    return texture;
}

std::uint64_t TexturePoolManager::Size(const TextureKey& key) const {
    // Each factor is widened before multiplying: 32768 x 32768 x 4 bytes is already 2^32.
    return static_cast<std::uint64_t>(key.width) * static_cast<std::uint64_t>(key.height) *
           static_cast<std::uint64_t>(BytesPerPixel(key.format, key.type));
}

void TexturePoolManager::Destroy(Texture& texture) {
    // The image goes before the texture it was made from. Both handles are cleared, so a second
    // call does nothing: glDeleteTextures ignores name 0.
    if (texture.image) {
        if (const DK::OpenCLFunctions* cl = DK::LoadOpenCL()) cl->ReleaseMemObject(texture.image);
        texture.image = nullptr;
    }
    glDeleteTextures(1, &texture.name);
    texture.name = 0;
}

}  // namespace LP
