// The bits of the capability mask: which display paths the machine
// supports. Contexts are created with the mask; the probe finds it.
#pragma once

#include <cstdint>

namespace LP {

constexpr std::uint32_t kCapabilityCpuOnly = 1;
constexpr std::uint32_t kCapabilityShaders444 = 2;
constexpr std::uint32_t kCapabilityShaders422 = 4;
constexpr std::uint32_t kCapabilityShaders420 = 8;
constexpr std::uint32_t kCapabilityHasCuda = 16;
constexpr std::uint32_t kCapabilityHasOpenCL = 32;
constexpr std::uint32_t kCapabilityHasMetal = 64;
constexpr std::uint32_t kCapabilityShaders =
    kCapabilityShaders444 | kCapabilityShaders422 | kCapabilityShaders420;

// The capability bits in bit order with their names, which are also the
// keys of the GPU configuration record.
struct CapabilityBitName {
    const char* name;
    std::uint32_t bit;
};
inline constexpr CapabilityBitName kCapabilityBitNames[] = {
    {"cpu_only", kCapabilityCpuOnly},       {"shaders_444", kCapabilityShaders444},
    {"shaders_422", kCapabilityShaders422}, {"shaders_420", kCapabilityShaders420},
    {"has_cuda", kCapabilityHasCuda},       {"has_opencl", kCapabilityHasOpenCL},
    {"has_metal", kCapabilityHasMetal},
};

}  // namespace LP
