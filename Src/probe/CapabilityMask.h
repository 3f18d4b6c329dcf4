// The capability mask: which display paths this machine supports, found
// once per process by the probe ladder and cached.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/function.hpp>

#include "probe/ProbeProcess.h"
#include "programs/CapabilityBits.h"
#include "programs/FrameFamilies.h"

namespace LP {

// The probe requests of the ladder, in the order they are tried.
constexpr std::uint16_t kProbeRequestEverything =
    kCapabilityShaders | kCapabilityHasCuda | kCapabilityHasOpenCL | kCapabilityHasMetal;
constexpr std::uint16_t kProbeRequestCuda = kCapabilityHasCuda;
constexpr std::uint16_t kProbeRequestOpenCL = kCapabilityHasOpenCL;
constexpr std::uint16_t kProbeRequestShaders = kCapabilityShaders;
constexpr std::uint16_t kProbeRequestShaders444 = kCapabilityShaders444;
constexpr std::uint16_t kProbeRequestCpuOnly = kCapabilityCpuOnly;
constexpr std::uint16_t kProbeRequestSoftwareRendererOnly = kCapabilityHasMetal;

// The largest mask a probe may answer: every bit but cpu_only, which never
// comes with a shader bit.
constexpr std::uint32_t kLargestProbeExitCode = kProbeRequestEverything;

// Starts the device library (DK::Initialize, counted) for the frameworks
// whose bits mask has; atLibraryStart is passed on.
void InitializeDevicesFor(std::uint32_t mask, bool atLibraryStart);

// Every capability bit with its name, in bit order.
std::vector<CapabilityBitName> CapabilityBitNames();

// The mask; runs the probe ladder on the first call that does not meet
// "LP.ForceCPUOnly" and answers from the cache afterwards. Thread-safe: a
// caller arriving while the ladder runs waits for its answer.
std::uint32_t GetCapabilityMask();

// Test seams. The runner is what the ladder calls for one probe run
// (RunCardProbe unless replaced; an empty function restores it).
// ResetCapabilityMaskCache forgets the cached mask.
using CardProbeRunner = boost::function<CardProbeRun(std::uint16_t flags)>;
void SetCardProbeRunner(const CardProbeRunner& runner);
void ResetCapabilityMaskCache();

}  // namespace LP
