// HostFrame: filling the library's host frames from decoded pictures.
#include "HostFrame.h"

#include <Lumenpane/platform/FK/FrameInterfaces.h>
#include <Lumenpane/platform/FK/HostFrameLayout.h>
#include <Lumenpane/platform/PX/VideoFrames.h>

namespace play {
namespace {

PlaneView ViewOf(std::uint8_t* pixels, const FK::HostFrameLayout& layout) {
    PlaneView view;
    for (int plane = 0; plane < layout.planeCount; ++plane) {
        const FK::PlaneLayout& planeLayout = layout.planes[plane];
        std::uint8_t* first = pixels + planeLayout.offset;
        if (layout.bottomUp) {
            view.data[plane] =
                first + static_cast<std::ptrdiff_t>(planeLayout.rows - 1) * planeLayout.rowBytes;
            view.stride[plane] = -planeLayout.rowBytes;
        } else {
            view.data[plane] = first;
            view.stride[plane] = planeLayout.rowBytes;
        }
    }
    return view;
}

}  // namespace

ZL::InterfaceRef<FK::IVideoFrame> MakeHostFrame(const AVFrame& picture,
                                                const PictureDescription& source,
                                                const FramePlan& plan, std::int64_t index,
                                                PictureWriter& writer) {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    if (PX::CreateVideoFrame(frame, plan.target.format, picture.width, picture.height,
                             source.aspect, false, false) < 0)
        return {};
    const ZL::InterfaceRef<FK::IHostPixelBuffer> buffer(frame);
    const std::optional<FK::HostFrameLayout> layout =
        FK::GetHostFrameLayout(plan.target.format, picture.width, picture.height);
    if (!buffer || !layout) return {};
    if (!writer.Write(picture, source, plan,
                      ViewOf(static_cast<std::uint8_t*>(buffer->GetPixels()), *layout)))
        return {};
    frame->SetFieldType(source.fieldType);
    frame->SetCarriedAttributeA(index);
    frame->SetCarriedAttributeB(kPlayerFrameTag);
    return frame;
}

std::int64_t PictureIndexOf(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    return frame ? frame->GetCarriedAttributeA() : -1;
}

}  // namespace play
