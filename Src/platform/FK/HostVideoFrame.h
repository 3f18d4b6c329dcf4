// Video frames whose pixels live in host memory.
#pragma once

#include <cstdint>

#include "FK/IVideoFrame.h"
#include "qrvmediatypes/PixelAspectRatio.h"
#include "qrvmediatypes/PixelFormat.h"

namespace FK {

// Makes a progressive frame with bounds (0, 0, width, height), laid out as
// GetHostFrameLayout says, with every byte of its buffer 0 and both carried
// attributes 0. The frame answers IVideoFrame, IHostPixelBuffer,
// IPixelBufferLayout and IPaddedHostPixelBuffer; its CreateSimilarFrame also copies the aspect, the
// field type and the carried attributes. Fails with kResultFailure (and a
// null outFrame) for a format that is not a host format, a size outside
// 1..kMaxFrameDimension, or a buffer that cannot be allocated.
std::int32_t CreateHostVideoFrame(ZL::InterfaceRef<IVideoFrame>& outFrame,
                                  qrvmediatypes::PixelFormat format, std::int32_t width,
                                  std::int32_t height, qrvmediatypes::PixelAspectRatio aspect);

}  // namespace FK
