// Binding a host frame's pixels to textures: one for packed frames, one
// per plane (and per field's chroma) for planar ones.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>

#include "FK/IVideoFrame.h"
#include "display/DrawState.h"
#include "display/FramePools.h"

namespace DK {
class Device;
}

namespace LP {

class OpenGLContext;

// What the uploads of one frame display draw on.
struct TextureTargets {
    const OpenGLContext& context;
    boost::shared_ptr<DK::Device> device;
    // Single textures (packed frames) and plane textures (planar frames).
    TextureSource packed;
    TextureSource planes;
    // Pixel-unpack buffers (device frames of CUDA devices sharing with
    // OpenGL); may be empty elsewhere.
    BufferSource buffers;
};

// Raises ZL::NullInterfaceException when the host frame has no host pixels
// or, unless planar 4:2:0, no row bytes: the interfaces the upload reads.
void RequireHostFrameInterfaces(const ZL::InterfaceRef<FK::IVideoFrame>& frame);

// One texture of a host frame as its upload fills it: rows from start,
// rowBytes apart, of width x height texels in the GL format.
struct HostTexture {
    const unsigned char* start = nullptr;
    std::int64_t rowBytes = 0;
    int width = 0;
    int height = 0;
    GLenum format = GL_LUMINANCE;
};

// The textures of one host frame, in unit order.
struct HostTextures {
    std::array<HostTexture, 5> textures{};
    int count = 0;
    // Planar frames fill plane textures, packed ones single textures.
    bool planar = false;
};

// The textures the host frame's pixels fill, as UploadHostFrameTextures
// uploads them; its exceptions and failure codes but for the uploads' own.
std::int32_t ListHostFrameTextures(const ZL::InterfaceRef<FK::IVideoFrame>& frame, int fieldDisplay,
                                   HostTextures& textures);

// Uploads the host frame's pixels into the textures its format needs,
// appended to state in unit order: a packed 4:2:2 frame as byte pairs, any
// other packed frame as four bytes a pixel, a planar frame as Y, U, V and,
// for field pictures, the second field's U and V. With a single field
// shown (fieldDisplay 0 or 1 on an interlaced frame) only that field's rows
// are uploaded, at half height. Raises ZL::NullInterfaceException when the
// frame has no host pixels or (packed) no row bytes; returns
// kPipelineFailure for an empty or missing picture, rows shorter than the
// picture or a format without textures, else the first failing upload's
// code or 0.
std::int32_t UploadHostFrameTextures(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                     int fieldDisplay, DrawState& state,
                                     const TextureTargets& targets);

}  // namespace LP
