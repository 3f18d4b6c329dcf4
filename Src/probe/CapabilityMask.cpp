// Implements probe/CapabilityMask.h.
#include "probe/CapabilityMask.h"

#include <algorithm>

#include "DK/DeviceKit.h"
#include "probe/ProbeProcess.h"
#include "qrvcore/debug/DebugDatabase.h"
#include "qrvcore/threads/RecursiveMutex.h"

namespace LP {
namespace {

// Finds the capability mask by running probes and keeps the first answer for the life of the
// process. GetCapabilityMask holds the state's lock through the whole ladder, which makes other
// callers wait instead of starting probes of their own. Each rung below the first asks for less
// and runs only while the mask is still zero. Debug switches can bypass the ladder or trim its
// result.
const char* const kForceCpuOnlyKey = "LP.ForceCPUOnly";
const char* const kDisablePixelFormatShadersKey = "LP.DisablePixelFormatShaders";

// Everything here is guarded by lock. The probe helpers read runner without locking because
// GetCapabilityMask already holds it.
struct CapabilityMaskState {
    qrvcore::threads::RecursiveMutex lock;
    std::uint32_t mask = 0;
    bool computed = false;
    CardProbeRunner runner;
};

CapabilityMaskState& State() {
    static CapabilityMaskState state;
    return state;
}

bool IsDebugSwitchSet(const char* key) {
    return qrvcore::debug::DebugDatabase::Instance().IsSet(key);
}

CardProbeRun LaunchProbe(std::uint16_t flags) {
    const CardProbeRunner& runner = State().runner;
    return runner ? runner(flags) : LaunchCardProbe(flags);
}

// Hangs that repeat come from what the rungs share (the display driver or
// the X server), so after the second one the rungs that drive the same
// driver are skipped and only the software renderer, which needs no GPU
// driver, is still tried. One hang alone may be one framework's.
constexpr int kHangsBeforeSkipping = 2;

class ProbeLadder {
public:
    // Asks for flags unless repeated hangs ended the ladder's GPU rungs.
    std::uint32_t Run(std::uint16_t flags) {
        if (mHangs >= kHangsBeforeSkipping) return 0;
        return Count(LaunchProbe(flags)).mask;
    }
    // The first rung: tells whether the probe started at all.
    CardProbeRun RunFirst(std::uint16_t flags) { return Count(LaunchProbe(flags)); }
    // The last rung, tried whatever came before.
    std::uint32_t RunLast(std::uint16_t flags) { return LaunchProbe(flags).mask; }

private:
    const CardProbeRun& Count(const CardProbeRun& run) {
        if (run.timedOut) ++mHangs;
        return run;
    }

    int mHangs = 0;
};

// Asks for everything, then for each framework and the shaders apart, then
// for the packed shader alone, then for OpenGL without shaders, and last for
// the software renderer alone. A probe that cannot be started at all ends
// the ladder at once: no later request would start either.
std::uint32_t RunProbeLadder() {
    ProbeLadder ladder;
    const CardProbeRun first = ladder.RunFirst(kProbeRequestEverything);
    if (!first.executable.empty()) LogCardProbeExecutable(first.executable);
    if (!first.started) return 0;
    std::uint32_t mask = first.mask;
    if (mask == 0) {
        mask = ladder.Run(kProbeRequestCuda);
        mask |= ladder.Run(kProbeRequestOpenCL);
        mask |= ladder.Run(kProbeRequestShaders);
    }
    if (mask == 0) mask = ladder.Run(kProbeRequestShaders444);
    if (mask == 0) mask = ladder.Run(kProbeRequestCpuOnly);
    if (mask == 0) {
        LogCardProbeFallback("TotalFailure");
        mask = ladder.RunLast(kProbeRequestSoftwareRendererOnly);
    }
    return mask;
}

}  // namespace

std::uint32_t GetCapabilityMask() {
    CapabilityMaskState& state = State();
    qrvcore::threads::ScopedLock guard(state.lock, "GetCapabilityMask");
    if (state.computed) return state.mask;
    // Returned without being cached, so the ladder still runs once the switch is off. After a mask
    // is cached, this switch is no longer looked at.
    if (IsDebugSwitchSet(kForceCpuOnlyKey)) return kCapabilityCpuOnly;

    std::uint32_t mask = RunProbeLadder();
    // Applied before caching, so a later change of the switch has no effect until
    // ResetCapabilityMaskCache.
    if (IsDebugSwitchSet(kDisablePixelFormatShadersKey)) mask &= ~kCapabilityShaders;
    state.mask = mask;
    state.computed = true;
    return mask;
}

void InitializeDevicesFor(std::uint32_t mask, bool atLibraryStart) {
    DK::Initialize((mask & kCapabilityHasCuda) != 0, (mask & kCapabilityHasOpenCL) != 0,
                   (mask & kCapabilityHasMetal) != 0, atLibraryStart, nullptr, nullptr);
}

std::vector<CapabilityBitName> CapabilityBitNames() {
    std::vector<CapabilityBitName> names(std::begin(kNonShaderCapabilityBitNames),
                                         std::end(kNonShaderCapabilityBitNames));
    for (const FrameFamily& family : kFrameFamilies)
        names.push_back({family.bitName, family.capabilityBit});
    // The two tables are joined one after the other, so sorting is what gives bit order.
    std::sort(names.begin(), names.end(),
              [](const CapabilityBitName& a, const CapabilityBitName& b) { return a.bit < b.bit; });
    return names;
}

void SetCardProbeRunner(const CardProbeRunner& runner) {
    CapabilityMaskState& state = State();
    qrvcore::threads::ScopedLock guard(state.lock, "SetCardProbeRunner");
    // Leaves a cached mask in place; a new runner is used only after ResetCapabilityMaskCache if
    // the ladder has already run.
    state.runner = runner;
}

void ResetCapabilityMaskCache() {
    CapabilityMaskState& state = State();
    qrvcore::threads::ScopedLock guard(state.lock, "ResetCapabilityMaskCache");
    state.mask = 0;
    state.computed = false;
}

}  // namespace LP
