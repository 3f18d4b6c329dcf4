// Binding a host frame's pixels to textures: one for packed frames, one
// per plane (and per field's chroma) for planar ones.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <vector>

#include "FK/IVideoFrame.h"
#include "display/DrawState.h"
#include "display/FramePools.h"

namespace DK {
class Device;
}

namespace LP {

class OpenGLContext;
struct FrameLayout;
struct TextureSet;

// What the uploads of one frame display draw on.
struct TextureTargets {
    const OpenGLContext& context;
    boost::shared_ptr<DK::Device> device;
    // Textures of frames drawn from one texture, and of frames drawn from
    // several (one per plane).
    TextureSource packed;
    TextureSource planes;
    // Pixel-unpack buffers (device frames of CUDA devices sharing with
    // OpenGL); may be empty elsewhere.
    BufferSource buffers;
    // Memory, kept from frame to frame, for packed 4:2:2 rows that must be
    // copied into whole pairs; without it such frames are refused.
    std::vector<unsigned char>* pairRows = nullptr;
};

// Raises ZL::NullInterfaceException when the host frame lacks an interface
// its layout (display/FrameLayouts.h) reads its pixels through: host pixels
// always, row bytes unless its planes come from the raster library.
void RequireHostFrameInterfaces(const ZL::InterfaceRef<FK::IVideoFrame>& frame);

// One texture of a host frame as its upload fills it: rows from start,
// rowBytes apart, of width x height texels in the GL format.
struct HostTexture {
    const unsigned char* start = nullptr;
    std::int64_t rowBytes = 0;
    int width = 0;
    int height = 0;
    GLenum format = GL_LUMINANCE;
    GLenum type = GL_UNSIGNED_BYTE;
};

// The textures of one host frame, in unit order, with the layout row and
// the texture set they come from.
struct HostTextures {
    std::array<HostTexture, 5> textures{};
    int count = 0;
    const FrameLayout* layout = nullptr;
    const TextureSet* set = nullptr;
};

// The textures the host frame's pixels fill, as UploadHostFrameTextures
// uploads them (pairRows as TextureTargets::pairRows); its exceptions and
// failure codes but for the uploads' own.
std::int32_t ListHostFrameTextures(const ZL::InterfaceRef<FK::IVideoFrame>& frame, int fieldDisplay,
                                   std::vector<unsigned char>* pairRows, HostTextures& textures);

// Uploads the host frame's pixels into the textures its layout row names,
// appended to state in unit order, and records the row's texture set in
// state. With a single field shown (fieldDisplay 0 or 1 on an interlaced
// frame) the row's single-field textures are made: that field's rows at
// half height (a frame of one row shows that row). A packed 4:2:2 frame
// whose row step is not a whole number of pairs (an odd width stored in
// exactly two bytes a pixel) is copied into targets.pairRows first, the
// last pixel's missing V taken from the pair before it (zero chroma when
// there is none). Raises ZL::NullInterfaceException when the frame lacks
// an interface its layout needs; returns kPipelineFailure for an empty or
// missing picture, rows shorter than the picture or a format without a
// layout, else the first failing upload's code or 0.
std::int32_t UploadHostFrameTextures(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                     int fieldDisplay, DrawState& state,
                                     const TextureTargets& targets);

}  // namespace LP
