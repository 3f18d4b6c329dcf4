// Drawing a host-frame layer converted on the CPU: the picture becomes
// BGRA rows of its on-screen size, uploaded as they are and copied to the
// window with a framebuffer blit (a quad when it blends).
#pragma once

#include <cstdint>
#include <vector>

#include "convert/PictureConverter.h"
#include "display/HostFrameTextures.h"
#include "surface/FrameDrawRequest.h"

namespace LP {

class ConvertedLayerDrawer {
public:
    // Draws layer's host frame into viewport as the GLSL programs would,
    // with the display's context current: blitted, or blended over what
    // is below when the format has alpha and a pixel is not opaque. False when the frame's
    // rows or the texture could not be had: later layers are not drawn.
    bool Draw(const FrameDrawRequest& layer, ZL::ParamRect<CRect> viewport,
              const TextureTargets& targets);

private:
    convert::PictureConverter mConverter;
    // The converted rows, kept from one picture to the next.
    std::vector<std::uint8_t> mStaging;
};

}  // namespace LP
