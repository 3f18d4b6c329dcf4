// Implements surface/GLDecisions.h.
#include "surface/GLDecisions.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace LP {
namespace {

// Pure decisions over the strings and limits a GL driver reports. Nothing here calls GL or keeps
// state, so no context need be current and the results depend on the arguments alone. The string
// tests go through one search that treats null text as containing nothing, which lets callers hand
// over a driver's missing answer unchecked.
bool Contains(const char* text, const char* part) {
    return text && std::strstr(text, part) != nullptr;
}

}  // namespace

bool IsPowerOfTwo(unsigned value) {
    // The AND clears the lowest set bit, so only a single-bit value ends at 0: 8 & 7 is 0, 12 & 11
    // is 8.
    return value != 0 && (value & (value - 1)) == 0;
}

int ContextMonitorIndex(int index) {
    // Only the top is bounded; a negative index passes through unchanged.
    return std::min(index, kMaxContextMonitorIndex);
}

bool ShouldTryTenBitConfig(unsigned capabilities, bool windowFromCreator, bool disabledBySwitch) {
    return (capabilities & kCapabilityCpuOnly) == 0 && windowFromCreator && !disabledBySwitch;
}

bool SupportsNonPowerOfTwoTextures(const char* extensions, const char* vendor,
                                   const char* version) {
    if (Contains(extensions, "GL_ARB_texture_non_power_of_two")) return true;
    if (Contains(vendor, "NVIDIA")) return false;
    if (!version) return false;
    // Independent of the locale's decimal point.
    double number = 0.0;
    // Parsing stops at the first character that cannot continue the number, so "4.6.0" reads as
    // 4.6; text without a leading number sets an error and gives false.
    const auto parsed = std::from_chars(version, version + std::strlen(version), number);
    return parsed.ec == std::errc() && number > 2.0;
}

unsigned UsableMaxTextureSize(unsigned queried, bool nonPowerOfTwo) {
    if (nonPowerOfTwo || queried == 0 || IsPowerOfTwo(queried)) return queried;
    // Comparing with half of queried keeps the doubling from overflowing: for 5000 the loop runs
    // while power <= 2500 and ends at 4096.
    unsigned power = 1;
    while (power <= queried / 2) power *= 2;
    return power;
}

std::int32_t RoundUpToPowerOfTwo(std::int32_t value) {
    constexpr std::int32_t kLargestPower = 1 << 30;
    // Above 2^30 the next doubling would overflow a signed 32-bit integer.
    if (value <= 0 || value > kLargestPower) return value;
    std::int32_t power = 1;
    while (power < value) power *= 2;
    return power;
}

std::optional<int> ChooseSwapInterval(bool swapControlAvailable, bool compositorRunning,
                                      bool forceVsync) {
    if (!swapControlAvailable) return std::nullopt;
    return (!compositorRunning || forceVsync) ? 1 : 0;
}

bool IsSoftwareRenderer(const char* renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (Contains(renderer, name)) return true;
    }
    return false;
}

}  // namespace LP
