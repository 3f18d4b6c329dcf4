// A frame rate, held as the duration of one frame in ticks of
// 1/254016000000 second (a tick count divisible by every common rate).
#pragma once

#include <cstdint>

namespace qrvmediatypes {

class FrameRate {
public:
    static constexpr std::int64_t kTicksPerSecond = 254016000000;

    // The zero rate: no frame duration.
    constexpr FrameRate() = default;
    constexpr explicit FrameRate(std::int64_t frameDuration) : mFrameDuration(frameDuration) {}

    constexpr std::int64_t FrameDuration() const { return mFrameDuration; }
    // A duration of 0 or less has no rate.
    constexpr bool IsZero() const { return mFrameDuration <= 0; }
    // Frames per second; 0.0 for the zero rate.
    constexpr double ToDouble() const {
        return IsZero()
                   ? 0.0
                   : static_cast<double>(kTicksPerSecond) / static_cast<double>(mFrameDuration);
    }

    friend constexpr bool operator==(FrameRate a, FrameRate b) {
        return a.mFrameDuration == b.mFrameDuration;
    }
    friend constexpr bool operator!=(FrameRate a, FrameRate b) { return !(a == b); }

private:
    std::int64_t mFrameDuration = 0;
};

constexpr FrameRate kFrameRate_Zero{};

}  // namespace qrvmediatypes
