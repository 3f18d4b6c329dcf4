// The kernel-support texts that the display's device programs include,
// in the order they are registered before a program's own text.
#pragma once

namespace LP {
namespace kernels {

// saturate and the work-item position.
constexpr const char* kKernelCore = R"CL(
#line 1 "KernelCore"
float saturate(float x) { return clamp(x, 0.0f, 1.0f); }
)CL";

// Four floats b, g, r, a, aligned to 16 bytes.
constexpr const char* kPixelRGB = R"CL(
#line 1 "PixelRGB"
typedef struct __attribute__((aligned(16))) { float b, g, r, a; } PixelRGB;
)CL";

constexpr const char* kDevicePixelFormat = R"CL(
#line 1 "DevicePixelFormat"
typedef enum {
    kDevicePixelFormat_BGRA_4444_16f = 0,
    kDevicePixelFormat_BGRA_4444_32f = 1
} DevicePixelFormat;
)CL";

// Pixels at mul24(y, pitch) + x: half floats when the format is the 16f
// one and the device compiles half loads and stores, else float4.
constexpr const char* kKernelWrapper = R"CL(
#line 1 "KernelWrapper"
PixelRGB ReadPixel(__global const float4* inData, int inPitch, int x, int y, int inFormat) {
    int index = mul24(y, inPitch) + x;
    float4 v;
#ifdef DK_OPENCL_SUPPORTS_16F
    if (inFormat == kDevicePixelFormat_BGRA_4444_16f)
        v = vload_half4(index, (__global const half*)inData);
    else
#endif
        v = inData[index];
    PixelRGB pixel = {v.x, v.y, v.z, v.w};
    return pixel;
}

void WritePixel(__global float4* outData, int inPitch, int x, int y, int inFormat, PixelRGB inPixel) {
    int index = mul24(y, inPitch) + x;
    float4 v = (float4)(inPixel.b, inPixel.g, inPixel.r, inPixel.a);
#ifdef DK_OPENCL_SUPPORTS_16F
    if (inFormat == kDevicePixelFormat_BGRA_4444_16f)
        vstore_half4_rtz(v, index, (__global half*)outData);
    else
#endif
        outData[index] = v;
}
)CL";

}  // namespace kernels
}  // namespace LP
