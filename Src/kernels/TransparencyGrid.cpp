// Implements the source of the device program "TransparencyGrid".
#include "kernels/TransparencyGrid.h"

#include "kernels/KernelSupport.h"

namespace LP {
namespace kernels {

namespace {

// Adding the two cell indices makes neighbouring cells alternate: with cells of 8, pixel (7, 0)
// sums to 0 and is light, (8, 0) to 1 and is dark, (8, 8) to 2 and is light. inCellSize must not
// be zero, as it is a divisor.
constexpr const char* kTransparencyGridText = R"CL(
#line 1 "TransparencyGrid"
__kernel void TransparencyGridKernel(__global float4* outImage, int inPitch,
                                     DevicePixelFormat inFormat, int inWidth, int inHeight,
                                     int inCellSize) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inWidth || y >= inHeight) return;
    bool even = ((x / inCellSize + y / inCellSize) % 2) == 0;
    PixelRGB light = {1.0f, 1.0f, 1.0f, 1.0f};
    PixelRGB dark = {0.8f, 0.8f, 0.8f, 1.0f};
    WritePixel(outImage, inPitch, x, y, inFormat, even ? light : dark);
}
)CL";

}  // namespace

const std::vector<const char*>& TransparencyGridSource() {
    // The kernel text comes last because it uses the types and WritePixel from the pieces before
    // it.
    static const std::vector<const char*> pieces = {kKernelCore, kPixelRGB, kDevicePixelFormat,
                                                    kKernelWrapper, kTransparencyGridText};
    return pieces;
}

}  // namespace kernels
}  // namespace LP
