// The device program "DisplayConversions": device-frame pixels into the
// upload formats of OpenGL textures.
#pragma once

#include <vector>

namespace LP {
namespace kernels {

constexpr const char* kDisplayConversionsName = "DisplayConversions";
constexpr const char* kKernel_BGRA32fToRGBX8u =
    "PixelFormatConvert_BGRA_4444_32f_to_RGBX_4444_8uKernel";
constexpr const char* kKernel_BGRA32fToRGBX32f =
    "PixelFormatConvert_BGRA_4444_32f_to_RGBX_4444_32fKernel";
constexpr const char* kKernel_BGRA32fToBGR10X2 =
    "PixelFormatConvert_BGRA_4444_32f_to_BGR10uX2uKernel";

// The pieces of the preprocessed source, support texts first.
const std::vector<const char*>& DisplayConversionsSource();

}  // namespace kernels
}  // namespace LP
