// The host path of frame preparation: format choice, fitting the largest
// texture and deinterlacing.
#include "display/FramePreparation.h"

#include <algorithm>

#include "FK/FrameInterfaces.h"
#include "PX/RCPixelFormat.h"
#include "PX/VideoFrameManipulators.h"
#include "PX/VideoFrames.h"
#include "RC/RasterCore.h"
#include "SV/RenderVRView.h"
#include "ZL/Exception.h"
#include "display/FieldSelection.h"
#include "geometry/ViewportGeometry.h"
#include "qrvmediatypes/PixelFormatSelection.h"
#include "qrvmediatypes/PixelFormats.h"

namespace LP {
namespace {

using qrvmediatypes::FieldType;
using qrvmediatypes::PixelFormat;

// Makes the frame a plan asks for, without filling its pixels; empty when it cannot be created.
// The field type comes from the plan, since it may differ from the source's, while aspect ratio
// and carried attributes follow the source.
ZL::InterfaceRef<FK::IVideoFrame> MakeFrame(const ZL::InterfaceRef<FK::IVideoFrame>& source,
                                            const HostPreparation& plan) {
    ZL::InterfaceRef<FK::IVideoFrame> made;
    if (PX::CreateVideoFrame(made, plan.format, plan.width, plan.height,
                             source->GetPixelAspectRatio(), false, false) < 0 ||
        !made)
        return {};
    made->SetFieldType(plan.fieldType);
    made->SetCarriedAttributeA(source->GetCarriedAttributeA());
    made->SetCarriedAttributeB(source->GetCarriedAttributeB());
    return made;
}

// A BGRA frame of the given size for the 360-degree view of frame.
ZL::InterfaceRef<FK::IVideoFrame> MakeBGRAFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                                std::int32_t width, std::int32_t height) {
    HostPreparation plan;
    plan.format = qrvmediatypes::kPixelFormat_BGRA_4444_8u;
    plan.width = width;
    plan.height = height;
    plan.fieldType = frame->GetFieldType();
    return MakeFrame(frame, plan);
}

// A viewport-sized BGRA frame with the 360-degree view of the request. The
// view is rendered from BGRA pixels; a frame in another format is copied
// into BGRA first, and when that copy cannot be made the frame is passed on
// unchanged.
ZL::InterfaceRef<FK::IVideoFrame> RenderView(const FrameDrawRequest& request,
                                             ZL::ParamRect<CRect> viewport) {
    const ZL::InterfaceRef<FK::IVideoFrame>& frame = request.frame;
    ZL::InterfaceRef<FK::IVideoFrame> source = frame;
    if (frame->GetPixelFormat() != qrvmediatypes::kPixelFormat_BGRA_4444_8u) {
        const ZL::ParamRect<CRect> bounds = frame->GetBounds();
        source = MakeBGRAFrame(frame, bounds.Width(), bounds.Height());
        if (!source) return frame;
        // Unlike a BGRA frame that could not be made, a failed copy gives an empty result, because
        // the half-filled source must not be rendered.
        if (PX::VideoFrameManipulators::CopyFrameWithFields(frame, source, request.quality,
                                                            frame->GetFieldType()) < 0)
            return {};
    }
    ZL::InterfaceRef<FK::IVideoFrame> view =
        MakeBGRAFrame(frame, viewport.Width(), viewport.Height());
    if (!view || SV::RenderVRViewCPU(source, view, request.backgroundColor, request.vrContext) < 0)
        return {};
    return view;
}

// Works in place on the frame's pixels and replaces the caller's reference with the writeable
// frame. The plan's format and size must be those of the frame: they are when it was kept, and
// also when it was made from the plan.
bool Deinterlace(ZL::InterfaceRef<FK::IVideoFrame>& frame, const HostPreparation& plan,
                 qrvmediatypes::RenderQuality quality) {
    frame = PX::MakeWriteableVideoFrame(frame, quality);
    if (!frame) return false;
    // The pixels hold one progressive picture once this succeeds, so the frame must no longer
    // announce fields.
    frame->SetFieldType(qrvmediatypes::kFieldType_Progressive);
    ZL::InterfaceRef<FK::IHostPixelBuffer> pixels(frame);
    ZL::InterfaceRef<FK::IPixelBufferLayout> layout(frame);
    if (!pixels || !layout) throw ZL::NullInterfaceException();
    return RC_Deinterlace(pixels->GetPixels(), layout->GetRowBytes(),
                          PX::BEPixelFormatToRCPixelFormat(plan.format), plan.width, plan.height,
                          static_cast<RC_DeinterlaceField>(plan.field), quality) >= 0;
}

}  // namespace

// Decides everything from the frame's properties and touches no pixels. The steps build on each
// other: size and deinterlacing can change the format, and only the final format and size tell
// whether the frame can be kept.
HostPreparation PlanHostPreparation(PixelFormat format, std::int32_t width, std::int32_t height,
                                    FieldType fieldType, int fieldDisplay,
                                    qrvmediatypes::RenderQuality quality,
                                    const std::vector<PixelFormat>& hostFormats,
                                    std::uint32_t maxTextureSize) {
    HostPreparation plan;
    plan.format =
        qrvmediatypes::SelectNearestPixelFormat({format}, format, hostFormats, quality, true);
    plan.width = width;
    plan.height = height;
    const double limit = static_cast<double>(maxTextureSize);
    // The limit is widened to 64 bits so that the signed sizes are not converted to unsigned for
    // the comparison.
    if (width > static_cast<std::int64_t>(maxTextureSize) ||
        height > static_cast<std::int64_t>(maxTextureSize)) {
        // The smaller ratio serves both sides, which keeps the picture's shape: 8192 x 4320 with a
        // limit of 4096 gives min(0.5, 0.948) and so 4096 x 2160.
        const double scale = std::min(limit / width, limit / height);
        plan.width = RoundToNearest(scale * width);
        plan.height = RoundToNearest(scale * height);
    }
    const bool resized = plan.width != width || plan.height != height;
    const std::optional<int> field = SelectedField(fieldType, fieldDisplay);
    // Below the highest quality a selected field does not lead to deinterlacing here, and the
    // frame keeps its field type.
    plan.deinterlace = field && quality >= qrvmediatypes::kRenderQuality_Max;
    // Scaling and deinterlacing work on a 4:4:4 format. If this changes the format, the frame is
    // no longer kept, even at its original size.
    if (resized || plan.deinterlace)
        plan.format = qrvmediatypes::Select4444PixelFormat(plan.format, quality);
    plan.keep = plan.format == format && !resized;
    plan.fieldType = fieldType;
    if (plan.deinterlace) plan.field = *field;
    // A frame that is copied anyway goes straight into a progressive one when the first field is
    // shown, so no separate deinterlacing pass follows. A kept frame has no such copy and still
    // needs the pass.
    if (!plan.keep && plan.deinterlace && fieldDisplay == kShowFirstField) {
        plan.fieldType = qrvmediatypes::kFieldType_Progressive;
        plan.deinterlace = false;
    }
    return plan;
}

// Copies first and deinterlaces second, so the pass runs on the planned format and size. An empty
// result means a step failed; a missing frame throws instead.
ZL::InterfaceRef<FK::IVideoFrame> PrepareHostFrame(const FrameDrawRequest& request,
                                                   ZL::ParamRect<CRect> viewport,
                                                   const std::vector<PixelFormat>& hostFormats,
                                                   std::uint32_t maxTextureSize) {
    ZL::InterfaceRef<FK::IVideoFrame> frame = request.frame;
    if (!frame) throw ZL::NullInterfaceException();
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    const FieldType fieldType = frame->GetFieldType();
    // The 360-degree view leaves before any planning, so the format list, the texture limit and
    // the field selection do not apply to it.
    if (request.vrContext) return RenderView(request, viewport);
    const HostPreparation plan =
        PlanHostPreparation(frame->GetPixelFormat(), bounds.Width(), bounds.Height(), fieldType,
                            request.fieldDisplay, request.quality, hostFormats, maxTextureSize);
    if (!plan.keep) {
        ZL::InterfaceRef<FK::IVideoFrame> made = MakeFrame(frame, plan);
        if (!made) return {};
        // The copy gets the source's field type, not the plan's, which may already be progressive
        // for the new frame.
        if (PX::VideoFrameManipulators::CopyFrameWithFields(frame, made, request.quality,
                                                            fieldType) < 0)
            return {};
        frame = made;
    }
    if (plan.deinterlace && !Deinterlace(frame, plan, request.quality)) return {};
    return frame;
}

}  // namespace LP
