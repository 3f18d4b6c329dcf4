// The device library's own program "DeviceKitFrameKernels": uploads,
// copies, scaling, compositing, deinterlacing, conversions, fills and the
// two test kernels of device frames. Pixels are four floats b, g, r, a,
// stored as half or single floats (inFormat 0 or 1) at row y, column x of
// a buffer whose rows are inPitch pixels apart, top row first.
// The test kernels stay in this program: building it for them in the
// probe's process leaves the whole program in the OpenCL compiler's cache
// for the host process's first frame work, and a program of their own
// builds hardly faster (a build's cost is mostly the compiler's own,
// whatever the program holds).
#pragma once

namespace DK {

// Supplies OpenCL C as two string constants and the name their program is registered under. The
// access source has to come first in a program, because the kernels call its LoadPixel and
// StorePixel, which choose half or float storage by inFormat. Each kernel handles one pixel per
// work item and returns at once for ids beyond its width and height or rectangle, so a launch may
// cover more than the image. Pixel indices are row times pitch plus column, so pitches are in
// pixels, not bytes. Arguments are set by position, so a changed parameter list needs the same
// change in its Run call in FrameKernels.cpp.
constexpr const char* kFrameKernelsModuleName = "DeviceKitFrameKernels";

// LoadPixel and StorePixel of the device formats' two layouts, which the
// frame kernels and other device programs of device frames begin with.
constexpr const char* kDevicePixelAccessSource = R"CL(
float4 LoadPixel(__global const float4* inData, int inIndex, int inFormat) {
    if (inFormat == 0) return vload_half4(inIndex, (__global const half*)inData);
    return inData[inIndex];
}

void StorePixel(__global float4* outData, int inIndex, int inFormat, float4 inValue) {
    if (inFormat == 0)
        vstore_half4_rtz(inValue, inIndex, (__global half*)outData);
    else
        outData[inIndex] = inValue;
}
)CL";

constexpr const char* kFrameKernelsSource = R"CL(
float4 Premultiplied(float4 inPixel, int inOpaque) {
    if (!inOpaque) return inPixel;
    float k = clamp(inPixel.w, 0.0f, 1.0f);
    return (float4)(inPixel.xyz * k, 1.0f);
}

__kernel void DKUploadBGRA8(__global const uchar4* inSource, int inSourcePitch, int inBottomUp,
                            int inIgnoreAlpha, __global float4* outDest, int inDestPitch,
                            int inDestFormat, int inWidth, int inHeight) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inWidth || y >= inHeight) return;
    int row = inBottomUp ? inHeight - 1 - y : y;
    float4 pixel = convert_float4(inSource[row * inSourcePitch + x]) / 255.0f;
    if (inIgnoreAlpha) pixel.w = 1.0f;
    StorePixel(outDest, y * inDestPitch + x, inDestFormat, pixel);
}

float4 SampleNearest(__global const float4* inSource, int inPitch, int inFormat, int4 inRect,
                     float inX, float inY) {
    int x = clamp((int)floor(inX), inRect.x, inRect.z - 1);
    int y = clamp((int)floor(inY), inRect.y, inRect.w - 1);
    return LoadPixel(inSource, y * inPitch + x, inFormat);
}

float4 SampleLinear(__global const float4* inSource, int inPitch, int inFormat, int4 inRect,
                    float inX, float inY) {
    float fx = inX - 0.5f, fy = inY - 0.5f;
    float x0f = floor(fx), y0f = floor(fy);
    float ax = fx - x0f, ay = fy - y0f;
    int x0 = clamp((int)x0f, inRect.x, inRect.z - 1), x1 = clamp((int)x0f + 1, inRect.x, inRect.z - 1);
    int y0 = clamp((int)y0f, inRect.y, inRect.w - 1), y1 = clamp((int)y0f + 1, inRect.y, inRect.w - 1);
    float4 top = mix(LoadPixel(inSource, y0 * inPitch + x0, inFormat),
                     LoadPixel(inSource, y0 * inPitch + x1, inFormat), ax);
    float4 bottom = mix(LoadPixel(inSource, y1 * inPitch + x0, inFormat),
                        LoadPixel(inSource, y1 * inPitch + x1, inFormat), ax);
    return mix(top, bottom, ay);
}

// Scales inSourceRect onto inDestRect (left, top, right, bottom in pixels);
// one work item per destination pixel of the rectangle.
__kernel void DKCopyRect(__global const float4* inSource, int inSourcePitch, int inSourceFormat,
                         int4 inSourceRect, __global float4* outDest, int inDestPitch,
                         int inDestFormat, int4 inDestRect, int inLinear) {
    int gx = get_global_id(0), gy = get_global_id(1);
    int dw = inDestRect.z - inDestRect.x, dh = inDestRect.w - inDestRect.y;
    if (gx >= dw || gy >= dh) return;
    float sx = inSourceRect.x + (gx + 0.5f) * (float)(inSourceRect.z - inSourceRect.x) / dw;
    float sy = inSourceRect.y + (gy + 0.5f) * (float)(inSourceRect.w - inSourceRect.y) / dh;
    float4 pixel = inLinear
        ? SampleLinear(inSource, inSourcePitch, inSourceFormat, inSourceRect, sx, sy)
        : SampleNearest(inSource, inSourcePitch, inSourceFormat, inSourceRect, sx, sy);
    StorePixel(outDest, (inDestRect.y + gy) * inDestPitch + inDestRect.x + gx, inDestFormat, pixel);
}

// Straight-alpha "over": the layer, its alpha times inOpacity, over the base.
__kernel void DKCompositeOver(__global const float4* inLayer, int inLayerPitch, int inLayerFormat,
                              __global float4* ioBase, int inBasePitch, int inBaseFormat,
                              float inOpacity, int inWidth, int inHeight) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inWidth || y >= inHeight) return;
    float4 top = LoadPixel(inLayer, y * inLayerPitch + x, inLayerFormat);
    float4 base = LoadPixel(ioBase, y * inBasePitch + x, inBaseFormat);
    float a = clamp(top.w, 0.0f, 1.0f) * inOpacity;
    float b = clamp(base.w, 0.0f, 1.0f) * (1.0f - a);
    float alpha = a + b;
    float3 colour = alpha > 0.0f ? (top.xyz * a + base.xyz * b) / alpha : (float3)(0.0f);
    StorePixel(ioBase, y * inBasePitch + x, inBaseFormat, (float4)(colour, alpha));
}

// Rows of the other field become the mean of the kept rows above and below.
__kernel void DKDeinterlace(__global float4* ioFrame, int inPitch, int inFormat, int inKeptParity,
                            int inWidth, int inHeight) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inWidth || y >= inHeight || (y & 1) == inKeptParity) return;
    int above = y - 1, below = y + 1;
    if (above < 0) above = below;
    if (below >= inHeight) below = above;
    if (above < 0 || above >= inHeight) return;
    float4 mean = (LoadPixel(ioFrame, above * inPitch + x, inFormat) +
                   LoadPixel(ioFrame, below * inPitch + x, inFormat)) * 0.5f;
    StorePixel(ioFrame, y * inPitch + x, inFormat, mean);
}

// Bytes b, g, r, 255: colours premultiplied by alpha over black.
__kernel void DKConvertToBGRX8(__global const float4* inSource, int inSourcePitch,
                               int inSourceFormat, __global uchar4* outDest, int inDestPitch,
                               int inWidth, int inHeight) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inWidth || y >= inHeight) return;
    float4 pixel = LoadPixel(inSource, y * inSourcePitch + x, inSourceFormat);
    float s = clamp(pixel.w, 0.0f, 1.0f) * 255.0f;
    float3 c = clamp(pixel.xyz, 0.0f, 1.0f) * s + 0.5f;
    outDest[y * inDestPitch + x] = (uchar4)((uchar)c.x, (uchar)c.y, (uchar)c.z, 255);
}

__kernel void DKConvertFloat(__global const float4* inSource, int inSourcePitch, int inSourceFormat,
                             __global float4* outDest, int inDestPitch, int inDestFormat,
                             int inOpaque, int inWidth, int inHeight) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inWidth || y >= inHeight) return;
    float4 pixel = LoadPixel(inSource, y * inSourcePitch + x, inSourceFormat);
    StorePixel(outDest, y * inDestPitch + x, inDestFormat, Premultiplied(pixel, inOpaque));
}

__kernel void DKFill(__global float4* outDest, int inPitch, int inFormat, int4 inRect,
                     float4 inColor) {
    int x = inRect.x + get_global_id(0), y = inRect.y + get_global_id(1);
    if (x >= inRect.z || y >= inRect.w) return;
    StorePixel(outDest, y * inPitch + x, inFormat, inColor);
}

__kernel void DKCopyToImage(__global const float4* inSource, int inSourcePitch, int inSourceFormat,
                            __write_only image2d_t outImage, int inOpaque, int inWidth,
                            int inHeight) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inWidth || y >= inHeight) return;
    float4 pixel = Premultiplied(LoadPixel(inSource, y * inSourcePitch + x, inSourceFormat), inOpaque);
    write_imagef(outImage, (int2)(x, y), pixel.zyxw);
}

// Values that half floats hold exactly.
float4 TestPatternValue(int x, int y) {
    return (float4)((x & 15) / 16.0f, (y & 15) / 16.0f, ((x + y) & 31) / 32.0f, 1.0f);
}

__kernel void DKWriteTestPattern(__global float4* outDest, int inPitch, int inFormat, int inWidth,
                                 int inHeight) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inWidth || y >= inHeight) return;
    StorePixel(outDest, y * inPitch + x, inFormat, TestPatternValue(x, y));
}

__kernel void DKCountTestPatternMismatches(__global const float4* inSource, int inPitch,
                                           int inFormat, int inWidth, int inHeight,
                                           __global int* outMismatches) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inWidth || y >= inHeight) return;
    if (any(LoadPixel(inSource, y * inPitch + x, inFormat) != TestPatternValue(x, y)))
        atomic_inc(outMismatches);
}
)CL";

}  // namespace DK
