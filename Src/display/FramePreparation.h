// Preparing a queued host frame for drawing: kept as it is, or converted,
// scaled to fit the largest texture, or deinterlaced.
#pragma once

#include <cstdint>
#include <vector>

#include "FK/IVideoFrame.h"
#include "qrvmediatypes/PixelFormat.h"
#include "surface/FrameDrawRequest.h"

namespace LP {

// What a host frame needs before it can be drawn.
struct HostPreparation {
    // The format the drawn frame has.
    qrvmediatypes::PixelFormat format;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The frame is drawn as it is.
    bool keep = true;
    // The field type of the new frame, when one is made.
    qrvmediatypes::FieldType fieldType = qrvmediatypes::kFieldType_Progressive;
    // The new frame is deinterlaced in place, keeping field.
    bool deinterlace = false;
    int field = 0;
};

// The decision for a frame of format and size with field type fieldType,
// shown with fieldDisplay at quality, on a display that draws hostFormats
// with textures of at most maxTextureSize pixels a side: the nearest
// drawable format; a 4:4:4 one, scaled to fit, when the frame is too large;
// a deinterlaced 4:4:4 copy for single-field display at the highest
// quality (a frame that shows its first field gets it from the field-aware
// copy itself).
HostPreparation PlanHostPreparation(qrvmediatypes::PixelFormat format, std::int32_t width,
                                    std::int32_t height, qrvmediatypes::FieldType fieldType,
                                    int fieldDisplay, qrvmediatypes::RenderQuality quality,
                                    const std::vector<qrvmediatypes::PixelFormat>& hostFormats,
                                    std::uint32_t maxTextureSize);

// The frame to draw for a host frame request: with a 360-degree context a
// BGRA frame of the viewport's size holding the view (the frame itself when
// it is not BGRA and no BGRA copy of it can be made), else the frame itself
// or a new frame as PlanHostPreparation decides; null when a new frame
// cannot be made or filled.
ZL::InterfaceRef<FK::IVideoFrame> PrepareHostFrame(
    const FrameDrawRequest& request, ZL::ParamRect<CRect> viewport,
    const std::vector<qrvmediatypes::PixelFormat>& hostFormats, std::uint32_t maxTextureSize);

}  // namespace LP
