// HostFrame: filling the library's host frames from decoded pictures, and
// the frames kept for filling again.
#include "HostFrame.h"

extern "C" {
#include <libavutil/buffer.h>
}

#include <Lumenpane/platform/FK/FrameInterfaces.h>
#include <Lumenpane/platform/FK/HostFrameLayout.h>
#include <Lumenpane/platform/PX/VideoFrames.h>

namespace play {
namespace {

using FrameRef = ZL::InterfaceRef<FK::IVideoFrame>;

// The buffer of a picture in a host frame: its opaque is a reference to
// the frame, given back when the buffer goes.
void ReleaseFrame(void* opaque, std::uint8_t*) {
    // Only the reference is deleted here: the pixels belong to the frame and go when its last
    // holder lets go.
    delete static_cast<FrameRef*>(opaque);
}

// True when the caller's reference is the frame's only one: then nobody
// else can reach the frame, and it may be written.
bool IsOnlyHolder(const FrameRef& frame) {
    // AddRef returns the count after adding, so a sole reference shows as 2. The Release puts the
    // count back.
    const std::int32_t count = frame->AddRef();
    frame->Release();
    return count == 2;
}

}  // namespace

PlaneView ViewOf(std::uint8_t* pixels, const FK::HostFrameLayout& layout) {
    PlaneView view;
    for (int plane = 0; plane < layout.planeCount; ++plane) {
        const FK::PlaneLayout& planeLayout = layout.planes[plane];
        std::uint8_t* first = pixels + planeLayout.offset;
        // A bottom-up plane stores its top row last, so the view starts there and steps backwards.
        // With 4 rows of 16 bytes, data is offset + 48 and the stride is -16.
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

// Hands out a kept frame only when format, size and aspect match and the pool alone holds it. Its
// old pixels and attributes are still in it, so the caller must set them anew.
FrameRef HostFramePool::Take(qrvmediatypes::PixelFormat format, int width, int height,
                             qrvmediatypes::PixelAspectRatio aspect) {
    for (const auto& frame : mKept) {
        const ZL::ParamRect<CRect> bounds = frame->GetBounds();
        if (frame->GetPixelFormat() == format && bounds.right - bounds.left == width &&
            bounds.bottom - bounds.top == height && frame->GetPixelAspectRatio() == aspect &&
            IsOnlyHolder(frame))
            return frame;
    }
    FrameRef frame;
    if (PX::CreateVideoFrame(frame, format, width, height, aspect, false, false) < 0) return {};
    ++mCreated;
    // Once kKeptFrames are kept, further frames are handed out without being kept and go with
    // their last holder.
    if (mKept.size() < kKeptFrames) mKept.push_back(frame);
    return frame;
}

bool AttachHostFrame(AVFrame& picture, const FrameRef& frame, const FK::HostFrameLayout& layout) {
    const ZL::InterfaceRef<FK::IHostPixelBuffer> buffer(frame);
    if (!buffer) return false;
    auto* pixels = static_cast<std::uint8_t*>(buffer->GetPixels());
    // Owned here until av_buffer_create succeeds; from then on ReleaseFrame deletes it, so only
    // the failure path below may do so.
    auto* held = new FrameRef(frame);
    picture.buf[0] = av_buffer_create(pixels, static_cast<std::size_t>(layout.totalBytes),
                                      ReleaseFrame, held, 0);
    if (!picture.buf[0]) {
        delete held;
        return false;
    }
    // A second reference to the same buffer, by which AttachedHostFrame finds the frame again. The
    // frame is held until both references, and any copies of them, are gone.
    picture.opaque_ref = av_buffer_ref(picture.buf[0]);
    const PlaneView view = ViewOf(pixels, layout);
    for (int plane = 0; plane < layout.planeCount; ++plane) {
        picture.data[plane] = view.data[plane];
        picture.linesize[plane] = view.stride[plane];
    }
    return picture.opaque_ref != nullptr;
}

FrameRef AttachedHostFrame(const AVFrame& picture) {
    if (!picture.opaque_ref) return {};
    // The cast is unchecked: opaque_ref must have been set by AttachHostFrame. The caller gets a
    // reference of its own.
    return *static_cast<const FrameRef*>(av_buffer_get_opaque(picture.opaque_ref));
}

ZL::InterfaceRef<FK::IVideoFrame> HostFrameMaker::Make(const AVFrame& picture,
                                                       const PictureDescription& source,
                                                       const FramePlan& plan, std::int64_t index) {
    const qrvmediatypes::PixelFormat format = plan.target.format;
    FrameRef frame = AttachedHostFrame(picture);
    // The picture was read straight into a host frame of the target format, so only the tags are
    // set and no pixels are copied. Otherwise the picture is written into a frame from the pool.
    if (frame && !plan.convert && frame->GetPixelFormat() == format) {
        frame->SetFieldType(source.fieldType);
        frame->SetCarriedAttributeA(index);
        frame->SetCarriedAttributeB(kPlayerFrameTag);
        return frame;
    }
    frame = mPool.Take(format, picture.width, picture.height, source.aspect);
    if (!frame) return {};
    const ZL::InterfaceRef<FK::IHostPixelBuffer> buffer(frame);
    const std::optional<FK::HostFrameLayout> layout =
        FK::GetHostFrameLayout(format, picture.width, picture.height);
    if (!buffer || !layout) return {};
    // On failure the reference is simply dropped, and a frame the pool kept can be taken again.
    if (!mWriter.Write(picture, source, plan,
                       ViewOf(static_cast<std::uint8_t*>(buffer->GetPixels()), *layout)))
        return {};
    frame->SetFieldType(source.fieldType);
    frame->SetCarriedAttributeA(index);
    frame->SetCarriedAttributeB(kPlayerFrameTag);
    return frame;
}

}  // namespace play
