// Value types passed across the suite's interfaces.
#pragma once

#include <cstdint>

// Tags naming the integer (window-pixel) forms of rectangles and points.
struct CRect {};
struct CPoint {};

namespace ZL {

// Declared without a body, so a rectangle of a type that has no specialization does not compile.
template <typename T>
struct ParamRect;

// Window pixels, origin at the top left.
template <>
struct ParamRect<CRect> {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr ParamRect() = default;
    constexpr ParamRect(std::int32_t inLeft, std::int32_t inTop, std::int32_t inRight,
                        std::int32_t inBottom)
        : left(inLeft), top(inTop), right(inRight), bottom(inBottom) {}
    // The right and bottom edges are exclusive: left 10 and right 30 give 20. Swapped edges give a
    // negative result, and the edges must lie close enough for the difference to fit 32 bits.
    constexpr std::int32_t Width() const { return right - left; }
    constexpr std::int32_t Height() const { return bottom - top; }
    // One collapsed or inverted axis is enough: 10, 10, 30, 10 is empty although its width is 20.
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }

    // Compares edges, not areas, so two empty rectangles at different places are unequal.
    friend constexpr bool operator==(const ParamRect& a, const ParamRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend constexpr bool operator!=(const ParamRect& a, const ParamRect& b) { return !(a == b); }
};

// Normalised 0..1 coordinates, origin at the top left.
template <>
struct ParamRect<float> {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    constexpr ParamRect() = default;
    constexpr ParamRect(float inLeft, float inTop, float inRight, float inBottom)
        : left(inLeft), top(inTop), right(inRight), bottom(inBottom) {}
    // A fraction of the whole: 0.25 to 0.75 gives 0.5. Nothing here clamps the edges to 0..1.
    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }

    // Exact float comparison: edges reached by different arithmetic may differ in the last bit,
    // and a NaN edge makes a rectangle unequal even to itself.
    friend constexpr bool operator==(const ParamRect& a, const ParamRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend constexpr bool operator!=(const ParamRect& a, const ParamRect& b) { return !(a == b); }
};

template <typename T>
struct ParamPoint;

template <>
struct ParamPoint<CPoint> {
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr ParamPoint() = default;
    constexpr ParamPoint(std::int32_t inX, std::int32_t inY) : x(inX), y(inY) {}

    friend constexpr bool operator==(const ParamPoint& a, const ParamPoint& b) {
        return a.x == b.x && a.y == b.y;
    }
    friend constexpr bool operator!=(const ParamPoint& a, const ParamPoint& b) { return !(a == b); }
};

template <typename T>
struct ParamColor;

// A 32-bit colour; its lowest byte is red, then green, blue and a fourth
// byte, so in memory the bytes are red, green, blue, fourth.
template <>
struct ParamColor<unsigned long> {
    constexpr ParamColor() = default;
    // Bits above 32 are ignored.
    constexpr explicit ParamColor(unsigned long value)
        : mValue(static_cast<std::uint32_t>(value)) {}
    // Bytes 0x11, 0x22, 0x33, 0x44 give 0x44332211. Each is widened to unsigned long before its
    // shift, because a fourth byte of 128 or more shifted by 24 would not fit a signed int.
    static constexpr ParamColor FromBytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                          std::uint8_t fourth) {
        return ParamColor(
            static_cast<unsigned long>(red) | (static_cast<unsigned long>(green) << 8) |
            (static_cast<unsigned long>(blue) << 16) | (static_cast<unsigned long>(fourth) << 24));
    }

    constexpr std::uint32_t Value() const { return mValue; }
    constexpr std::uint8_t Red() const { return static_cast<std::uint8_t>(mValue); }
    // The shift brings the wanted byte lowest and the cast drops the rest: 0x44332211 becomes
    // 0x00443322, then 0x22.
    constexpr std::uint8_t Green() const { return static_cast<std::uint8_t>(mValue >> 8); }
    constexpr std::uint8_t Blue() const { return static_cast<std::uint8_t>(mValue >> 16); }
    constexpr std::uint8_t Fourth() const { return static_cast<std::uint8_t>(mValue >> 24); }

    friend constexpr bool operator==(const ParamColor& a, const ParamColor& b) {
        return a.mValue == b.mValue;
    }
    friend constexpr bool operator!=(const ParamColor& a, const ParamColor& b) { return !(a == b); }

private:
    // Fixed at 32 bits because unsigned long, the template argument, is 64 bits wide on some
    // platforms. Zero clears the fourth byte as well.
    std::uint32_t mValue = 0;
};

// These checks stop the build if a new member or a virtual function changes the size of either
// type.
static_assert(sizeof(ParamColor<unsigned long>) == 4, "colours are 32 bits");
static_assert(sizeof(ParamRect<CRect>) == 16, "integer rectangles are four 32-bit values");

}  // namespace ZL
