// The probe report: the OpenGL section per monitor with the shader tests,
// the black-list check and the compute section.
#include "probe/CardProbeMain.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>

#include "DK/DeviceKit.h"
#include "HST/Application.h"
#include "ZL/Strings.h"
#include "api/Lumenpane.h"
#include "monitors/FullScreenWindows.h"
#include "monitors/Monitors.h"
#include "probe/BadDriversFile.h"
#include "probe/CapabilityMask.h"
#include "probe/GPUComputationReport.h"
#include "probe/PixelFormatShaderCheck.h"
#include "probe/ProbeProcess.h"
#include "programs/FrameFamilies.h"
#include "qrvcore/config/UsageLogger.h"
#include "qrvcore/utility/Exceptions.h"
#include "surface/GLEntryPoints.h"
#include "surface/OpenGLContext.h"
#include "system/DriverVersion.h"
#include "system/SignalGuard.h"

namespace LP {
namespace {

// Shown in place of a missing driver text, both in the report and in the usage records.
constexpr const char* kUnknown = "Unknown";

// Ends what a report session started.
void EndProbeSession(bool headless) {
    // The monitors go down before the device library, the reverse of the order in which
    // ProbeSession brings them up. DK::Initialize is counted, so this DK::Terminate gives back the
    // session's own start.
    if (headless) ShutdownFullScreenDisplays();
    DK::Terminate();
}

// The device library and, in a headless process, the monitors and entry
// points that the report needs, for the length of one report (also when a
// fault in the driver abandons the report).
class ProbeSession {
public:
    // mRelease is built before the body runs, so a fault during the start-up below also ends the
    // session. Its lambda holds a copy of the headless flag and so does not read this object when
    // it runs.
    explicit ProbeSession(std::uint32_t flags)
        : mHeadless(HST::GetIsHeadless()),
          mRelease([headless = mHeadless] { EndProbeSession(headless); }) {
        InitializeDevicesFor(flags, false);
        if (mHeadless) {
            InitializeGLEntryPoints();
            InitializeMonitors();
        }
    }
    ~ProbeSession() { EndProbeSession(mHeadless); }
    ProbeSession(const ProbeSession&) = delete;
    ProbeSession& operator=(const ProbeSession&) = delete;

private:
    // Must stay declared before mRelease: members are initialised in declaration order, and
    // mRelease's initialiser reads this one.
    bool mHeadless;
    lpsys::ReleaseOnFault mRelease;
};

// Only null becomes "Unknown" here; an empty but non-null text is shown as it is. The UTF-16
// overload below tests for empty instead, because a null text has already become an empty one in a
// CardDescription.
const char* ShownText(const char* text) {
    return text ? text : kUnknown;
}
std::string ShownText(const std::u16string& text) {
    return text.empty() ? kUnknown : ZL::MakeStdString(text);
}

// The driver values of a usage record, each text shown as the report shows
// it.
template <typename Text>
void AddDriverValues(const qrvcore::config::UsageRecordPtr& record, const Text& vendor,
                     const Text& renderer, const Text& version, const Text& glslVersion) {
    // The type of the texts picks the ShownText overload: ReportDriver passes raw GL pointers,
    // ReportBlackListedDriver passes the UTF-16 fields of the card.
    record->AddValue("Vendor", ShownText(vendor));
    record->AddValue("Renderer", ShownText(renderer));
    record->AddValue("OpenGL Version", ShownText(version));
    record->AddValue("GLSL Version", ShownText(glslVersion));
}

// The driver lines of the first monitor's context; the description the
// black list is compared with.
CardDescription ReportDriver(std::ostream& out, int monitorCount) {
    // These read the current context, so the caller has to create one first and keep it alive
    // through this call.
    const char* vendor = CurrentGLString(GL_VENDOR);
    const char* renderer = CurrentGLString(GL_RENDERER);
    const char* version = CurrentGLString(GL_VERSION);
    const char* glslVersion = CurrentGLString(GL_SHADING_LANGUAGE_VERSION);
    out << "Vendor: " << ShownText(vendor) << std::endl;
    out << "Renderer: " << ShownText(renderer) << std::endl;
    // QueryDisplayDriverVersion brings its own leading space, so nothing separates the two texts
    // here.
    out << "OpenGL Version: " << ShownText(version) << QueryDisplayDriverVersion() << std::endl;
    out << "GLSL Version: " << ShownText(glslVersion) << std::endl;
    out << "Monitors: " << monitorCount << std::endl;
    if (auto logger = qrvcore::config::UsageLogger::Get()) {
        AddDriverValues(logger->CreateRecord("GPUInfo", "CardDriverInfo"), vendor, renderer,
                        version, glslVersion);
    }
    return MakeContextCardDescription(vendor, renderer, version, glslVersion);
}

// Decides what a black-listed driver may still be used for. If the request held the
// kCapabilityHasMetal bit, which is also the whole of the software renderer request, that bit
// alone is the answer. For example, kProbeRequestEverything gives kCapabilityHasMetal and stops
// the ladder there, while kProbeRequestCuda gives 0 and lets the ladder go on.
std::uint32_t ReportBlackListedDriver(const CardDescription& card, std::uint32_t flags) {
    std::cout << "Black-Listed Driver present" << std::endl;
    const bool softwareOnly = (flags & kCapabilityHasMetal) != 0;
    if (auto record = LogCardProbeFallback(softwareOnly ? "MSSoftOnly" : "TotalFailureGxCard"))
        AddDriverValues(record, card.vendor, card.renderer, card.version, card.glslVersion);
    return softwareOnly ? kCapabilityHasMetal : 0;
}

// Writes 1 or 0 per frame family. RunReport calls it after CheckPixelFormatShaders, with the same
// mask.
void ReportShaderBits(std::ostream& out, std::uint32_t mask) {
    for (const FrameFamily& family : kFrameFamilies) {
        out << "   " << family.reportLabel << ": " << ((mask & family.capabilityBit) != 0)
            << std::endl;
    }
}

// Starts from the requested flags and carries one mask through all monitors and the compute
// section, so the result covers the machine and not a single monitor. A failed context or a
// black-listed driver leaves at once, and the compute section is then not written.
std::uint32_t RunReport(std::ostream& out, std::uint32_t flags) {
    ProbeSession session(flags);
    std::uint32_t mask = flags;
    out << "--- OpenGL Info ---" << std::endl;
    // Filled from the first monitor's context and then compared again for each later monitor.
    CardDescription card = MakeContextCardDescription(nullptr, nullptr, nullptr, nullptr);
    const int monitorCount = MonitorCount();
    // The loop runs at least once: with no monitors, a context for index 0 is still tested and
    // only the size line is left out.
    for (int index = 0; index < std::max(monitorCount, 1); ++index) {
        OpenGLContext context(0, index, nullptr, flags);
        // Comes before the validity check, so the driver lines are in the report even when the
        // context could not be created.
        if (index == 0) card = ReportDriver(out, monitorCount);
        out << "Monitor " << index << " properties -" << std::endl;
        if (index < monitorCount) {
            const auto rect = GetMonitorSize(index);
            // Position first, then extent: left 1920 and right 3840 give a width of 1920.
            out << "   Size: (" << rect.left << ", " << rect.top << ", " << rect.right - rect.left
                << ", " << rect.bottom - rect.top << ")" << std::endl;
        }
        if (!context.IsValid()) {
            out << "   Unable to create context" << std::endl;
            // One monitor without a context voids the whole answer, including what earlier
            // monitors passed.
            return 0;
        }
        // Has to precede CheckPixelFormatShaders, so that the shader tests do not run on a
        // black-listed driver.
        if (IsBadDriverPresent(card)) return ReportBlackListedDriver(card, flags);
        out << "   Max texture size: " << context.GetMaxTextureSize() << std::endl;
        out << "   Supports non-power of two: " << context.SupportsNonPowerOfTwo() << std::endl;
        CheckPixelFormatShaders(out, mask);
        ReportShaderBits(out, mask);
    }
    // ReportGPUComputation takes mask by reference and may clear framework bits, so the value
    // returned below can be smaller than the one tested here.
    if (mask != 0) ReportGPUComputation(out, mask);
    return mask;
}

}  // namespace

bool RunProbeGuarded(std::ostream& out, const char* source, int line, const char* function,
                     const std::function<void()>& body) {
    // The signal number is translated to a fault code first, because the suite's filter works on
    // those. Any answer but kExecuteHandler declines the fault.
    const auto filter = [source, line, function](int signalNumber) {
        return qrvcore::utility::exceptions::InternalHiddenFilterWindowsSEHException(
                   lpsys::FaultCodeOfSignal(signalNumber), source, line, function) ==
               qrvcore::utility::exceptions::kExecuteHandler;
    };
    // What body wrote to out before a fault stays there, and the message below follows it.
    if (lpsys::RunWithSignalGuard(body, filter) == lpsys::GuardOutcome::kCompleted) return true;
    out << "Caught structured exception!";
    return false;
}

// Traced for "9.18.13.4174": dropping six characters leaves "3.4174", removing the point gives
// "34174", and a point after the third digit makes "341.74".
std::string ReformatDriverVersion(const std::string& version) {
    constexpr size_t kLongFormLength = 12;
    constexpr size_t kDroppedPrefix = 6;
    constexpr size_t kPointPosition = 3;
    if (version.size() != kLongFormLength) return version;
    std::string digits;
    for (char c : version.substr(kDroppedPrefix)) {
        if (c != '.') digits += c;
    }
    // std::string::insert throws when the position lies past the end, so a tail that is mostly
    // points, with fewer than three other characters, is returned without a point.
    if (digits.size() >= kPointPosition) digits.insert(kPointPosition, ".");
    return digits;
}

std::string QueryDisplayDriverVersion() {
    const std::string version = lpsys::ReadDisplayDriverVersion();
    // Returning before the space is added keeps the report line free of a trailing blank.
    if (version.empty()) return {};
    return " " + ReformatDriverVersion(version);
}

unsigned int RunCardProbe(std::ostream& out, unsigned int flags) {
    // Assigned only when RunReport returns, so a fault that abandons the report answers 0 whatever
    // had passed by then.
    std::uint32_t result = 0;
    RunProbeGuarded(out, __FILE__, __LINE__, "LP::CardProbeMain",
                    [&] { result = RunReport(out, flags); });
    return result;
}

unsigned int CardProbeMain(std::ostream& out, unsigned int flags) {
    return RunCardProbe(out, flags);
}

}  // namespace LP
