// The flag word of a PixelFormat: its fields, and the properties read from
// it. Every rule about the flag word lives here.
//
//   bit  0      YUV samples (need a colour matrix)
//   bits 1-4    component type (ComponentType)
//   bit  5      BT.709 (else BT.601) for YUV, BT.709 primaries for RGB
//   bit  6      video range (YUV only; else full range)
//   bits 7-9    alpha code (AlphaCode)
//   bits 10-11  chroma subsampling (ChromaSubsampling)
//   bit  12     BT.2020 non-constant luminance for YUV (before bit 5)
//   bits 14-17  planar 4:2:0 arrangement (PlanarCode), 0 for interleaved
//   bits 18-19  storage (Storage)
#pragma once

#include <cstdint>

#include "qrvmediatypes/PixelFormat.h"

namespace qrvmediatypes {

enum class ComponentType : std::uint32_t {
    k8u = 0,
    k10u = 1,
    k12u = 2,
    k16f = 3,
    k32f = 4,
};

// 0 and kIgnored are drawn opaque; every other code is blended.
enum class AlphaCode : std::uint32_t {
    kNone = 0,      // no fourth channel
    kStraight = 1,  // straight (unpremultiplied) alpha
    kIgnored = 3,   // a fourth channel whose value means nothing
};

enum class ChromaSubsampling : std::uint32_t {
    k444 = 0,
    k422 = 1,
    k420 = 3,
};

// Planes Y, U, V; field pictures keep the chroma rows of the two fields apart.
enum class PlanarCode : std::uint32_t {
    kNone = 0,
    kMPEG2FieldPicture = 9,
    kMPEG2FramePicture = 10,
    kMPEG4FieldPicture = 11,
    kMPEG4FramePicture = 12,
};

enum class Storage : std::uint32_t {
    kDevice = 0,      // resident in GPU compute memory
    kPackedHost = 1,  // host memory, samples interleaved
    kPlanarHost = 2,  // host memory, one plane per component
};

namespace flagword {

constexpr std::uint32_t kYUV = 1u << 0;
constexpr std::uint32_t kBT709 = 1u << 5;
constexpr std::uint32_t kVideoRange = 1u << 6;
constexpr std::uint32_t kBT2020 = 1u << 12;

constexpr std::uint32_t kComponentShift = 1;
constexpr std::uint32_t kAlphaShift = 7;
constexpr std::uint32_t kSubsamplingShift = 10;
constexpr std::uint32_t kPlanarShift = 14;
constexpr std::uint32_t kStorageShift = 18;

constexpr std::uint32_t kAlphaMask = 7u << kAlphaShift;
constexpr std::uint32_t kSubsamplingMask = 3u << kSubsamplingShift;
constexpr std::uint32_t kStorageMask = 3u << kStorageShift;

constexpr std::uint32_t Component(ComponentType type) {
    return static_cast<std::uint32_t>(type) << kComponentShift;
}
constexpr std::uint32_t Alpha(AlphaCode code) {
    return static_cast<std::uint32_t>(code) << kAlphaShift;
}
constexpr std::uint32_t Subsampling(ChromaSubsampling s) {
    return static_cast<std::uint32_t>(s) << kSubsamplingShift;
}
constexpr std::uint32_t Planar(PlanarCode code) {
    return static_cast<std::uint32_t>(code) << kPlanarShift;
}
constexpr std::uint32_t Store(Storage storage) {
    return static_cast<std::uint32_t>(storage) << kStorageShift;
}

}  // namespace flagword

constexpr bool IsYUV(PixelFormat pf) {
    return (pf.flags & flagword::kYUV) != 0;
}
constexpr bool IsBT709(PixelFormat pf) {
    return (pf.flags & flagword::kBT709) != 0;
}
constexpr bool IsBT2020(PixelFormat pf) {
    return (pf.flags & flagword::kBT2020) != 0;
}
constexpr bool IsVideoRange(PixelFormat pf) {
    return (pf.flags & flagword::kVideoRange) != 0;
}

constexpr std::uint32_t GetAlphaCode(PixelFormat pf) {
    return (pf.flags >> flagword::kAlphaShift) & 7u;
}
constexpr bool IsBlended(PixelFormat pf) {
    const std::uint32_t code = GetAlphaCode(pf);
    return code != static_cast<std::uint32_t>(AlphaCode::kNone) &&
           code != static_cast<std::uint32_t>(AlphaCode::kIgnored);
}

constexpr std::uint32_t GetComponentType(PixelFormat pf) {
    return (pf.flags >> flagword::kComponentShift) & 15u;
}
constexpr std::uint32_t GetChromaSubsampling(PixelFormat pf) {
    return (pf.flags >> flagword::kSubsamplingShift) & 3u;
}
constexpr std::uint32_t GetPlanarCode(PixelFormat pf) {
    return (pf.flags >> flagword::kPlanarShift) & 15u;
}

constexpr bool IsPackedHost(PixelFormat pf) {
    return (pf.flags & flagword::kStorageMask) == flagword::Store(Storage::kPackedHost);
}

constexpr bool IsPacked444BottomUp(PixelFormat pf) {
    return IsPackedHost(pf) &&
           (pf.flags & flagword::kSubsamplingMask) ==
               flagword::Subsampling(ChromaSubsampling::k444) &&
           (pf.flags & flagword::kAlphaMask) != 0;
}

constexpr bool IsPacked422(PixelFormat pf) {
    return IsPackedHost(pf) && (pf.flags & flagword::kSubsamplingMask) ==
                                   flagword::Subsampling(ChromaSubsampling::k422);
}

constexpr bool IsPlanar420(PixelFormat pf) {
    return IsYUV(pf) &&
           GetPlanarCode(pf) - static_cast<std::uint32_t>(PlanarCode::kMPEG2FieldPicture) <= 3u &&
           (pf.flags & flagword::kSubsamplingMask) ==
               flagword::Subsampling(ChromaSubsampling::k420);
}

constexpr bool IsFieldPicture(PixelFormat pf) {
    const std::uint32_t code = GetPlanarCode(pf);
    return IsPlanar420(pf) && (code == static_cast<std::uint32_t>(PlanarCode::kMPEG2FieldPicture) ||
                               code == static_cast<std::uint32_t>(PlanarCode::kMPEG4FieldPicture));
}

// A planar 4:2:0 format of the MPEG-4 arrangements (else MPEG-2).
constexpr bool IsMPEG4Planar(PixelFormat pf) {
    const std::uint32_t code = GetPlanarCode(pf);
    return IsPlanar420(pf) && (code == static_cast<std::uint32_t>(PlanarCode::kMPEG4FieldPicture) ||
                               code == static_cast<std::uint32_t>(PlanarCode::kMPEG4FramePicture));
}

}  // namespace qrvmediatypes
