// The decisions of context creation that depend only on strings and numbers.
#pragma once

#include <cstdint>
#include <optional>

#include "programs/CapabilityBits.h"

namespace LP {

// Contexts remember at most this monitor index.
constexpr int kMaxContextMonitorIndex = 32;
// The texture size assumed until the driver is asked.
constexpr unsigned kDefaultMaxTextureSize = 2048;

// The monitor index a context stores: the smaller of index and 32.
int ContextMonitorIndex(int index);

// The 10-bit config is tried only for a window the creator passed, without
// the CPU-only bit and without the disabling switch.
bool ShouldTryTenBitConfig(unsigned capabilities, bool windowFromCreator, bool disabledBySwitch);

// Non-power-of-two textures are usable: the extension is listed; else not
// on an "NVIDIA" vendor; else when the version's leading number is above
// 2.0. A null string contains nothing (a missing version gives false).
bool SupportsNonPowerOfTwoTextures(const char* extensions, const char* vendor, const char* version);

// The usable texture edge: without non-power-of-two support a size that is
// not a power of two becomes the largest power of two below it.
unsigned UsableMaxTextureSize(unsigned queried, bool nonPowerOfTwo);

// One bit set: 1, 2, 4, ...; 0 is not a power of two.
bool IsPowerOfTwo(unsigned value);

// The smallest power of two not below value; values of 0 or less stay, as
// do values whose next power of two exceeds the 32-bit range.
std::int32_t RoundUpToPowerOfTwo(std::int32_t value);

// The renderer string names a renderer that rasterises on the CPU (Mesa's
// llvmpipe, softpipe or swrast, or a "Software Rasterizer"); a null string
// names none.
bool IsSoftwareRenderer(const char* renderer);

// The swap interval to set: none without a swap-control extension; 1 when
// no compositor runs or vertical sync is forced; otherwise 0.
std::optional<int> ChooseSwapInterval(bool swapControlAvailable, bool compositorRunning,
                                      bool forceVsync);

}  // namespace LP
