// Uploading one block of pixels into a pooled texture bound for drawing.
#pragma once

#include <GL/glew.h>

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "ZL/Param.h"
#include "display/DrawState.h"
#include "display/FramePools.h"

namespace DK {
class Device;
}

namespace LP {

class OpenGLContext;

// Where an upload's pixels come from: host memory (pixels non-null), a
// pixel-unpack buffer (buffer non-null; pixels is then the offset into
// it), or neither, when the caller fills the texture itself.
struct UploadSource {
    const Buffer* buffer = nullptr;
    const void* pixels = nullptr;
    // Bytes from one row to the next; ignored when nothing is uploaded.
    std::int64_t rowBytes = 0;
};

// Takes a texture for a rect-sized picture of (format, type) from source
// (sized by the context's GetTextureRect), binds it to the next texture
// unit of state, appends it and uploads the rect's pixels from the
// source's rows, without repacking. Leaves unit 0 active and the unpack
// state at its defaults. Returns 0, or kPipelineFailure when no texture
// can be had or the rows are shorter than the picture.
std::int32_t UploadTexture(DrawState& state, const boost::shared_ptr<DK::Device>& device,
                           const OpenGLContext& context, const TextureSource& source,
                           const UploadSource& pixels, ZL::ParamRect<CRect> rect, GLenum format,
                           GLenum type);

}  // namespace LP
