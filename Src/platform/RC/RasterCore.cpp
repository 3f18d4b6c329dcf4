// Implements the raster library's start count, plane layout and
// deinterlacing.
#include "RC/RasterCore.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "FK/HostFrameLayout.h"
#include "qrvcore/utility/StartCount.h"

namespace {

// Finds the planes of host frames and rebuilds one field of a picture in place from the other.
// Both jobs take their offsets and row sizes from the FK layout functions. RC_Deinterlace turns
// each plane into a PictureRows, which hides whether memory runs top-down or bottom-up, and hands
// it to InterpolateOtherRows. The start count is shared by RC_Initialize, RC_Terminate and
// RC_GetStartCount alone; the raster functions do not consult it.
qrvcore::utility::StartCount gStarts;

bool IsPlanar(RC_PixelFormat format) {
    return format == RC_PixelFormat_Planar420_8u_FramePicture ||
           format == RC_PixelFormat_Planar420_8u_FieldPicture;
}

// Rows of one plane in picture order: row r starts at top + r * stride.
struct PictureRows {
    // The picture's top row, which is the last one in memory when rows are stored bottom-up;
    // stride is then negative.
    std::uint8_t* top;
    std::ptrdiff_t stride;
    std::int32_t rows;
    // Bytes of samples in a row, without padding, so padding is neither averaged nor copied.
    std::int32_t bytes;

    std::uint8_t* Row(std::int32_t r) const { return top + r * stride; }
};

void CopyRow(const std::uint8_t* from, std::uint8_t* to, std::int32_t bytes) {
    for (std::int32_t i = 0; i < bytes; ++i) to[i] = from[i];
}

// Rows whose index has the parity keptParity stay; the others are rebuilt.
void InterpolateOtherRows(const PictureRows& plane, std::int32_t keptParity) {
    // A plane without a kept row has nothing to rebuild from: with one row and keptParity 1, row 0
    // would be filled from a row 1 that does not exist.
    if (plane.rows <= keptParity) return;
    // Both neighbours of a rebuilt row have the kept parity, so no rebuilt row is ever used as a
    // source and working in place is sound. With 4 rows and keptParity 0, row 1 becomes the mean
    // of rows 0 and 2, and row 3, having none below, copies row 2.
    for (std::int32_t r = 1 - keptParity; r < plane.rows; r += 2) {
        const bool hasAbove = r > 0;
        const bool hasBelow = r + 1 < plane.rows;
        if (hasAbove && hasBelow)
            RC_AverageRows(plane.Row(r - 1), plane.Row(r + 1), plane.Row(r), plane.bytes);
        else
            CopyRow(plane.Row(hasAbove ? r - 1 : r + 1), plane.Row(r), plane.bytes);
    }
}

PictureRows PlaneRows(std::uint8_t* buffer, const FK::PlaneLayout& plane, bool bottomUp) {
    std::uint8_t* first = buffer + plane.offset;
    if (!bottomUp) return {first, plane.rowBytes, plane.rows, plane.usedRowBytes};
    // With 3 rows of 8 bytes, top is first + 16 and the stride -8, so Row(2) is the first row in
    // memory.
    return {first + static_cast<std::ptrdiff_t>(plane.rows - 1) * plane.rowBytes,
            -static_cast<std::ptrdiff_t>(plane.rowBytes), plane.rows, plane.usedRowBytes};
}

// The packed layout with the caller's row size; empty when a row of
// samples does not fit in it.
std::optional<FK::HostFrameLayout> PackedLayout(RC_PixelFormat format, std::int32_t width,
                                                std::int32_t height, std::int32_t rowBytes) {
    // Every format but Packed444 gets the 4:2:2 layout, so the caller must have ruled out planar
    // and unknown formats.
    std::optional<FK::HostFrameLayout> layout = format == RC_PixelFormat_Packed444_8u
                                                    ? FK::GetPacked444Layout(width, height)
                                                    : FK::GetPacked422Layout(width, height);
    if (!layout || rowBytes < layout->planes[0].usedRowBytes) return std::nullopt;
    // The caller's rows may be longer than the layout's; usedRowBytes keeps its value, so the
    // extra bytes are left alone.
    layout->planes[0].rowBytes = rowBytes;
    return layout;
}

}  // namespace

extern "C" void RC_Initialize(void) {
    gStarts.Increment();
}
extern "C" void RC_Terminate(void) {
    gStarts.Decrement();
}
extern "C" int RC_GetStartCount(void) {
    return gStarts.Count();
}

extern "C" void RC_AverageRows(const uint8_t* a, const uint8_t* b, uint8_t* out, int32_t bytes) {
    // The sum is made in int, so 255 + 255 + 1 = 511 does not wrap and halves to 255; 1 and 2 give
    // 2.
    for (int32_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i] + 1) / 2);
}

extern "C" int32_t RC_GetPlanarBuffers(void* pixels, RC_PixelFormat format, int32_t width,
                                       int32_t height, void* planes[3], int32_t rowBytes[3]) {
    if (!pixels || !planes || !rowBytes || !IsPlanar(format)) return RC_RESULT_FAILURE;
    const std::optional<FK::HostFrameLayout> layout =
        FK::GetPlanar420Layout(width, height, format == RC_PixelFormat_Planar420_8u_FieldPicture);
    if (!layout) return RC_RESULT_FAILURE;
    for (int i = 0; i < 3; ++i) {
        // The pointers lead into the caller's buffer and are valid only as long as it is.
        planes[i] = static_cast<std::uint8_t*>(pixels) + layout->planes[i].offset;
        rowBytes[i] = layout->planes[i].rowBytes;
    }
    return RC_RESULT_OK;
}

extern "C" int32_t RC_Deinterlace(void* pixels, int32_t rowBytes, RC_PixelFormat format,
                                  int32_t width, int32_t height, RC_DeinterlaceField field,
                                  int32_t quality) {
    if (!pixels || (field != RC_DeinterlaceField_Upper && field != RC_DeinterlaceField_Lower))
        return RC_RESULT_FAILURE;
    auto* buffer = static_cast<std::uint8_t*>(pixels);
    // The parity of the picture rows that stay.
    const std::int32_t kept = field == RC_DeinterlaceField_Upper ? 0 : 1;

    if (format == RC_PixelFormat_Packed444_8u || format == RC_PixelFormat_Packed422_8u) {
        const auto layout = PackedLayout(format, width, height, rowBytes);
        if (!layout) return RC_RESULT_FAILURE;
        InterpolateOtherRows(PlaneRows(buffer, layout->planes[0], layout->bottomUp), kept);
        return RC_RESULT_OK;
    }
    if (!IsPlanar(format)) return RC_RESULT_FAILURE;
    // The caller's rowBytes is not used from here on: planar row sizes come from the width, height
    // and format.
    const auto layout =
        FK::GetPlanar420Layout(width, height, format == RC_PixelFormat_Planar420_8u_FieldPicture);
    if (!layout) return RC_RESULT_FAILURE;
    InterpolateOtherRows(PlaneRows(buffer, layout->planes[0], false), kept);
    if (format == RC_PixelFormat_Planar420_8u_FieldPicture) {
        InterpolateOtherRows(PlaneRows(buffer, layout->planes[1], false), kept);
        InterpolateOtherRows(PlaneRows(buffer, layout->planes[2], false), kept);
    }
    return RC_RESULT_OK;
}
