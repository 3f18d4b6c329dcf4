// Implements field-aware frame copies.
#include "PX/VideoFrameManipulators.h"

#include <algorithm>
#include <optional>

#include "FK/FrameInterfaces.h"
#include "PX/OwnedPicture.h"
#include "PX/PictureConversion.h"
#include "PX/PictureView.h"
#include "PX/VideoFrames.h"
#include "RC/RasterCore.h"

namespace PX {
namespace VideoFrameManipulators {

namespace {

constexpr int kUpperField = 0;
constexpr int kLowerField = 1;

bool IsInterlaced(qrvmediatypes::FieldType fieldType) {
    return fieldType == qrvmediatypes::kFieldType_UpperFieldFirst ||
           fieldType == qrvmediatypes::kFieldType_LowerFieldFirst;
}

bool IsPlanarFramePicture(const PictureView& view) {
    return view.layout == SampleLayout::kPlanar420 && !view.fieldPicture;
}

// Chroma row j of a frame picture covers picture rows 2j and 2j + 1, which
// are row j of each field: it becomes the mean of the two fields' rows
// (the upper field's alone where the lower field has no row j).
void MergeFieldChroma(const PictureView& upper, const std::optional<PictureView>& lower,
                      const PictureView& frame) {
    for (int p = 1; p < 3; ++p) {
        const PlaneView& out = frame.planes[p];
        for (std::int32_t j = 0; j < out.rows; ++j) {
            const std::uint8_t* a = upper.planes[p].top + j * upper.planes[p].stride;
            const std::uint8_t* b =
                lower && j < lower->height ? lower->planes[p].top + j * lower->planes[p].stride : a;
            RC_AverageRows(a, b, out.top + j * out.stride, out.usedBytes);
        }
    }
}

// Each field of a planar frame picture is made as a 4:2:2 picture of its
// own; its luma rows go straight into the frame, its chroma rows are merged.
std::int32_t CopyFieldsIntoFramePicture(const PictureView& src, const PictureView& dst,
                                        qrvmediatypes::RenderQuality quality) {
    std::optional<OwnedPicture> fields[2];
    for (int parity : {kUpperField, kLowerField}) {
        const auto srcField = FieldOf(src, parity);
        const auto dstField = FieldOf(dst, parity);
        if (!srcField || !dstField) continue;
        fields[parity].emplace(SampleLayout::kPlanar422, dst.coding, dstField->width,
                               dstField->height);
        if (!fields[parity]->IsValid()) return FK::kResultFailure;
        PictureView made = fields[parity]->View();
        made.centredChroma = dst.centredChroma;
        const std::int32_t status = ConvertPicture(*srcField, made, quality);
        if (status < 0) return status;
        for (std::int32_t r = 0; r < dstField->height; ++r)
            std::copy_n(made.planes[0].top + r * made.planes[0].stride,
                        dstField->planes[0].usedBytes,
                        dstField->planes[0].top + r * dstField->planes[0].stride);
    }
    if (!fields[kUpperField]) return FK::kResultFailure;
    std::optional<PictureView> lower;
    if (fields[kLowerField]) lower = fields[kLowerField]->View();
    MergeFieldChroma(fields[kUpperField]->View(), lower, dst);
    return FK::kResultOK;
}

std::int32_t CopyFieldByField(const PictureView& src, const PictureView& dst,
                              qrvmediatypes::RenderQuality quality) {
    if (IsPlanarFramePicture(dst)) return CopyFieldsIntoFramePicture(src, dst, quality);
    for (int parity : {kUpperField, kLowerField}) {
        const auto srcField = FieldOf(src, parity);
        const auto dstField = FieldOf(dst, parity);
        if (!dstField) continue;
        // A one-row source has no lower field: its upper field fills both.
        const auto& from = srcField ? srcField : FieldOf(src, kUpperField);
        const std::int32_t status = ConvertPicture(*from, *dstField, quality);
        if (status < 0) return status;
    }
    return FK::kResultOK;
}

// One picture into all of dst. A field picture is written by fields from a
// progressive working copy of dst's size, so each field gets its own rows.
std::int32_t CopyWhole(const PictureView& picture, const PictureView& dst,
                       qrvmediatypes::RenderQuality quality) {
    if (!dst.fieldPicture) return ConvertPicture(picture, dst, quality);
    const OwnedPicture progressive(SampleLayout::kPlanar444Alpha, dst.coding, dst.width,
                                   dst.height);
    if (!progressive.IsValid()) return FK::kResultFailure;
    const std::int32_t status = ConvertPicture(picture, progressive.View(), quality);
    return status < 0 ? status : CopyFieldByField(progressive.View(), dst, quality);
}

// A frame's picture where libswscale may read and write it: the frame's own
// pixels when its buffer is padded, else a padded copy (written back to the
// frame by WriteBack).
class PaddedPicture {
public:
    PaddedPicture(const ZL::InterfaceRef<FK::IVideoFrame>& frame, const PictureView& view)
        : mView(view) {
        if (ZL::InterfaceRef<FK::IPaddedHostPixelBuffer>(frame)) return;
        const ZL::ParamRect<CRect> bounds = frame->GetBounds();
        if (CreateVideoFrame(mStaged, frame->GetPixelFormat(), bounds.Width(), bounds.Height(),
                             frame->GetPixelAspectRatio(), false, false) < 0)
            return;
        const std::optional<PictureView> staged = ViewOfFrame(mStaged);
        if (!staged) return;
        CopyPicture(view, *staged);
        mView = *staged;
    }

    bool IsValid(const ZL::InterfaceRef<FK::IVideoFrame>& frame) const {
        return mStaged || ZL::InterfaceRef<FK::IPaddedHostPixelBuffer>(frame);
    }
    const PictureView& View() const { return mView; }
    void WriteBack(const PictureView& frameView) const {
        if (mStaged) CopyPicture(mView, frameView);
    }

private:
    PictureView mView;
    ZL::InterfaceRef<FK::IVideoFrame> mStaged;
};

std::int32_t CopyPictures(const PictureView& from, const PictureView& to,
                          qrvmediatypes::RenderQuality quality, qrvmediatypes::FieldType fieldType,
                          bool toInterlaced) {
    const bool interlaced = IsInterlaced(fieldType);
    if (interlaced && !toInterlaced) {
        const int first =
            fieldType == qrvmediatypes::kFieldType_UpperFieldFirst ? kUpperField : kLowerField;
        const auto field = FieldOf(from, first);
        return CopyWhole(field ? *field : from, to, quality);
    }
    if (interlaced || from.fieldPicture) return CopyFieldByField(from, to, quality);
    return CopyWhole(from, to, quality);
}

}  // namespace

std::int32_t CopyFrameWithFields(const ZL::InterfaceRef<FK::IVideoFrame>& src,
                                 const ZL::InterfaceRef<FK::IVideoFrame>& dst,
                                 qrvmediatypes::RenderQuality quality,
                                 qrvmediatypes::FieldType fieldType) {
    const std::optional<PictureView> srcView = ViewOfFrame(src);
    const std::optional<PictureView> dstView = ViewOfFrame(dst);
    if (!srcView || !dstView) return FK::kResultFailure;
    const PaddedPicture from(src, *srcView);
    const PaddedPicture to(dst, *dstView);
    if (!from.IsValid(src) || !to.IsValid(dst)) return FK::kResultFailure;
    const std::int32_t status =
        CopyPictures(from.View(), to.View(), quality, fieldType, IsInterlaced(dst->GetFieldType()));
    if (status >= 0) to.WriteBack(*dstView);
    return status;
}

}  // namespace VideoFrameManipulators
}  // namespace PX
