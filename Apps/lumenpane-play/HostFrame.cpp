// HostFrame: filling the library's host frames from decoded pictures, and
// the frames kept for filling again.
#include "HostFrame.h"

#include <Lumenpane/platform/FK/FrameInterfaces.h>
#include <Lumenpane/platform/FK/HostFrameLayout.h>
#include <Lumenpane/platform/PX/VideoFrames.h>

namespace play {
namespace {

// Fills host frames from decoded pictures and recycles the frames once their other users have let
// go. Make first asks Reusable for a kept frame that fits, creates one if there is none, then has
// the writer fill it through the plane view built here and stamps it with its picture number and
// tag. The kept list itself holds a reference to each of its frames, which is what the sole-holder
// test relies on.
PlaneView ViewOf(std::uint8_t* pixels, const FK::HostFrameLayout& layout) {
    PlaneView view;
    for (int plane = 0; plane < layout.planeCount; ++plane) {
        const FK::PlaneLayout& planeLayout = layout.planes[plane];
        std::uint8_t* first = pixels + planeLayout.offset;
        // The picture's top row lies last in memory, so the view starts there and steps backwards:
        // with 4 rows of 100 bytes it starts at byte 300 with stride -100.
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

// True when the caller's reference is the frame's only one: then nobody
// else can reach the frame, and it may be written.
bool IsOnlyHolder(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    // AddRef returns the count after adding one, so a sole reference reads 2.
    const std::int32_t count = frame->AddRef();
    frame->Release();
    return count == 2;
}

}  // namespace

ZL::InterfaceRef<FK::IVideoFrame> HostFrameMaker::Reusable(
    qrvmediatypes::PixelFormat format, int width, int height,
    qrvmediatypes::PixelAspectRatio aspect) const {
    // The loop variable must stay a reference: a copy would add a holder, and no frame would pass
    // IsOnlyHolder.
    for (const auto& frame : mKept) {
        const ZL::ParamRect<CRect> bounds = frame->GetBounds();
        if (frame->GetPixelFormat() == format && bounds.right - bounds.left == width &&
            bounds.bottom - bounds.top == height && frame->GetPixelAspectRatio() == aspect &&
            IsOnlyHolder(frame))
            return frame;
    }
    return {};
}

ZL::InterfaceRef<FK::IVideoFrame> HostFrameMaker::Make(const AVFrame& picture,
                                                       const PictureDescription& source,
                                                       const FramePlan& plan, std::int64_t index) {
    const qrvmediatypes::PixelFormat format = plan.target.format;
    ZL::InterfaceRef<FK::IVideoFrame> frame =
        Reusable(format, picture.width, picture.height, source.aspect);
    if (!frame) {
        if (PX::CreateVideoFrame(frame, format, picture.width, picture.height, source.aspect, false,
                                 false) < 0)
            return {};
        ++mCreated;
        // Once 16 frames are kept, further ones are handed out without being kept and go away with
        // their last user.
        if (mKept.size() < kKeptFrames) mKept.push_back(frame);
    }
    const ZL::InterfaceRef<FK::IHostPixelBuffer> buffer(frame);
    const std::optional<FK::HostFrameLayout> layout =
        FK::GetHostFrameLayout(format, picture.width, picture.height);
    if (!buffer || !layout) return {};
    if (!mWriter.Write(picture, source, plan,
                       ViewOf(static_cast<std::uint8_t*>(buffer->GetPixels()), *layout)))
        return {};
    // Set on every fill, because a reused frame still carries the values of its previous picture.
    frame->SetFieldType(source.fieldType);
    frame->SetCarriedAttributeA(index);
    frame->SetCarriedAttributeB(kPlayerFrameTag);
    return frame;
}

}  // namespace play
