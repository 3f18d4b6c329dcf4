// The capability mask: which display paths this machine supports, found
// once per process by the probe ladder and cached.
#pragma once

#include <cstdint>

#include <boost/function.hpp>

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

// The probe requests of the ladder, in the order they are tried.
constexpr std::uint16_t kProbeRequestEverything = 126;
constexpr std::uint16_t kProbeRequestCuda = 16;
constexpr std::uint16_t kProbeRequestOpenCL = 32;
constexpr std::uint16_t kProbeRequestShaders = 14;
constexpr std::uint16_t kProbeRequestShaders444 = 2;
constexpr std::uint16_t kProbeRequestCpuOnly = 1;
constexpr std::uint16_t kProbeRequestSoftwareRendererOnly = 64;

// The mask; runs the probe ladder on the first call that does not meet
// "LP.ForceCPUOnly" and answers from the cache afterwards. Thread-safe: a
// caller arriving while the ladder runs waits for its answer.
std::uint32_t GetCapabilityMask();

// Test seams. The runner is what the ladder calls for one probe run
// (RunCardProbe unless replaced; an empty function restores it).
// ResetCapabilityMaskCache forgets the cached mask.
using CardProbeRunner = boost::function<std::uint32_t(std::uint16_t flags)>;
void SetCardProbeRunner(const CardProbeRunner& runner);
void ResetCapabilityMaskCache();

}  // namespace LP
