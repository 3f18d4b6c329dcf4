// The CPU conversion of a host-frame layer: which frames it takes, the job
// that converts one, and where the result lands. Decisions only, without
// GL calls.
#pragma once

#include <optional>

#include "FK/IVideoFrame.h"
#include "convert/PictureConverter.h"
#include "display/HostFrameTextures.h"
#include "display/TexturedQuad.h"

namespace LP {

// The job and the window rectangle (GL pixels, bottom-left origin) that
// its clipped output covers, top output row at the rectangle's top.
struct ConversionPlan {
    convert::ConversionJob job;
    ZL::ParamRect<CRect> target;
};

// a and b convert the same rows into the same output: every field of the
// jobs and the targets equal.
bool SamePlan(const ConversionPlan& a, const ConversionPlan& b);

// Frames of format are converted on the CPU: every format of the layout
// table.
bool IsCPUConvertible(qrvmediatypes::PixelFormat format);

// The conversion of a frame of format and bounds, whose textures are
// textures, shown from sourceRect as quad places and filters it in a
// viewport of viewport's size, chroma interpolated at its siting when quad
// says so; the output is clipped to the viewport.
// None when nothing of the picture is visible.
std::optional<ConversionPlan> PlanConversion(qrvmediatypes::PixelFormat format,
                                             ZL::ParamRect<CRect> bounds,
                                             const HostTextures& textures, const QuadPlan& quad,
                                             ZL::ParamRect<float> sourceRect,
                                             ZL::ParamRect<CRect> viewport);

}  // namespace LP
