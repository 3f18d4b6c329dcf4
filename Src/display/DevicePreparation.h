// Preparing device frames for drawing: deinterlacing on the device, and
// composing into a viewport-sized device frame with the background when
// several layers are drawn, when the device scales at high quality, or
// when the frame does not fit a texture.
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"
#include "FK/IVideoFrame.h"
#include "surface/FrameDrawRequest.h"

namespace LP {

// Whether a device frame is drawn as it is or composed first.
enum class DevicePlan {
    kDrawDirectly,
    kCompose,
};

// The decision for a frame of bounds, not magnified or magnified, at
// quality; single is true for a lone frame (or a batch with host frames);
// hasVRContext for 360-degree views.
DevicePlan PlanDeviceFrame(ZL::ParamRect<CRect> bounds, bool magnified, int quality, bool single,
                           bool hasVRContext, std::uint32_t maxTextureSize);

// The float4 (b, g, r, 1) of a background colour, each byte over 255.
void BackgroundColourOf(ZL::ParamColor<unsigned long> colour, float outColour[4]);

// The frame to draw for a device-frame request, or null when a device call
// fails. Composed frames are viewport-sized and set request.destRect to
// the full rectangle. Without a device the frame is returned unchanged.
ZL::InterfaceRef<FK::IVideoFrame> PrepareDeviceFrame(FrameDrawRequest& request,
                                                     ZL::ParamRect<CRect> viewport, bool single,
                                                     const boost::shared_ptr<DK::Device>& device,
                                                     std::uint32_t maxTextureSize);

}  // namespace LP
