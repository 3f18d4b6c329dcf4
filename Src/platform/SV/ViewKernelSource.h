// The program "SphereViewKernels": the flat view of an equirectangular
// device frame, after the device library's LoadPixel and StorePixel
// (DK::kDevicePixelAccessSource). Pixels are four floats b, g, r, a stored
// as half floats (layout 0) or single floats (layout 1), rows inPitch
// pixels apart, top row first; half floats are stored rounding toward
// zero, so a background colour is stored as the device's fills store it.
// The camera basis and the longitude/latitude-to-pixel mapping come from
// ViewProjection (ViewProjection.h), computed on the host.
#pragma once

namespace SV {

constexpr const char* kViewKernelsModuleName = "SphereViewKernels";
constexpr const char* kRenderViewKernelName = "SVRenderView";

constexpr const char* kViewKernelsSource = R"CL(
int PictureColumn(int inX, int inWidth, int inWraps) {
    if (!inWraps) return clamp(inX, 0, inWidth - 1);
    return ((inX % inWidth) + inWidth) % inWidth;
}

// inPicture is inPictureSize.x × inPictureSize.y pixels; inMapping holds
// columnsPerRadian, columnAtCentre, rowsPerRadian, rowAtCentre and
// inHalfSpans the half longitude and latitude spans, in radians.
__kernel void SVRenderView(__global const float4* inPicture, int inPicturePitch,
                           int inPictureLayout, int2 inPictureSize, int inWraps,
                           __global float4* outView, int inViewPitch, int inViewLayout,
                           int2 inViewSize, float4 inCorner, float4 inColumnStep,
                           float4 inRowStep, float4 inMapping, float2 inHalfSpans,
                           float4 inBackground) {
    int x = get_global_id(0), y = get_global_id(1);
    if (x >= inViewSize.x || y >= inViewSize.y) return;
    float3 d = inCorner.xyz + (float)x * inColumnStep.xyz + (float)y * inRowStep.xyz;
    float longitude = atan2(d.x, d.z);
    // A direction is about the view's width over tan(half the field of
    // view) long: its squares overflow only for fields of view below
    // 1e-12 degrees, so the plain root serves (hypot costs a third of the
    // kernel's time here).
    float latitude = atan2(d.y, sqrt(d.x * d.x + d.z * d.z));
    float4 pixel = inBackground;
    if (fabs(longitude) <= inHalfSpans.x && fabs(latitude) <= inHalfSpans.y) {
        float u = longitude * inMapping.x + inMapping.y;
        float v = inMapping.w - latitude * inMapping.z;
        float column = floor(u), row = floor(v);
        float fx = u - column, fy = v - row;
        int x0 = PictureColumn((int)column, inPictureSize.x, inWraps);
        int x1 = PictureColumn((int)column + 1, inPictureSize.x, inWraps);
        int y0 = clamp((int)row, 0, inPictureSize.y - 1);
        int y1 = clamp((int)row + 1, 0, inPictureSize.y - 1);
        float4 top = mix(LoadPixel(inPicture, y0 * inPicturePitch + x0, inPictureLayout),
                         LoadPixel(inPicture, y0 * inPicturePitch + x1, inPictureLayout), fx);
        float4 bottom = mix(LoadPixel(inPicture, y1 * inPicturePitch + x0, inPictureLayout),
                            LoadPixel(inPicture, y1 * inPicturePitch + x1, inPictureLayout), fx);
        pixel = mix(top, bottom, fy);
    }
    StorePixel(outView, y * inViewPitch + x, inViewLayout, pixel);
}
)CL";

}  // namespace SV
