// Implements the picture views of host frames and their fields.
#include "PX/PictureView.h"

#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "qrvmediatypes/PixelFormatFlags.h"

namespace PX {

namespace {

using qrvmediatypes::FourCC;

struct LayoutName {
    std::uint32_t fourCC;
    SampleLayout layout;
};

// Planar 4:2:2 and planar 4:4:4 with alpha have no entry, so ViewOfFrame never reports them;
// FieldOf produces the former.
constexpr LayoutName kLayoutNames[] = {
    {FourCC("BGRA"), SampleLayout::kBGRA},      {FourCC("BGRX"), SampleLayout::kBGRX},
    {FourCC("ARGB"), SampleLayout::kARGB},      {FourCC("XRGB"), SampleLayout::kXRGB},
    {FourCC("VUYA"), SampleLayout::kVUYA},      {FourCC("VUYX"), SampleLayout::kVUYX},
    {FourCC("UYVY"), SampleLayout::kUYVY},      {FourCC("YUYV"), SampleLayout::kYUYV},
    {FourCC("Y420"), SampleLayout::kPlanar420},
};

// The shapes give the plane count, then for each plane the bytes of one stored unit and the pixels
// and rows that unit spans. For UYVY that is 4 bytes for 2 pixels in 1 row.
struct LayoutShapes {
    SampleLayout layout;
    PlaneShapes shapes;
};

// A 4:2:2 row holds whole pairs of four bytes.
constexpr LayoutShapes kShapes[] = {
    {SampleLayout::kBGRA, {1, {4}, {1}, {1}}},
    {SampleLayout::kBGRX, {1, {4}, {1}, {1}}},
    {SampleLayout::kARGB, {1, {4}, {1}, {1}}},
    {SampleLayout::kXRGB, {1, {4}, {1}, {1}}},
    {SampleLayout::kVUYA, {1, {4}, {1}, {1}}},
    {SampleLayout::kVUYX, {1, {4}, {1}, {1}}},
    {SampleLayout::kUYVY, {1, {4}, {2}, {1}}},
    {SampleLayout::kYUYV, {1, {4}, {2}, {1}}},
    {SampleLayout::kPlanar420, {3, {1, 1, 1}, {1, 2, 2}, {1, 2, 2}}},
    {SampleLayout::kPlanar422, {3, {1, 1, 1}, {1, 2, 2}, {1, 1, 1}}},
    {SampleLayout::kPlanar444Alpha, {4, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
};

std::optional<SampleLayout> LayoutOf(qrvmediatypes::PixelFormat format) {
    for (const LayoutName& name : kLayoutNames)
        if (name.fourCC == format.layout) return name.layout;
    return std::nullopt;
}

// The view runs from the top picture row downwards whatever the storage order. With 1080 bottom-up
// rows of 7680 bytes, top lies 1079 * 7680 bytes into the plane and the stride is -7680. The row
// product is widened first because the largest packed frames exceed 32 bits.
PlaneView ViewOfPlane(std::uint8_t* buffer, const FK::PlaneLayout& plane, bool bottomUp) {
    PlaneView view;
    view.rows = plane.rows;
    view.usedBytes = plane.usedRowBytes;
    view.stride = bottomUp ? -static_cast<std::ptrdiff_t>(plane.rowBytes) : plane.rowBytes;
    view.top = buffer + plane.offset +
               (bottomUp ? static_cast<std::ptrdiff_t>(plane.rows - 1) * plane.rowBytes : 0);
    return view;
}

// Parity 0 takes rows 0, 2, 4 and parity 1 takes rows 1, 3. Five rows thus split into 3 and 2. A
// negative stride works unchanged, since top is already the upper picture row.
PlaneView FieldRows(const PlaneView& plane, int parity) {
    PlaneView field;
    field.top = plane.top + parity * plane.stride;
    field.stride = plane.stride * 2;
    field.rows = (plane.rows - parity + 1) / 2;
    field.usedBytes = plane.usedBytes;
    return field;
}

}  // namespace

// A layout without an entry gets the single-plane, four-byte shape of the first one instead of an
// error. The reference points into the static table and stays valid.
const PlaneShapes& ShapesOf(SampleLayout layout) {
    for (const LayoutShapes& entry : kShapes)
        if (entry.layout == layout) return entry.shapes;
    return kShapes[0].shapes;
}

bool IsVUYALayout(SampleLayout layout) {
    return layout == SampleLayout::kVUYA || layout == SampleLayout::kVUYX;
}
bool IsPacked422Layout(SampleLayout layout) {
    return layout == SampleLayout::kUYVY || layout == SampleLayout::kYUYV;
}
bool IsSubsampledLayout(SampleLayout layout) {
    return IsPacked422Layout(layout) || layout == SampleLayout::kPlanar420 ||
           layout == SampleLayout::kPlanar422;
}

// The result holds raw pointers into the frame's buffer and no reference to the frame, so the
// caller must keep the frame alive while using it.
std::optional<PictureView> ViewOfFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    if (!frame) return std::nullopt;
    const qrvmediatypes::PixelFormat format = frame->GetPixelFormat();
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    const std::optional<SampleLayout> sampleLayout = LayoutOf(format);
    const auto layout = FK::GetHostFrameLayout(format, bounds.Width(), bounds.Height());
    if (!sampleLayout || !layout) return std::nullopt;

    const ZL::InterfaceRef<FK::IHostPixelBuffer> pixels(frame);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> rows(frame);
    if (!pixels || !rows || !pixels->GetPixels()) return std::nullopt;
    auto* buffer = static_cast<std::uint8_t*>(pixels->GetPixels());

    PictureView view;
    view.layout = *sampleLayout;
    view.coding = {qrvmediatypes::IsYUV(format), qrvmediatypes::ColourStandardOf(format),
                   qrvmediatypes::IsVideoRange(format)};
    view.fieldPicture = qrvmediatypes::IsFieldPicture(format);
    const std::uint32_t planarCode = qrvmediatypes::GetPlanarCode(format);
    view.centredChroma =
        planarCode == static_cast<std::uint32_t>(qrvmediatypes::PlanarCode::kMPEG4FieldPicture) ||
        planarCode == static_cast<std::uint32_t>(qrvmediatypes::PlanarCode::kMPEG4FramePicture);
    view.width = bounds.Width();
    view.height = bounds.Height();
    view.planeCount = layout->planeCount;
    // Planar offsets depend on the layout's own row sizes, so these are used as they are.
    if (layout->planar) {
        for (int i = 0; i < layout->planeCount; ++i)
            view.planes[i] = ViewOfPlane(buffer, layout->planes[i], false);
        return view;
    }
    // A packed frame's rows may be farther apart than the layout's minimum.
    FK::PlaneLayout plane = layout->planes[0];
    // The reported distance may be below the layout's aligned one but must hold all samples. A
    // BGRA row of 100 pixels uses 400 bytes and is laid out at 448; 400 or 512 is accepted, 399 is
    // not. It must be stored in plane before ViewOfPlane, which finds the top of a bottom-up frame
    // from it.
    if (rows->GetRowBytes() < plane.usedRowBytes) return std::nullopt;
    plane.rowBytes = rows->GetRowBytes();
    view.planes[0] = ViewOfPlane(buffer, plane, layout->bottomUp);
    return view;
}

// The field shares the picture's memory and skips alternate rows through a doubled stride. A
// picture one row high has no lower field, so parity 1 gives nothing.
std::optional<PictureView> FieldOf(const PictureView& picture, int parity) {
    if (picture.height <= parity) return std::nullopt;
    PictureView field = picture;
    field.height = (picture.height - parity + 1) / 2;
    // Each chroma row of a 4:2:0 frame picture covers one luma row of either field. At height 1080
    // a field has 540 luma rows and keeps all 540 chroma rows, which is 4:2:2 sampling, so the
    // layout changes below. In a field picture chroma rows alternate between fields, so they are
    // split like luma into 270 and stay 4:2:0.
    const bool framePictureChroma =
        picture.layout == SampleLayout::kPlanar420 && !picture.fieldPicture;
    // A frame picture's chroma rows serve both fields: all of them stay.
    const int fieldedPlanes = framePictureChroma ? 1 : picture.planeCount;
    for (int p = 0; p < fieldedPlanes; ++p) field.planes[p] = FieldRows(picture.planes[p], parity);
    if (framePictureChroma) field.layout = SampleLayout::kPlanar422;
    return field;
}

}  // namespace PX
