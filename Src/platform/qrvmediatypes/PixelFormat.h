// A pixel format: two 32-bit words. The first names the memory layout (a
// four-character code), the second is the flag word that tells how the
// samples are read (see PixelFormatFlags.h).
#pragma once

#include <cstdint>

namespace qrvmediatypes {

struct PixelFormat {
    std::uint32_t layout = 0;
    std::uint32_t flags = 0;

    constexpr PixelFormat() = default;
    constexpr PixelFormat(std::uint32_t inLayout, std::uint32_t inFlags)
        : layout(inLayout), flags(inFlags) {}

    friend constexpr bool operator==(PixelFormat a, PixelFormat b) {
        return a.layout == b.layout && a.flags == b.flags;
    }
    friend constexpr bool operator!=(PixelFormat a, PixelFormat b) { return !(a == b); }
    // First word first, both unsigned.
    friend constexpr bool operator<(PixelFormat a, PixelFormat b) {
        return a.layout != b.layout ? a.layout < b.layout : a.flags < b.flags;
    }
};

// "ABCD" with 'A' in the lowest byte, so the code reads in memory order.
constexpr std::uint32_t FourCC(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

}  // namespace qrvmediatypes
