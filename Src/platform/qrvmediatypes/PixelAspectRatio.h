// The width of a pixel divided by its height, as a ratio of integers.
#pragma once

#include <cstdint>

namespace qrvmediatypes {

class PixelAspectRatio {
public:
    constexpr PixelAspectRatio() = default;
    constexpr PixelAspectRatio(std::int32_t numerator, std::int32_t denominator)
        : mNumerator(numerator), mDenominator(denominator) {}

    constexpr std::int32_t Numerator() const { return mNumerator; }
    constexpr std::int32_t Denominator() const { return mDenominator; }

    // A ratio with a zero denominator has no meaning; it reads as square so
    // that geometry built on it stays finite.
    constexpr double ToDouble() const {
        return mDenominator == 0
                   ? 1.0
                   : static_cast<double>(mNumerator) / static_cast<double>(mDenominator);
    }

    // Same numbers, not same value: 2/2 differs from 1/1.
    friend constexpr bool operator==(PixelAspectRatio a, PixelAspectRatio b) {
        return a.mNumerator == b.mNumerator && a.mDenominator == b.mDenominator;
    }
    friend constexpr bool operator!=(PixelAspectRatio a, PixelAspectRatio b) { return !(a == b); }

private:
    std::int32_t mNumerator = 1;
    std::int32_t mDenominator = 1;
};

constexpr PixelAspectRatio kPixelAspectRatio_Square{1, 1};

}  // namespace qrvmediatypes
