// Drawing a host-frame layer converted on the CPU: the picture becomes
// BGRA rows of its on-screen size, uploaded as they are and copied to the
// window with a framebuffer blit (a quad when it blends).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "convert/PictureConverter.h"
#include "display/ConversionAhead.h"
#include "display/ConversionPlan.h"
#include "display/HostFrameTextures.h"
#include "surface/FrameDrawRequest.h"

namespace LP {

// The conversion of a layer's host frame: failed when its rows cannot be
// had, else its plan (none when nothing of it is visible) and whether the
// picture is blended over what is below.
struct LayerConversion {
    bool failed = false;
    std::optional<ConversionPlan> plan;
    bool blend = false;
};

// The conversion of layer's frame drawn into viewport on context (pairRows
// as TextureTargets::pairRows). Makes no GL calls.
LayerConversion PlanLayerConversion(const FrameDrawRequest& layer, ZL::ParamRect<CRect> viewport,
                                    const OpenGLContext& context,
                                    std::vector<unsigned char>* pairRows);

class ConvertedLayerDrawer {
public:
    // Draws layer's host frame into viewport as the GLSL programs would,
    // with the display's context current: blitted, or blended over what
    // is below when the format has alpha and a pixel is not opaque; the
    // rows come from ahead (may be null) when it converted them so. False
    // when the frame's rows or the texture could not be had: later layers
    // are not drawn.
    bool Draw(const FrameDrawRequest& layer, ZL::ParamRect<CRect> viewport,
              const TextureTargets& targets, ConversionAhead* ahead);

private:
    convert::PictureConverter mConverter;
    // The converted rows, kept from one picture to the next.
    std::vector<std::uint8_t> mStaging;
};

}  // namespace LP
