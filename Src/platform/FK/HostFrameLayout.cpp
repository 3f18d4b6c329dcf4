// Implements the memory layouts of host frames.
#include "FK/HostFrameLayout.h"

#include "qrvmediatypes/PixelFormatFlags.h"

namespace FK {

namespace {

// Turns a pixel format and a picture size into plane offsets, row strides and row counts, without
// allocating anything. GetHostFrameLayout picks the format family; the family's function checks
// the size and builds its planes front to back, taking each offset from PlaneEnd of the plane
// before. An empty optional reports a refused format or size.
constexpr std::int32_t kPackedPixelBytes = 4;
constexpr std::int32_t k422PixelBytes = 2;
constexpr std::int32_t k422PairBytes = 4;

// The upper bound also keeps the 32-bit row arithmetic in range: 32768 pixels of 4 bytes make
// 131072 bytes a row.
bool IsValidSize(std::int32_t width, std::int32_t height) {
    return width >= 1 && height >= 1 && width <= kMaxFrameDimension && height <= kMaxFrameDimension;
}

PlaneLayout Plane(std::size_t offset, std::int32_t usedRowBytes, std::int32_t rows) {
    PlaneLayout plane;
    plane.offset = offset;
    plane.usedRowBytes = usedRowBytes;
    plane.rowBytes = AlignRowBytes(usedRowBytes);
    plane.rows = rows;
    return plane;
}

std::size_t PlaneEnd(const PlaneLayout& plane) {
    // The cast comes first so that the product is formed in size_t: 131072 bytes times 32768 rows
    // is 2^32, more than std::int32_t holds.
    return plane.offset + static_cast<std::size_t>(plane.rowBytes) * plane.rows;
}

HostFrameLayout PackedLayout(std::int32_t usedRowBytes, std::int32_t height,
                             std::int32_t bytesPerPixel, bool bottomUp) {
    HostFrameLayout layout;
    layout.bottomUp = bottomUp;
    layout.bytesPerPixel = bytesPerPixel;
    layout.planeCount = 1;
    layout.planes[0] = Plane(0, usedRowBytes, height);
    layout.totalBytes = PlaneEnd(layout.planes[0]);
    return layout;
}

bool HasEightBitSamples(qrvmediatypes::PixelFormat format) {
    return qrvmediatypes::GetComponentType(format) ==
           static_cast<std::uint32_t>(qrvmediatypes::ComponentType::k8u);
}

}  // namespace

std::int32_t AlignRowBytes(std::int32_t bytes) {
    // Integer division drops the remainder, so 100 bytes become 163 / 64 * 64 = 128, and 128 stays
    // 128.
    return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

bool IsHostPixelFormat(qrvmediatypes::PixelFormat format) {
    if (!HasEightBitSamples(format)) return false;
    return qrvmediatypes::IsPacked444BottomUp(format) || qrvmediatypes::IsPacked422(format) ||
           qrvmediatypes::IsPlanar420(format);
}

std::optional<HostFrameLayout> GetPacked444Layout(std::int32_t width, std::int32_t height) {
    if (!IsValidSize(width, height)) return std::nullopt;
    return PackedLayout(width * kPackedPixelBytes, height, kPackedPixelBytes, true);
}

std::optional<HostFrameLayout> GetPacked422Layout(std::int32_t width, std::int32_t height) {
    if (!IsValidSize(width, height)) return std::nullopt;
    // An odd width is rounded up to whole pairs: 5 pixels take 3 pairs, 12 bytes, where 5 * 2
    // would give 10.
    return PackedLayout((width + 1) / 2 * k422PairBytes, height, k422PixelBytes, false);
}

std::optional<HostFrameLayout> GetPlanar420Layout(std::int32_t width, std::int32_t height,
                                                  bool fieldPicture) {
    if (!IsValidSize(width, height)) return std::nullopt;
    const std::int32_t chromaWidth = (width + 1) / 2;
    // A height of 6 gives 2 * (9 / 4) = 4 chroma rows in a field picture, but 7 / 2 = 3 in a frame
    // picture.
    const std::int32_t chromaRows = fieldPicture ? 2 * ((height + 3) / 4) : (height + 1) / 2;
    // bytesPerPixel keeps its default 0 here, since a pixel's samples are spread over three
    // planes.
    HostFrameLayout layout;
    layout.planar = true;
    layout.planeCount = 3;
    layout.planes[0] = Plane(0, width, height);
    layout.planes[1] = Plane(PlaneEnd(layout.planes[0]), chromaWidth, chromaRows);
    layout.planes[2] = Plane(PlaneEnd(layout.planes[1]), chromaWidth, chromaRows);
    layout.totalBytes = PlaneEnd(layout.planes[2]);
    return layout;
}

std::optional<HostFrameLayout> GetHostFrameLayout(qrvmediatypes::PixelFormat format,
                                                  std::int32_t width, std::int32_t height) {
    // Past this test the format belongs to one of the three families, so the last return needs no
    // check of its own.
    if (!IsHostPixelFormat(format)) return std::nullopt;
    if (qrvmediatypes::IsPlanar420(format))
        return GetPlanar420Layout(width, height, qrvmediatypes::IsFieldPicture(format));
    if (qrvmediatypes::IsPacked422(format)) return GetPacked422Layout(width, height);
    return GetPacked444Layout(width, height);
}

}  // namespace FK
