// Implements the preparation of device frames: deinterlacing, the
// decision to compose, and composing into a viewport-sized frame.
#include "display/DevicePreparation.h"

#include "DK/FrameKernels.h"
#include "DK/GPUVideoFrame.h"
#include "FK/FrameInterfaces.h"
#include "SV/RenderVRViewGPU.h"
#include "ZL/Exception.h"
#include "display/FieldSelection.h"
#include "display/Magnification.h"
#include "geometry/ViewportGeometry.h"

namespace LP {

namespace {

// Turns a device frame request into the frame to draw: either the frame itself, after optional
// deinterlacing, or a new viewport-sized frame with the picture scaled into it. PrepareDeviceFrame
// selects the field first, because the plan and the copy both work on the deinterlaced frame. It
// then asks PlanDeviceFrame, and only on the composing path creates a frame, fills around the
// picture and copies. Failed device calls come back as a null frame, while missing interfaces
// throw.
constexpr float kByteScale = 255.0f;

// Works on a copy because DeinterlaceFrame changes its argument in place, and the request's own
// frame must stay as it was. Each failing step gives an empty reference, which PrepareDeviceFrame
// passes on.
ZL::InterfaceRef<FK::IVideoFrame> Deinterlaced(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                               int field, qrvmediatypes::RenderQuality quality) {
    ZL::InterfaceRef<FK::IVideoFrame> copy;
    if (frame->CreateSimilarFrame(copy) < 0 || !copy) return {};
    if (DK::CopyFrame(frame, copy, quality) < 0) return {};
    if (DK::DeinterlaceFrame(copy, field) < 0) return {};
    return copy;
}

// Scales fractions of the frame to pixels, edge by edge: a source from 0.25 to 0.75 of a
// 1920-pixel width becomes 480 to 1440.
ZL::ParamRect<CRect> SourcePixels(ZL::ParamRect<float> sourceRect, std::int32_t width,
                                  std::int32_t height) {
    return ZL::ParamRect<CRect>(
        RoundToNearest(sourceRect.left * width), RoundToNearest(sourceRect.top * height),
        RoundToNearest(sourceRect.right * width), RoundToNearest(sourceRect.bottom * height));
}

// Subtracts dx and dy, which expresses rect relative to an origin at that point.
ZL::ParamRect<CRect> Offset(ZL::ParamRect<CRect> rect, std::int32_t dx, std::int32_t dy) {
    return ZL::ParamRect<CRect>(rect.left - dx, rect.top - dy, rect.right - dx, rect.bottom - dy);
}

// Fills the whole of composed with the background and the picture's area
// with transparent black.
bool FillAroundPicture(const ZL::InterfaceRef<FK::IVideoFrame>& composed,
                       ZL::ParamRect<CRect> picture, ZL::ParamColor<unsigned long> background) {
    const ZL::InterfaceRef<FK::IGPUVideoFrame> gpu(composed);
    const ZL::InterfaceRef<FK::IGPUPixelBuffer> buffer(composed);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(composed);
    if (!gpu || !buffer || !layout) throw ZL::NullInterfaceException();
    const ZL::ParamRect<CRect> bounds = composed->GetBounds();
    const std::int32_t w = bounds.Width(), h = bounds.Height();
    float colour[4];
    BackgroundColourOf(background, colour);
    const auto device = gpu->GetDevice();
    // The order matters: the background covers the whole frame first, so clearing the picture's
    // area must come second. A failed first fill skips the second.
    return DK::FillWithColor(device, buffer->GetDevicePointer(), layout->GetRowBytes(),
                             composed->GetPixelFormat(), w, h, ZL::ParamRect<CRect>(0, 0, w, h),
                             colour) >= 0 &&
           DK::FillWithTransparentBlack(device, buffer->GetDevicePointer(), layout->GetRowBytes(),
                                        composed->GetPixelFormat(), w, h, picture) >= 0;
}

}  // namespace

DevicePlan PlanDeviceFrame(ZL::ParamRect<CRect> bounds, bool magnified, int quality, bool single,
                           bool hasVRContext, std::uint32_t maxTextureSize) {
    // This test comes before the size test, so an unmagnified frame at high quality is composed
    // even when it is alone and would fit a texture.
    if (!magnified && quality >= qrvmediatypes::kRenderQuality_High) return DevicePlan::kCompose;
    // The comparison is strict: with a limit of 16384, a frame 16384 wide is composed and one
    // 16383 wide may be drawn directly.
    const bool fits = static_cast<std::uint32_t>(bounds.Width()) < maxTextureSize &&
                      static_cast<std::uint32_t>(bounds.Height()) < maxTextureSize;
    return single && fits && !hasVRContext ? DevicePlan::kDrawDirectly : DevicePlan::kCompose;
}

void BackgroundColourOf(ZL::ParamColor<unsigned long> colour, float outColour[4]) {
    // A byte of 51 becomes 51 / 255 = 0.2.
    outColour[0] = colour.Blue() / kByteScale;
    outColour[1] = colour.Green() / kByteScale;
    outColour[2] = colour.Red() / kByteScale;
    outColour[3] = 1.0f;
}

ZL::InterfaceRef<FK::IVideoFrame> PrepareDeviceFrame(FrameDrawRequest& request,
                                                     ZL::ParamRect<CRect> viewport, bool single,
                                                     const boost::shared_ptr<DK::Device>& device,
                                                     std::uint32_t maxTextureSize) {
    ZL::InterfaceRef<FK::IVideoFrame> frame = request.frame;
    if (!frame) throw ZL::NullInterfaceException();
    if (!device) return frame;
    if (const std::optional<int> field =
            SelectedField(frame->GetFieldType(), request.fieldDisplay)) {
        frame = Deinterlaced(frame, *field, request.quality);
        if (!frame) return {};
    }
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    const qrvmediatypes::PixelAspectRatio aspect = frame->GetPixelAspectRatio();
    // Starts as the whole viewport and is adjusted in place by destRect; both the magnification
    // test and the fit below use the adjusted rectangle.
    ZL::ParamRect<CRect> target = viewport;
    ScaleToDestination(request.destRect, target);
    const bool magnified = IsMagnified(request.sourceRect, bounds, aspect, target);
    if (PlanDeviceFrame(bounds, magnified, request.quality, single, bool(request.vrContext),
                        maxTextureSize) == DevicePlan::kDrawDirectly)
        return frame;

    ZL::InterfaceRef<FK::IVideoFrame> composed;
    // The new frame keeps the source's pixel format but has square pixels and no fields, since
    // FitFrameInView accounts for the source's aspect and the field was chosen above.
    if (DK::CreateGPUVideoFrame(composed, device, frame->GetPixelFormat(), viewport.Width(),
                                viewport.Height(), qrvmediatypes::kPixelAspectRatio_Square,
                                qrvmediatypes::kFieldType_Progressive, ZL::ParamPoint<CPoint>(0, 0),
                                0, 0, nullptr, nullptr) < 0)
        return {};
    // The VR renderer gets the source, the composed frame and the background colour, so the flat
    // fit, fill and copy below are skipped.
    if (request.vrContext)
        return SV::RenderVRViewGPU(device, frame, composed, request.backgroundColor,
                                   request.vrContext) < 0
                   ? nullptr
                   : composed;
    const ZL::ParamRect<CRect> picture = FitFrameInView(bounds, aspect, target, request.sourceRect);
    // The composed frame starts at (0, 0) while the picture is placed in viewport coordinates:
    // with the viewport's left at 100, a picture starting at 110 starts at 10 here.
    const ZL::ParamRect<CRect> inComposed = Offset(picture, viewport.left, viewport.top);
    // A picture that covers the viewport exactly needs no fill, because the copy then writes the
    // whole frame.
    if (picture != viewport && !FillAroundPicture(composed, inComposed, request.backgroundColor))
        return {};
    if (DK::CopyFrameRect(frame, SourcePixels(request.sourceRect, bounds.Width(), bounds.Height()),
                          composed, inComposed, request.quality) < 0)
        return {};
    // The composed frame already holds the picture at its place, so applying the old destination
    // again while drawing would shrink or move it twice.
    request.destRect = kFullRectangle;
    return composed;
}

}  // namespace LP
