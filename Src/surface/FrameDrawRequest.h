// One video frame queued on a surface during a drawing pass.
#pragma once

#include <boost/shared_ptr.hpp>

#include "FK/IVideoFrame.h"
#include "ZL/InterfaceRef.h"
#include "ZL/Param.h"
#include "qrvmediatypes/RenderQuality.h"
#include "surface/FieldDisplay.h"

namespace SV {
struct VRDrawContext;
}

namespace LP {

struct FrameDrawRequest {
    // Replaced in place by the prepared frame while the batch is drawn.
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    // When set, a 360-degree view of the frame is drawn.
    boost::shared_ptr<SV::VRDrawContext> vrContext;
    // The part of the frame shown, normalised, top-left origin.
    ZL::ParamRect<float> sourceRect;
    FieldDisplay fieldDisplay = kFieldDisplay_BothFields;
    qrvmediatypes::RenderQuality quality = qrvmediatypes::kRenderQuality_Draft;
    // Where in the viewport the picture goes, normalised, top-left origin.
    ZL::ParamRect<float> destRect;
    // The area around the picture when the display composes.
    ZL::ParamColor<unsigned long> backgroundColor;
};

}  // namespace LP
