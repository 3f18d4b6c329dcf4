// Implements making host video frames and writable copies of them.
#include "PX/VideoFrames.h"

#include <optional>

#include "FK/FrameInterfaces.h"
#include "FK/HostVideoFrame.h"
#include "PX/PictureConversion.h"
#include "PX/PictureView.h"

namespace PX {

namespace {

// References to the object besides the one the caller holds.
std::int32_t OtherReferences(FK::IVideoFrame& frame) {
    // AddRef's result counts the caller's reference and the one just added, so both are taken off:
    // a frame held only by the caller gives 2 - 2 = 0.
    const std::int32_t count = frame.AddRef();
    frame.Release();
    return count - 2;
}

}  // namespace

std::int32_t CreateVideoFrame(ZL::InterfaceRef<FK::IVideoFrame>& outFrame,
                              qrvmediatypes::PixelFormat format, std::int32_t width,
                              std::int32_t height, qrvmediatypes::PixelAspectRatio aspect,
                              bool reservedA, bool reservedB) {
    // Cleared before the checks, so a refused call leaves no earlier frame in outFrame.
    outFrame.reset();
    if (reservedA || reservedB) return FK::kResultFailure;
    return FK::CreateHostVideoFrame(outFrame, format, width, height, aspect);
}

ZL::InterfaceRef<FK::IVideoFrame> MakeWriteableVideoFrame(
    const ZL::InterfaceRef<FK::IVideoFrame>& frame, qrvmediatypes::RenderQuality quality) {
    if (!frame) return nullptr;
    // Counted before the interface queries below add references of their own.
    const bool shared = OtherReferences(*frame) > 0;
    const ZL::InterfaceRef<FK::IHostPixelBuffer> pixels(frame);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(frame);
    if (!pixels || !layout || !pixels->GetPixels()) return nullptr;
    // This test follows the pixel check, so a frame without host pixels gives null even when
    // nobody else holds it.
    if (!shared) return frame;

    ZL::InterfaceRef<FK::IVideoFrame> copy;
    // Only the width and height are passed on, so the copy's bounds start at (0, 0) wherever the
    // frame's own start.
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    if (CreateVideoFrame(copy, frame->GetPixelFormat(), bounds.Width(), bounds.Height(),
                         frame->GetPixelAspectRatio(), false, false) < 0)
        return nullptr;
    const std::optional<PictureView> from = ViewOfFrame(frame);
    const std::optional<PictureView> to = ViewOfFrame(copy);
    if (!from || !to) return nullptr;
    CopyPicture(*from, *to);
    // CreateVideoFrame takes neither a field type nor carried attributes, so they are set here;
    // without this an interlaced frame's copy would be marked progressive.
    copy->SetFieldType(frame->GetFieldType());
    copy->SetCarriedAttributeA(frame->GetCarriedAttributeA());
    copy->SetCarriedAttributeB(frame->GetCarriedAttributeB());
    return copy;
}

}  // namespace PX
