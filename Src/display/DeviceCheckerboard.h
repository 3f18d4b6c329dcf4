// The transparency checkerboard made by a device kernel into a device
// frame, which the display then draws like any other device frame.
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"
#include "FK/IVideoFrame.h"
#include "ZL/Param.h"
#include "qrvmediatypes/RenderQuality.h"

namespace LP {

// A device frame of rect's size with its origin at rect's top left,
// filled by "TransparencyGridKernel" with light (1, 1, 1, 1) and dark
// (0.8, 0.8, 0.8, 1) cells of cell pixels, the top-left cell light; half
// or single floats by the display's device-format rule for quality. Null
// when the frame cannot be made, there is no kernel, the cell is below 1
// or the launch fails. Raises ZL::NullInterfaceException for a frame
// without its device pointer or row bytes.
ZL::InterfaceRef<FK::IVideoFrame> MakeCheckerboardFrame(const boost::shared_ptr<DK::Device>& device,
                                                        ZL::ParamRect<CRect> rect, int cell,
                                                        qrvmediatypes::RenderQuality quality);

}  // namespace LP
