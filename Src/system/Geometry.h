// Rectangles and sizes of the system layer, in pixels.
#pragma once

#include <cstdint>

namespace lpsys {

// Edges of an area; right and bottom are exclusive.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool operator==(const Rect& other) const {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
    bool operator!=(const Rect& other) const { return !(*this == other); }
};

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

}  // namespace lpsys
