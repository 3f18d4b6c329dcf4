// Converting and scaling pictures with libswscale.
#pragma once

#include <cstdint>

#include "PX/PictureView.h"
#include "qrvmediatypes/RenderQuality.h"

namespace PX {

// Scales and converts src into dst with libswscale, each side's matrix,
// range and chroma siting as its coding says (RGB is full range). Quality
// below kRenderQuality_High scales bilinearly, from it up bicubically.
// Contexts are cached per thread. Returns 0, or FK::kResultFailure when
// libswscale refuses the pair or a layout it lacks (VUYA, VUYX).
std::int32_t ScaleWithSwscale(const PictureView& src, const PictureView& dst,
                              qrvmediatypes::RenderQuality quality);

}  // namespace PX
