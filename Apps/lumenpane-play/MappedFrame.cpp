// MappedFrame: host frames over a file mapping.
#include "MappedFrame.h"

#include <Lumenpane/platform/FK/FrameInterfaces.h>
#include <Lumenpane/platform/FK/HostFrameLayout.h>
#include <Lumenpane/platform/PX/VideoFrames.h>

namespace play {
namespace {

// Presents a stretch of a file mapping as a host frame, so its pixels are used in place and not
// copied. MakeMappedFrame takes the row size from the host layout of the format and builds the
// object, which shares ownership of the mapping. Format, size, row size and pixel address are
// fixed at construction. The field type and the two carried attributes can change later, and they
// go along to a similar frame, while the pixels do not.
class MappedFrame final
    : public ZL::CountedObject<FK::IVideoFrame, FK::IHostPixelBuffer, FK::IPixelBufferLayout,
                               FK::IPaddedHostPixelBuffer> {
public:
    // mMapping is declared before mPixels and so is set first: mPixels must ask the member,
    // because the parameter has been moved from by then.
    MappedFrame(std::shared_ptr<const FileMapping> mapping, std::size_t offset,
                qrvmediatypes::PixelFormat format, int width, int height, std::int32_t rowBytes)
        : mMapping(std::move(mapping)),
          mPixels(mMapping->At(offset)),
          mFormat(format),
          mBounds(0, 0, width, height),
          mRowBytes(rowBytes) {}

    ZL::ParamRect<CRect> GetBounds() const override { return mBounds; }
    qrvmediatypes::PixelAspectRatio GetPixelAspectRatio() const override {
        return qrvmediatypes::kPixelAspectRatio_Square;
    }
    qrvmediatypes::PixelFormat GetPixelFormat() const override { return mFormat; }
    qrvmediatypes::FieldType GetFieldType() const override { return mFieldType; }
    void SetFieldType(qrvmediatypes::FieldType fieldType) override { mFieldType = fieldType; }
    FK::CarriedAttribute GetCarriedAttributeA() const override { return mAttributeA; }
    void SetCarriedAttributeA(FK::CarriedAttribute value) override { mAttributeA = value; }
    FK::CarriedAttribute GetCarriedAttributeB() const override { return mAttributeB; }
    void SetCarriedAttributeB(FK::CarriedAttribute value) override { mAttributeB = value; }

    // A frame of the library's own making, as the pixels of a similar frame
    // are the caller's to fill.
    std::int32_t CreateSimilarFrame(ZL::InterfaceRef<FK::IVideoFrame>& outFrame) override {
        const std::int32_t status =
            PX::CreateVideoFrame(outFrame, mFormat, mBounds.Width(), mBounds.Height(),
                                 qrvmediatypes::kPixelAspectRatio_Square, false, false);
        // On failure outFrame may hold no frame, so the settings are copied after this check.
        if (status < 0) return status;
        outFrame->SetFieldType(mFieldType);
        outFrame->SetCarriedAttributeA(mAttributeA);
        outFrame->SetCarriedAttributeB(mAttributeB);
        return status;
    }

    void* GetPixels() const override { return mPixels; }
    std::int32_t GetRowBytes() const override { return mRowBytes; }

private:
    // Held for its lifetime alone: mPixels points into the mapping and would dangle if this
    // reference went first.
    const std::shared_ptr<const FileMapping> mMapping;
    std::uint8_t* const mPixels;
    const qrvmediatypes::PixelFormat mFormat;
    const ZL::ParamRect<CRect> mBounds;
    const std::int32_t mRowBytes;
    qrvmediatypes::FieldType mFieldType = qrvmediatypes::kFieldType_Progressive;
    FK::CarriedAttribute mAttributeA = 0;
    FK::CarriedAttribute mAttributeB = 0;
};

}  // namespace

ZL::InterfaceRef<FK::IVideoFrame> MakeMappedFrame(std::shared_ptr<const FileMapping> mapping,
                                                  std::size_t offset,
                                                  qrvmediatypes::PixelFormat format, int width,
                                                  int height) {
    // The layout serves two ends: a format without one is turned away before the mapping is
    // touched, and the row size of its first plane becomes the frame's. The offset is not checked
    // against the mapping here.
    const auto layout = FK::GetHostFrameLayout(format, width, height);
    if (!layout) return {};
    return ZL::InterfaceRef<FK::IVideoFrame>(new MappedFrame(
        std::move(mapping), offset, format, width, height, layout->planes[0].rowBytes));
}

}  // namespace play
