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

// How one run of the probe executable went.
struct CardProbeRun {
    // A run that started and answered mask (what test runners give).
    CardProbeRun(std::uint32_t answer = 0) : mask(answer) {}

    // The sanitised answer; 0 when the run failed.
    std::uint32_t mask = 0;
    // False when the executable could not be started at all.
    bool started = true;
    // True when the run was still going at its time limit (and was ended).
    bool timedOut = false;
    // The executable that was run; empty when no process was involved.
    std::string executable;
};

// Runs the probe executable (see ChooseCardProbe) asked to test flags and
// returns the capabilities it found, or 0 when the run failed in any way
// (not started, crashed, out of time, an inconsistent answer).
std::uint32_t RunCardProbe(std::uint16_t flags);

// RunCardProbe, telling how the run went. When the probe in the
// application folder cannot start, the installed one is run instead.
CardProbeRun LaunchCardProbe(std::uint16_t flags);

// RunCardProbe with the application folder (ending with '/' or not) and
// the time limit given. The flags travel as the child's one argument, a
// single byte of that value, so only flags 1 to 255 can be asked for;
// others, and an empty folder, fail the run. A child still running at the
// time limit is ended.
std::uint32_t RunCardProbeAt(const std::u16string& folder, std::uint16_t flags,
                             std::chrono::milliseconds timeout);

// Runs the executable at path as the probe. An executable that cannot be
// started (also one the dynamic loader gives up on, exit status 127) is
// written to the usage log ("GPUInfo"/"CardProbeResult" with
// "CardProbeResult" "not started", "CardProbeError" and "CardProbePath")
// and in one line to standard error. The answer is the exit status, or
// what the probe sent through its answer channel when the status was lost.
CardProbeRun LaunchCardProbeAt(const std::string& path, std::uint16_t flags,
                               std::chrono::milliseconds timeout);

// The probe executable to run: "CardProbe" in the application folder when
// there is one there; else installedProbe when that exists; else the
// application folder's (which then fails to start).
std::string ChooseCardProbe(const std::u16string& applicationFolder,
                            const std::string& installedProbe);

// The probe installed with this library: <prefix>/libexec/Lumenpane/CardProbe
// beside <prefix>/lib holding the library, found from the library's own
// location; empty when that cannot be told.
std::string InstalledCardProbePath();

// Logs which probe executable the ladder ran ("GPUInfo"/"CardProbeExecutable"
// with "CardProbePath"). Nothing without a usage logger.
void LogCardProbeExecutable(const std::string& path);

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
