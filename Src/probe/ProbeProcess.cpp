#include "probe/ProbeProcess.h"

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

namespace LP {

const char16_t* const kCardProbeExecutableName = u"CardProbe";

namespace {

struct PendingProbe {
    std::mutex mutex;
    qrvcore::threads::AsyncThreadedExecutorPtr executor;
};

PendingProbe& Pending() {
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

std::uint32_t SanitizeCardProbeExitCode(std::uint32_t code) {
    if (code > kLargestProbeExitCode) return 0;
    if ((code & kCapabilityCpuOnly) && (code & kCapabilityShaders)) return 0;
    if ((code & kCapabilityHasMetal) && code != kCapabilityHasMetal) {
        LogCardProbeFallback("ResultIncludedMoreThanMSSOft");
        return kCapabilityHasMetal;
    }
    return code;
}

std::uint32_t RunCardProbeAt(const std::u16string& folder, std::uint16_t flags,
                             std::chrono::milliseconds timeout) {
    // Without a folder the path would be resolved against the working
    // directory.
    if (folder.empty() || flags == 0 || flags > 0xFF) return 0;
    const std::string path =
        ZL::MakeStdString(ZL::PathUtils::AddTrailingSlash(folder) + kCardProbeExecutableName);
    const std::vector<std::string> arguments = {std::string(1, static_cast<char>(flags))};
    const lpsys::ChildOutcome outcome = lpsys::RunChildProcess(path, arguments, timeout);
    return SanitizeCardProbeExitCode(outcome.exitCode);
}

std::uint32_t RunCardProbe(std::uint16_t flags) {
    return RunCardProbeAt(qrvcore::filesupport::Dir::AppDir().FullPath(), flags, kCardProbeTimeout);
}

qrvcore::threads::AsyncThreadedExecutorPtr TakePendingProbeExecutor() {
    PendingProbe& pending = Pending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    qrvcore::threads::AsyncThreadedExecutorPtr executor;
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
        PendingProbe& pending = Pending();
        std::lock_guard<std::mutex> lock(pending.mutex);
        pending.executor = executor;
    }
    executor->CallAsync([] { GetCapabilityMask(); }, 0);
}

}  // namespace LP
