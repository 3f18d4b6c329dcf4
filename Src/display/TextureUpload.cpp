// Texture upload straight from a frame's rows into a pooled texture.
#include "display/TextureUpload.h"

#include "DK/Device.h"
#include "DK/MemoryManager.h"
#include "system/GLX.h"

#include <algorithm>

#include "display/PipelineResult.h"
#include "display/TextureFormats.h"
#include "surface/OpenGLContext.h"

namespace LP {
namespace {

// Takes a texture from the caller's source, binds it to the unit that follows the textures already
// in the draw state, and copies the rows into it. The size of state.textures picks the unit, so
// uploads for one draw must run in plane order, with unit 0 active on entry. Failures return
// before anything is appended to the state. The texture stays bound to its unit for the draw,
// while the unpack settings and active unit are put back.
constexpr GLint kDefaultUnpackAlignment = 4;
// The largest alignment GL accepts.
constexpr int kLargestUnpackAlignment = 8;

GLenum NextUnit(const DrawState& state) {
    return GL_TEXTURE0 + static_cast<GLenum>(state.textures.size());
}

void RestoreUnpackState() {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, kDefaultUnpackAlignment);
    glActiveTexture(GL_TEXTURE0);
}

// A texture from source; when none can be had, the device's memory is
// purged for bytes and source asked again, as long as purges free
// something. A purge may run other surfaces' pool purges, so the calling
// thread's context is made current again after each.
boost::shared_ptr<Texture> AcquireWithDevicePurges(const TextureSource& source,
                                                   const TextureKey& key,
                                                   const boost::shared_ptr<DK::Device>& device,
                                                   std::int64_t bytes) {
    boost::shared_ptr<Texture> texture = source(key);
    DK::MemoryManager* memory = device ? device->GetMemoryManager() : nullptr;
    // Ends with a texture, or with null once a purge frees nothing; without a device or memory
    // manager source is asked just once.
    while (!texture && memory) {
        // Read before the purge, which may leave another context current; source must run in the
        // caller's.
        const lpsys::GLBinding current = lpsys::CurrentGLBinding();
        const bool freed = memory->Purge(static_cast<std::uint64_t>(bytes));
        lpsys::MakeGLContextCurrent(current.drawable, current.context);
        if (!freed) break;
        texture = source(key);
    }
    return texture;
}

}  // namespace

std::int32_t UploadTexture(DrawState& state, const boost::shared_ptr<DK::Device>& device,
                           const OpenGLContext& context, const TextureSource& source,
                           const UploadSource& pixels, ZL::ParamRect<CRect> rect, GLenum format,
                           GLenum type) {
    const int bytesPerPixel = BytesPerPixel(format, type);
    const bool uploads = pixels.pixels || pixels.buffer;
    if (bytesPerPixel == 0 || rect.IsEmpty()) return kPipelineFailure;
    // A row of 100 pixels at 4 bytes needs a rowBytes of at least 400; a shorter one would make
    // rows overlap.
    if (uploads && pixels.rowBytes < static_cast<std::int64_t>(rect.Width()) * bytesPerPixel)
        return kPipelineFailure;

    const ZL::ParamRect<CRect> size = context.GetTextureRect(rect);
    const GLenum unit = NextUnit(state);
    if (unit != GL_TEXTURE0) glActiveTexture(unit);
    const TextureKey key{device, size.Width(), size.Height(), InternalFormatFor(format, type),
                         format, type};
    boost::shared_ptr<Texture> texture = AcquireWithDevicePurges(
        source, key, device, rect.Height() * PaddedRowBytes(rect.Width(), bytesPerPixel));
    if (!texture) {
        glActiveTexture(GL_TEXTURE0);
        return kPipelineFailure;
    }
    state.textures.push_back(texture);
    state.pictures.push_back(ZL::ParamRect<CRect>(0, 0, rect.Width(), rect.Height()));
    // A null entry keeps events in step with textures, index for index.
    if (state.useCLEventSync) state.events.push_back(nullptr);

    const std::int64_t rowBytes =
        uploads ? pixels.rowBytes : PaddedRowBytes(rect.Width(), bytesPerPixel);
    // GL counts the row length in pixels, so rowBytes has to hold whole pixels: 448 bytes at 4
    // each give 112.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowBytes / bytesPerPixel));
    glPixelStorei(GL_UNPACK_ALIGNMENT, std::min(bytesPerPixel, kLargestUnpackAlignment));
    glBindTexture(GL_TEXTURE_2D, texture->name);
    // While a buffer is bound, glTexSubImage2D reads its pointer as an offset into it, so the
    // binding has to come before the upload and be dropped after it, or later uploads from host
    // memory would read from the buffer.
    if (pixels.buffer) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pixels.buffer->name);
    if (uploads) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rect.Width(), rect.Height(), format, type,
                        pixels.pixels);
    }
    if (pixels.buffer) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    RestoreUnpackState();
    return kPipelineSuccess;
}

}  // namespace LP
