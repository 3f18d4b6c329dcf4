// Binding a host frame's pixels to textures: one for packed frames, one
// per plane (and per field's chroma) for planar ones.
#pragma once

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
