// Implements making host video frames and writable copies of them.
#include "PX/VideoFrames.h"

#include <algorithm>
#include <cstring>

#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "FK/HostVideoFrame.h"

namespace PX {

namespace {

// References to the object besides the one the caller holds.
std::int32_t OtherReferences(FK::IVideoFrame& frame) {
    const std::int32_t count = frame.AddRef();
    frame.Release();
    return count - 2;
}

// Copies every stored row of every plane; false when the frame's buffers do
// not match its format's layout.
bool CopyPixels(const ZL::InterfaceRef<FK::IVideoFrame>& from,
                const ZL::InterfaceRef<FK::IVideoFrame>& to) {
    const ZL::InterfaceRef<FK::IHostPixelBuffer> fromPixels(from);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> fromLayout(from);
    const ZL::InterfaceRef<FK::IHostPixelBuffer> toPixels(to);
    if (!fromPixels || !fromLayout || !toPixels || !fromPixels->GetPixels()) return false;
    const ZL::ParamRect<CRect> bounds = from->GetBounds();
    const auto layout =
        FK::GetHostFrameLayout(from->GetPixelFormat(), bounds.Width(), bounds.Height());
    if (!layout || fromLayout->GetRowBytes() < layout->planes[0].usedRowBytes) return false;
    // A planar frame's planes follow the shared layout; a packed frame's
    // rows follow its own row bytes.
    if (!layout->planar) {
        const auto* source = static_cast<const std::uint8_t*>(fromPixels->GetPixels());
        auto* target = static_cast<std::uint8_t*>(toPixels->GetPixels());
        const FK::PlaneLayout& plane = layout->planes[0];
        for (std::int32_t row = 0; row < plane.rows; ++row)
            std::memcpy(target + static_cast<std::size_t>(row) * plane.rowBytes,
                        source + static_cast<std::size_t>(row) * fromLayout->GetRowBytes(),
                        plane.usedRowBytes);
        return true;
    }
    std::memcpy(toPixels->GetPixels(), fromPixels->GetPixels(), layout->totalBytes);
    return true;
}

}  // namespace

std::int32_t CreateVideoFrame(ZL::InterfaceRef<FK::IVideoFrame>& outFrame,
                              qrvmediatypes::PixelFormat format, std::int32_t width,
                              std::int32_t height, qrvmediatypes::PixelAspectRatio aspect,
                              bool reservedA, bool reservedB) {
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
    if (!shared) return frame;

    ZL::InterfaceRef<FK::IVideoFrame> copy;
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    if (CreateVideoFrame(copy, frame->GetPixelFormat(), bounds.Width(), bounds.Height(),
                         frame->GetPixelAspectRatio(), false, false) < 0)
        return nullptr;
    if (!CopyPixels(frame, copy)) return nullptr;
    copy->SetFieldType(frame->GetFieldType());
    copy->SetCarriedAttributeA(frame->GetCarriedAttributeA());
    copy->SetCarriedAttributeB(frame->GetCarriedAttributeB());
    return copy;
}

}  // namespace PX
