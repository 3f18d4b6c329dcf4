// Implements the source of the device program "DisplayConversions".
#include "kernels/DisplayConversions.h"

#include "kernels/KernelSupport.h"

namespace LP {
namespace kernels {

namespace {

constexpr const char* kDisplayConversionsText = R"CL(
#line 1 "DisplayConversions"
__kernel void PixelFormatConvert_BGRA_4444_32f_to_RGBX_4444_8uKernel(
    __global const float4* inSource, __global uchar4* outDest, int inSourcePitch,
    int inDestPitch, DevicePixelFormat inSourceFormat, int inWidth, int inHeight) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inWidth || y >= inHeight) return;
    PixelRGB p = ReadPixel(inSource, inSourcePitch, x, y, inSourceFormat);
    float s = saturate(p.a) * 255.0f;
    outDest[mul24(y, inDestPitch) + x] =
        (uchar4)((uchar)(saturate(p.r) * s + 0.5f), (uchar)(saturate(p.g) * s + 0.5f),
                 (uchar)(saturate(p.b) * s + 0.5f), 255);
}

__kernel void PixelFormatConvert_BGRA_4444_32f_to_RGBX_4444_32fKernel(
    __global const float4* inSource, __global float4* outDest, int inSourcePitch,
    DevicePixelFormat inSourceFormat, int inDestPitch, DevicePixelFormat inDestFormat,
    int inWidth, int inHeight) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inWidth || y >= inHeight) return;
    PixelRGB p = ReadPixel(inSource, inSourcePitch, x, y, inSourceFormat);
    float k = saturate(p.a);
    // Memory order r, g, b, 1 through the b, g, r, a fields.
    PixelRGB q = {p.r * k, p.g * k, p.b * k, 1.0f};
    WritePixel(outDest, inDestPitch, x, y, inDestFormat, q);
}

__kernel void PixelFormatConvert_BGRA_4444_32f_to_BGR10uX2uKernel(
    __global const float4* inSource, __global uint* outDest, int inSourcePitch, int inDestPitch,
    DevicePixelFormat inSourceFormat, int inWidth, int inHeight) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inWidth || y >= inHeight) return;
    PixelRGB p = ReadPixel(inSource, inSourcePitch, x, y, inSourceFormat);
    float s = saturate(p.a) * 1023.0f;
    outDest[mul24(y, inDestPitch) + x] = ((uint)(saturate(p.b) * s + 0.5f) << 22) |
                                         ((uint)(saturate(p.g) * s + 0.5f) << 12) |
                                         ((uint)(saturate(p.r) * s + 0.5f) << 2) | 3u;
}
)CL";

}  // namespace

const std::vector<const char*>& DisplayConversionsSource() {
    // The order matters, since OpenCL C needs declarations before use: the wrapper uses PixelRGB
    // and the format enum, and the kernels use all of them. The list is built on the first call
    // and lives until the program ends, so the reference stays valid.
    static const std::vector<const char*> pieces = {kKernelCore, kPixelRGB, kDevicePixelFormat,
                                                    kKernelWrapper, kDisplayConversionsText};
    return pieces;
}

}  // namespace kernels
}  // namespace LP
