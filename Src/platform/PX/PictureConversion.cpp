// Implements picture conversion: libswscale for what it does well, our own
// steps for the rest.
#include "PX/PictureConversion.h"

#include <cstring>

#include "FK/IVideoFrame.h"
#include "PX/OwnedPicture.h"
#include "PX/SampleConversion.h"
#include "PX/SwscaleScaling.h"

namespace PX {

namespace {

// Converts and scales one picture into another by picking a route in ConvertPicture, which calls
// itself on planar 4:4:4 intermediates. Equal shapes are copied, YUV sources that change model or
// coding go to ConvertFromYUV, VUYA layouts are unpacked before or packed after a planar step, and
// the rest goes to libswscale. The intermediates are OwnedPictures that live until their function
// returns, and a failed nested call passes its status up.
void CopyRows(const PlaneView& from, const PlaneView& to) {
    // Only usedBytes are copied, so the two strides may differ and the destination's padding is
    // left alone.
    for (std::int32_t r = 0; r < from.rows; ++r)
        std::memcpy(to.top + r * to.stride, from.top + r * from.stride, from.usedBytes);
}

// False for an RGB source even when dst is YUV, which leaves that conversion to the later steps of
// ConvertPicture.
bool ChangesColourModelOrCoding(const PictureView& src, const PictureView& dst) {
    return src.coding.yuv && src.coding != dst.coding;
}

// YUV into RGB, or into YUV of another coding: resampled into planar 4:4:4
// of the source's coding at the destination's size, then converted by our
// own equations.
std::int32_t ConvertFromYUV(const PictureView& src, const PictureView& dst,
                            qrvmediatypes::RenderQuality quality) {
    const bool toRGB = IsPackedRGBLayout(dst.layout);
    // A VUYA source of the right size needs no resampling, so WriteRGB can read it without an
    // intermediate.
    if (toRGB && IsVUYALayout(src.layout) && src.width == dst.width && src.height == dst.height) {
        WriteRGB(src, dst);
        return FK::kResultOK;
    }
    const OwnedPicture planar(SampleLayout::kPlanar444Alpha, src.coding, dst.width, dst.height);
    if (!planar.IsValid()) return FK::kResultFailure;
    // The intermediate has the source's coding, so ChangesColourModelOrCoding is false for this
    // call and it cannot lead back here.
    const std::int32_t status = ConvertPicture(src, planar.View(), quality);
    if (status < 0) return status;
    if (toRGB) {
        WriteRGB(planar.View(), dst);
        return FK::kResultOK;
    }
    if (!dst.coding.yuv) return FK::kResultFailure;
    // Recodes the samples in place, but planar's own view still names the old coding. The
    // relabelled copy is what goes on; with the old label the next ConvertPicture would enter this
    // function again.
    RecodeYUV(planar.View(), dst.coding);
    PictureView recoded = planar.View();
    recoded.coding = dst.coding;
    return ConvertPicture(recoded, dst, quality);
}

}  // namespace

bool HaveSameShape(const PictureView& a, const PictureView& b) {
    return a.layout == b.layout && a.coding == b.coding && a.width == b.width &&
           a.height == b.height && a.centredChroma == b.centredChroma &&
           a.fieldPicture == b.fieldPicture;
}

void CopyPicture(const PictureView& src, const PictureView& dst) {
    for (int p = 0; p < src.planeCount; ++p) CopyRows(src.planes[p], dst.planes[p]);
}

std::int32_t ConvertPicture(const PictureView& src, const PictureView& dst,
                            qrvmediatypes::RenderQuality quality) {
    if (HaveSameShape(src, dst)) {
        CopyPicture(src, dst);
        return FK::kResultOK;
    }
    if (ChangesColourModelOrCoding(src, dst)) return ConvertFromYUV(src, dst, quality);
    if (IsVUYALayout(src.layout)) {
        // Has the source's size: this step only unpacks, and the nested call does any scaling.
        const OwnedPicture planar(SampleLayout::kPlanar444Alpha, src.coding, src.width, src.height);
        if (!planar.IsValid()) return FK::kResultFailure;
        UnpackVUYA(src, planar.View());
        return ConvertPicture(planar.View(), dst, quality);
    }
    if (IsVUYALayout(dst.layout)) {
        // Has the destination's size, so scaling is finished before PackVUYA, which runs only on
        // success.
        const OwnedPicture planar(SampleLayout::kPlanar444Alpha, dst.coding, dst.width, dst.height);
        if (!planar.IsValid()) return FK::kResultFailure;
        const std::int32_t status = ConvertPicture(src, planar.View(), quality);
        if (status >= 0) PackVUYA(planar.View(), dst);
        return status;
    }
    const std::int32_t status = ScaleWithSwscale(src, dst, quality);
    if (status >= 0) RepeatLastLumaOfOddRows(dst);
    return status;
}

}  // namespace PX
