// The capability mask: which display paths this machine supports, found
// once per process by the probe ladder and cached.
#pragma once

#include <cstdint>

#include <boost/function.hpp>

#include "surface/CapabilityBits.h"

namespace LP {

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
