// The bits of the capability mask: which display paths the machine
// supports. Contexts are created with the mask; the probe finds it. The
// values are stored in files and carried by the probe's command line and
// exit code.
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

// A capability bit and its name, which is also its key in the GPU
// configuration record.
struct CapabilityBitName {
    const char* name;
    std::uint32_t bit;
};

// The names of the bits that are not frame families, in bit order; the
// shader bits are named by their rows in programs/FrameFamilies.h.
inline constexpr CapabilityBitName kNonShaderCapabilityBitNames[] = {
    {"cpu_only", kCapabilityCpuOnly},
    {"has_cuda", kCapabilityHasCuda},
    {"has_opencl", kCapabilityHasOpenCL},
    {"has_metal", kCapabilityHasMetal},
};

}  // namespace LP
