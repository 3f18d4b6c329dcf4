// One run of the probe executable, and the early probe that a host may
// start before Initialize.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "qrvcore/config/UsageLogger.h"
#include "qrvcore/threads/Executor.h"

namespace LP {

// The probe executable's name in the application folder.
extern const char16_t* const kCardProbeExecutableName;
// How long a probe run may take before it counts as failed.
constexpr std::chrono::milliseconds kCardProbeTimeout{11000};

// Runs the probe executable of the application folder asked to test flags
// and returns the capabilities it found, or 0 when the run failed in any
// way (not started, crashed, out of time, an inconsistent answer).
std::uint32_t RunCardProbe(std::uint16_t flags);

// RunCardProbe with the folder (ending with '/') and the time limit given.
// The flags travel as the child's one argument, a single byte of that
// value, so only flags 1 to 255 can be asked for; others, and an empty
// folder, fail the run.
// A child still running at the time limit is left running.
std::uint32_t RunCardProbeAt(const std::u16string& folder, std::uint16_t flags,
                             std::chrono::milliseconds timeout);

// The capability mask that a probe exit code stands for: above
// kLargestProbeExitCode is 0; cpu_only with any shader bit is 0; has_metal
// with anything else is has_metal alone, logged as a
// "ResultIncludedMoreThanMSSOft" fallback.
std::uint32_t SanitizeCardProbeExitCode(std::uint32_t code);

// Logs a "GPUInfo"/"CardProbeResult" record saying the probe answer result
// made the library fall back to the software renderer alone. The record is
// written when the last holder releases it, so a caller may add values
// first. Null when no usage logger is installed.
qrvcore::config::UsageRecordPtr LogCardProbeFallback(const std::string& result);

// Takes the executor that ExecuteCardProbeAsync left running the capability
// mask, emptying the slot; empty when there is none.
qrvcore::threads::AsyncThreadedExecutorPtr TakePendingProbeExecutor();

}  // namespace LP
