// The pixels of a host frame seen as a picture: its planes from the top
// row down, whatever order the rows are stored in, and the pictures of its
// single fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "FK/IVideoFrame.h"
#include "qrvmediatypes/ColourStandards.h"
#include "qrvmediatypes/PixelFormat.h"

namespace PX {

// How the samples of one picture row lie in its planes.
enum class SampleLayout {
    kBGRA,
    kBGRX,
    kARGB,
    kXRGB,
    kVUYA,
    kVUYX,
    kUYVY,
    kYUYV,
    kPlanar420,
    // A field of a planar frame picture: one chroma row for every luma row.
    kPlanar422,
    // The converter's working picture: Y, U, V and alpha planes of equal
    // size.
    kPlanar444Alpha,
};

// What the sample values mean.
struct ColourCoding {
    bool yuv = false;
    // The matrix of YUV samples; for RGB, the primaries' standard.
    qrvmediatypes::ColourStandard standard = qrvmediatypes::ColourStandard::kBT601;
    bool videoRange = false;

    friend bool operator==(ColourCoding a, ColourCoding b) {
        return a.yuv == b.yuv && a.standard == b.standard && a.videoRange == b.videoRange;
    }
    friend bool operator!=(ColourCoding a, ColourCoding b) { return !(a == b); }
};

// Row r of a plane starts at top + r * stride (the stride is negative for
// rows stored bottom-up); usedBytes of each row are samples.
struct PlaneView {
    std::uint8_t* top = nullptr;
    std::ptrdiff_t stride = 0;
    std::int32_t rows = 0;
    std::int32_t usedBytes = 0;
};

struct PictureView {
    SampleLayout layout = SampleLayout::kBGRA;
    ColourCoding coding;
    // Planar 4:2:0 fields of field pictures and frame pictures differ.
    bool fieldPicture = false;
    // Chroma sited between luma columns (MPEG-4 planar) rather than on the
    // left column of each pair (MPEG-2 planar and 4:2:2).
    bool centredChroma = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int planeCount = 0;
    PlaneView planes[4];
};

// The planes of a layout: how many, and for each the bytes of one sample
// and the picture's width and height divided by what (rounded up) give its
// samples a row and its rows.
struct PlaneShapes {
    int planeCount;
    int bytesPerSample[4];
    int widthDivisor[4];
    int heightDivisor[4];
};
const PlaneShapes& ShapesOf(SampleLayout layout);

bool IsVUYALayout(SampleLayout layout);
bool IsPacked422Layout(SampleLayout layout);
// Chroma sampled more coarsely than luma.
bool IsSubsampledLayout(SampleLayout layout);

// The picture of a host frame; empty for a null frame, one that is not a
// host frame of a host format, has no pixels, or whose row bytes are
// shorter than a row.
std::optional<PictureView> ViewOfFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame);

// The picture of one field (parity 0 the upper field: rows 0, 2, 4 ...;
// parity 1 the lower field); empty when the picture has no row of that
// parity. A planar frame picture's field keeps every chroma row, one for
// each of its luma rows (SampleLayout::kPlanar422), so it is only read.
std::optional<PictureView> FieldOf(const PictureView& picture, int parity);

}  // namespace PX
