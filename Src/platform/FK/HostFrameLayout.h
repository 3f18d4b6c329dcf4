// Where the samples of a host frame lie in its buffer, by pixel format.
//
//   packed 4:4:4 (BGRA, BGRX, ARGB, XRGB, VUYA, VUYX): four bytes a pixel,
//     rows stored bottom-up (the first stored row is the bottom picture row);
//   packed 4:2:2 (UYVY, YUYV): four bytes a pair of pixels, rows top-down; a
//     row of odd width ends with a whole pair whose second luma sample lies
//     outside the picture;
//   planar 4:2:0: a Y plane, then U, then V, each top-down; the chroma
//     planes have (width + 1) / 2 samples a row. In a frame picture they
//     have (height + 1) / 2 rows and chroma row j belongs to picture rows 2j
//     and 2j + 1. In a field picture the even chroma rows belong to the
//     upper field and the odd ones to the lower field, so chroma row j
//     covers picture rows 4(j / 2) + j % 2 and the one two below it; there
//     are 2 * ((height + 3) / 4) rows, so that each field has a chroma row
//     for every two of its luma rows even when the height is no multiple
//     of 4.
//
// Every row starts kRowAlignment-aligned and every plane right after the
// previous one, so the whole buffer is a multiple of kRowAlignment bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "qrvmediatypes/PixelFormat.h"

namespace FK {

constexpr std::int32_t kRowAlignment = 64;
// Bytes that frames made here allocate past the layout's end.
constexpr std::int32_t kBufferSlackBytes = 64;
// Wider or taller frames are refused.
constexpr std::int32_t kMaxFrameDimension = 32768;

struct PlaneLayout {
    // Bytes from the start of the buffer to the plane's first stored row.
    std::size_t offset = 0;
    std::int32_t rowBytes = 0;
    // Bytes of samples in a row (the rest of rowBytes is padding).
    std::int32_t usedRowBytes = 0;
    std::int32_t rows = 0;
};

struct HostFrameLayout {
    bool planar = false;
    bool bottomUp = false;
    // Packed formats: bytes of one stored pixel (4:2:2: 2, a pair is 4).
    std::int32_t bytesPerPixel = 0;
    int planeCount = 0;
    std::array<PlaneLayout, 3> planes{};
    std::size_t totalBytes = 0;
};

// Rounds a row up to the next multiple of kRowAlignment.
std::int32_t AlignRowBytes(std::int32_t bytes);

// True for the formats a host frame can hold: packed 4:4:4, packed 4:2:2
// and planar 4:2:0 host formats of 8-bit samples.
bool IsHostPixelFormat(qrvmediatypes::PixelFormat format);

// The layout of a width × height frame of the format; empty for formats
// that are not host formats and for sizes below 1 or above
// kMaxFrameDimension.
std::optional<HostFrameLayout> GetHostFrameLayout(qrvmediatypes::PixelFormat format,
                                                  std::int32_t width, std::int32_t height);

// The layout of each family on its own (every format of a family shares it).
std::optional<HostFrameLayout> GetPacked444Layout(std::int32_t width, std::int32_t height);
std::optional<HostFrameLayout> GetPacked422Layout(std::int32_t width, std::int32_t height);
std::optional<HostFrameLayout> GetPlanar420Layout(std::int32_t width, std::int32_t height,
                                                  bool fieldPicture);

}  // namespace FK
