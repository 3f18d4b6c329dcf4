// Implements host-memory video frames.
#include "FK/HostVideoFrame.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "ZL/Allocator.h"

namespace FK {

namespace {

// Builds video frames over one zeroed, aligned block of host memory. CreateHostVideoFrame asks for
// the layout, allocates the pixels and hands both to a HostVideoFrame, which owns the block from
// then on and releases it through AlignedFree, because aligned_alloc memory must go back through
// std::free. Format, bounds, aspect and buffer are fixed at construction. The field type and the
// two carried attributes can change later, through setters that take no lock.
struct AlignedFree {
    void operator()(std::uint8_t* pixels) const { std::free(pixels); }
};
using PixelStore = std::unique_ptr<std::uint8_t, AlignedFree>;

// The layout's bytes and the slack after them; both are multiples of
// kRowAlignment, as aligned_alloc requires.
PixelStore AllocateZeroedPixels(std::size_t totalBytes) {
    const std::size_t bytes = totalBytes + kBufferSlackBytes;
    PixelStore pixels(static_cast<std::uint8_t*>(std::aligned_alloc(kRowAlignment, bytes)));
    // The slack is cleared along with the planes, so a read just past the last row finds zeros.
    if (pixels) std::memset(pixels.get(), 0, bytes);
    return pixels;
}

class HostVideoFrame final : public ZL::CountedObject<IVideoFrame, IHostPixelBuffer,
                                                      IPixelBufferLayout, IPaddedHostPixelBuffer>,
                             public ZL::Allocated<HostVideoFrame> {
public:
    // Keeps only the first plane's stride from the layout. For planar 4:2:0 the chroma offsets and
    // strides are not stored; GetHostFrameLayout yields them again from the same format and size.
    HostVideoFrame(qrvmediatypes::PixelFormat format, std::int32_t width, std::int32_t height,
                   qrvmediatypes::PixelAspectRatio aspect, const HostFrameLayout& layout,
                   PixelStore pixels)
        : mFormat(format),
          mBounds(0, 0, width, height),
          mAspect(aspect),
          mRowBytes(layout.planes[0].rowBytes),
          mPixels(std::move(pixels)) {}

    ZL::ParamRect<CRect> GetBounds() const override { return mBounds; }
    qrvmediatypes::PixelAspectRatio GetPixelAspectRatio() const override { return mAspect; }
    qrvmediatypes::PixelFormat GetPixelFormat() const override { return mFormat; }
    qrvmediatypes::FieldType GetFieldType() const override { return mFieldType; }
    void SetFieldType(qrvmediatypes::FieldType fieldType) override { mFieldType = fieldType; }
    CarriedAttribute GetCarriedAttributeA() const override { return mAttributeA; }
    void SetCarriedAttributeA(CarriedAttribute value) override { mAttributeA = value; }
    CarriedAttribute GetCarriedAttributeB() const override { return mAttributeB; }
    void SetCarriedAttributeB(CarriedAttribute value) override { mAttributeB = value; }

    // The new frame gets a zeroed buffer of its own, not this frame's picture, and its bounds
    // start at (0, 0). Field type and attributes are no parameters of CreateHostVideoFrame, so
    // they are set afterwards, once success means that outFrame is not null.
    std::int32_t CreateSimilarFrame(ZL::InterfaceRef<IVideoFrame>& outFrame) override {
        const std::int32_t status =
            CreateHostVideoFrame(outFrame, mFormat, mBounds.Width(), mBounds.Height(), mAspect);
        if (status < 0) return status;
        outFrame->SetFieldType(mFieldType);
        outFrame->SetCarriedAttributeA(mAttributeA);
        outFrame->SetCarriedAttributeB(mAttributeB);
        return status;
    }

    // Points at the first stored row, which is the bottom picture row for packed 4:4:4. The frame
    // keeps ownership, so the pointer is good only while the frame lives.
    void* GetPixels() const override { return mPixels.get(); }
    std::int32_t GetRowBytes() const override { return mRowBytes; }

private:
    const qrvmediatypes::PixelFormat mFormat;
    const ZL::ParamRect<CRect> mBounds;
    const qrvmediatypes::PixelAspectRatio mAspect;
    const std::int32_t mRowBytes;
    const PixelStore mPixels;
    qrvmediatypes::FieldType mFieldType = qrvmediatypes::kFieldType_Progressive;
    CarriedAttribute mAttributeA = 0;
    CarriedAttribute mAttributeB = 0;
};

}  // namespace

std::int32_t CreateHostVideoFrame(ZL::InterfaceRef<IVideoFrame>& outFrame,
                                  qrvmediatypes::PixelFormat format, std::int32_t width,
                                  std::int32_t height, qrvmediatypes::PixelAspectRatio aspect) {
    // Cleared first, so that both failure returns below leave a null frame instead of the one
    // passed in.
    outFrame.reset();
    const std::optional<HostFrameLayout> layout = GetHostFrameLayout(format, width, height);
    if (!layout) return kResultFailure;
    // Example: a 5 × 2 UYVY frame uses 12 bytes a row, padded to 64, so totalBytes is 128 and the
    // block takes 192 with its slack.
    PixelStore pixels = AllocateZeroedPixels(layout->totalBytes);
    if (!pixels) return kResultFailure;
    outFrame = ZL::InterfaceRef<IVideoFrame>(
        new HostVideoFrame(format, width, height, aspect, *layout, std::move(pixels)));
    return kResultOK;
}

}  // namespace FK
