// Implements probe/ProbeProcess.h.
#include "probe/ProbeProcess.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "ZL/PathUtils.h"
#include "ZL/Strings.h"
#include "api/Lumenpane.h"
#include "monitors/Monitors.h"
#include "probe/CapabilityMask.h"
#include "qrvcore/config/UsageLogger.h"
#include "qrvcore/filesupport/Dir.h"
#include "system/ChildProcess.h"
#include "system/Com.h"
#include "system/DynamicLibrary.h"

#ifndef LUMENPANE_PROBE_FROM_LIBRARY
#error "LUMENPANE_PROBE_FROM_LIBRARY names the installed probe's folder relative to the library's"
#endif

namespace LP {

// Runs the probe executable as a child process and turns its exit status into a capability mask. A
// launch picks a path, passes the flags as a one-byte argument, waits up to the timeout and
// sanitises the answer; a probe that could not start is reported and, through LaunchCardProbe,
// replaced by the installed one. Separately, ExecuteCardProbeAsync starts the mask computation
// early and leaves its executor in a mutex-guarded slot, from which TakePendingProbeExecutor
// removes it.
const char16_t* const kCardProbeExecutableName = u"CardProbe";

namespace {

struct PendingProbe {
    std::mutex mutex;
    qrvcore::threads::AsyncThreadedExecutorPtr executor;
};

PendingProbe& Pending() {
    // A function-local static is built on first use, and that is thread-safe, so the slot does not
    // depend on the initialisation order of other files.
    static PendingProbe pending;
    return pending;
}

}  // namespace

qrvcore::config::UsageRecordPtr LogCardProbeFallback(const std::string& result) {
    const qrvcore::config::UsageLoggerPtr logger = qrvcore::config::UsageLogger::Get();
    if (!logger) return nullptr;
    const qrvcore::config::UsageRecordPtr record =
        logger->CreateRecord("GPUInfo", "CardProbeResult");
    record->AddValue("CardProbeResult", result);
    record->AddValue("CardProbeFallback", "FallingBackToMSSoftOnly");
    return record;
}

// The order of the tests matters: cpu_only with a shader bit, such as 1 + 2 = 3, gives 0 even if
// has_metal is set too. Only then is has_metal reduced to itself, so 64 + 16 = 80 becomes 64 when
// it is within the limit.
std::uint32_t SanitizeCardProbeExitCode(std::uint32_t code) {
    if (code > kLargestProbeExitCode) return 0;
    if ((code & kCapabilityCpuOnly) && (code & kCapabilityShaders)) return 0;
    if ((code & kCapabilityHasMetal) && code != kCapabilityHasMetal) {
        LogCardProbeFallback("ResultIncludedMoreThanMSSOft");
        return kCapabilityHasMetal;
    }
    return code;
}

namespace {

bool Exists(const std::string& path) {
    struct stat info;
    // stat only shows that something is at the path, not that it can be executed; a start that
    // fails is found in LaunchCardProbeAt.
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

void ReportProbeNotStarted(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "Lumenpane: the GPU probe %s could not be started (%s)\n", path.c_str(),
                 reason.c_str());
    const qrvcore::config::UsageLoggerPtr logger = qrvcore::config::UsageLogger::Get();
    if (!logger) return;
    const qrvcore::config::UsageRecordPtr record =
        logger->CreateRecord("GPUInfo", "CardProbeResult");
    record->AddValue("CardProbeResult", "not started");
    record->AddValue("CardProbeError", reason);
    record->AddValue("CardProbePath", path);
}

// The exit status of a program the dynamic loader could not start (a
// library it needs not found); no probe answer is that large.
constexpr std::uint32_t kLoaderFailureStatus = 127;

// The probe's answer: its exit status, or what it sent through the answer
// channel when the status was lost (SIGCHLD ignored by the host).
std::uint32_t ProbeAnswer(const lpsys::ChildOutcome& outcome) {
    if (outcome.state == lpsys::ChildState::kLost && outcome.answer) return *outcome.answer;
    return outcome.exitCode;
}

}  // namespace

std::string ChooseCardProbe(const std::u16string& applicationFolder,
                            const std::string& installedProbe) {
    // Without a folder the path would be resolved against the working
    // directory.
    if (applicationFolder.empty()) return std::string();
    const std::string beside = ZL::MakeStdString(
        ZL::PathUtils::AddTrailingSlash(applicationFolder) + kCardProbeExecutableName);
    // The installed probe is chosen only when it exists itself. With neither present the
    // application folder's path is returned, so the failure report names that one.
    if (!Exists(beside) && Exists(installedProbe)) return installedProbe;
    return beside;
}

std::string InstalledCardProbePath() {
    // The function passes its own address to find the file of the module it was linked into. For
    // "/a/lib/x.so" the part kept is "/a/lib/", with the slash.
    const std::string library =
        lpsys::FileOfLoadedCode(reinterpret_cast<const void*>(&InstalledCardProbePath));
    const std::size_t slash = library.rfind('/');
    if (slash == std::string::npos) return std::string();
    return library.substr(0, slash + 1) + LUMENPANE_PROBE_FROM_LIBRARY + "/" +
           ZL::MakeStdString(kCardProbeExecutableName);
}

CardProbeRun LaunchCardProbeAt(const std::string& path, std::uint16_t flags,
                               std::chrono::milliseconds timeout) {
    CardProbeRun run;
    run.executable = path;
    // The flags must fit one non-zero byte: 0 would be the string terminator, and 256 would be cut
    // to 0 by the cast below. These early returns leave started true and mask 0, so
    // LaunchCardProbe does not try the installed probe.
    if (path.empty() || flags == 0 || flags > 0xFF) return run;
    const std::vector<std::string> arguments = {std::string(1, static_cast<char>(flags))};
    const lpsys::ChildOutcome outcome =
        lpsys::RunChildProcess(path, arguments, timeout, lpsys::AnswerChannel::kPipe);
    if (outcome.state == lpsys::ChildState::kNotStarted) {
        run.started = false;
        ReportProbeNotStarted(path, std::strerror(outcome.startError));
        return run;
    }
    // Tested before sanitising because 127 has both cpu_only and shader bits and would become a
    // plain 0 with started still true, which would keep LaunchCardProbe from trying the installed
    // probe.
    if (outcome.state == lpsys::ChildState::kExited && outcome.exitCode == kLoaderFailureStatus) {
        run.started = false;
        ReportProbeNotStarted(path, "the dynamic loader could not start it");
        return run;
    }
    run.timedOut = outcome.state == lpsys::ChildState::kTimedOut;
    run.mask = SanitizeCardProbeExitCode(ProbeAnswer(outcome));
    return run;
}

std::uint32_t RunCardProbeAt(const std::u16string& folder, std::uint16_t flags,
                             std::chrono::milliseconds timeout) {
    return LaunchCardProbeAt(ChooseCardProbe(folder, InstalledCardProbePath()), flags, timeout)
        .mask;
}

CardProbeRun LaunchCardProbe(std::uint16_t flags) {
    const std::string installed = InstalledCardProbePath();
    const std::string chosen =
        ChooseCardProbe(qrvcore::filesupport::Dir::AppDir().FullPath(), installed);
    const CardProbeRun run = LaunchCardProbeAt(chosen, flags, kCardProbeTimeout);
    // Only a probe that could not start is replaced. One that ran and timed out or gave a bad
    // answer is not run again, nor is the same path tried twice.
    if (run.started || chosen == installed || !Exists(installed)) return run;
    return LaunchCardProbeAt(installed, flags, kCardProbeTimeout);
}

std::uint32_t RunCardProbe(std::uint16_t flags) {
    return LaunchCardProbe(flags).mask;
}

void LogCardProbeExecutable(const std::string& path) {
    const qrvcore::config::UsageLoggerPtr logger = qrvcore::config::UsageLogger::Get();
    if (!logger) return;
    // The record is held only by this statement's temporary, so it is released, and with that
    // written, at the end of the line.
    logger->CreateRecord("GPUInfo", "CardProbeExecutable")->AddValue("CardProbePath", path);
}

qrvcore::threads::AsyncThreadedExecutorPtr TakePendingProbeExecutor() {
    PendingProbe& pending = Pending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    qrvcore::threads::AsyncThreadedExecutorPtr executor;
    // Swapping under the lock hands the executor to one caller only; a second call gets an empty
    // pointer until another early probe is started.
    executor.swap(pending.executor);
    return executor;
}

void ExecuteCardProbeAsync() {
    lpsys::InitializeComponentModel();
    lpsys::InitializeComponentModelSecurity();
    InitializeMonitors();
    const qrvcore::threads::AsyncThreadedExecutorPtr executor =
        qrvcore::threads::CreateSubExecutor(qrvcore::threads::CreateCPUBoundExecutor(), -1);
    {
        // The executor is stored before the task is queued, so the slot is already filled when
        // GetCapabilityMask starts. The inner block releases the mutex before CallAsync. A second
        // early probe replaces an executor that nobody has taken.
        PendingProbe& pending = Pending();
        std::lock_guard<std::mutex> lock(pending.mutex);
        pending.executor = executor;
    }
    executor->CallAsync([] { GetCapabilityMask(); }, 0);
}

}  // namespace LP
