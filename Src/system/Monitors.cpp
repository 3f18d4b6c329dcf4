// Implements system/Monitors.h.
#include "system/Monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>

#include "system/XDisplay.h"
#include "system/XErrorTrap.h"

namespace lpsys {
namespace {

// Lists the screen's monitors through RandR when the server speaks version 1.5 or later, which
// introduced monitor objects, and otherwise describes the whole screen as one monitor. Each RandR
// monitor takes its refresh rate from its first output, followed through the CRTC to the mode that
// drives it. An X error on the way empties the list, which leads to the same whole-screen
// fallback.
bool HasRandrMonitors(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) &&
           XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5));
}

// Divides the pixel clock by the pixels of a full frame, blanking included. A clock of 148500000
// with totals of 2200 by 1125 gives 60; a clock of 148352000 gives 59.94, truncated to 59.
// Interlacing halves the lines per pass and double scan doubles them. Zero totals return 0 instead
// of dividing.
std::uint32_t ModeRefreshHertz(const XRRModeInfo& mode) {
    double lines = mode.vTotal;
    if (mode.modeFlags & RR_DoubleScan) lines *= 2;
    if (mode.modeFlags & RR_Interlace) lines /= 2;
    if (mode.dotClock == 0 || mode.hTotal == 0 || lines == 0) return 0;
    return static_cast<std::uint32_t>(std::floor(mode.dotClock / (mode.hTotal * lines)));
}

// The refresh rate of the mode that drives output, 0 when none does.
std::uint32_t OutputRefreshHertz(Display* display, XRRScreenResources* resources, RROutput output) {
    XRROutputInfo* outputInfo = XRRGetOutputInfo(display, resources, output);
    if (!outputInfo) return 0;
    // The id is copied out before the structure that holds it is freed.
    const RRCrtc crtc = outputInfo->crtc;
    XRRFreeOutputInfo(outputInfo);
    if (crtc == None) return 0;
    XRRCrtcInfo* crtcInfo = XRRGetCrtcInfo(display, resources, crtc);
    if (!crtcInfo) return 0;
    const RRMode modeId = crtcInfo->mode;
    XRRFreeCrtcInfo(crtcInfo);
    for (int i = 0; i < resources->nmode; ++i) {
        if (resources->modes[i].id == modeId) return ModeRefreshHertz(resources->modes[i]);
    }
    return 0;
}

std::vector<MonitorDescription> ReadRandrMonitors(Display* display, Window root) {
    std::vector<MonitorDescription> monitors;
    XErrorTrap trap;
    int count = 0;
    XRRMonitorInfo* infos = XRRGetMonitors(display, root, True, &count);
    if (!infos) return monitors;
    // The Current variant returns what the server already knows, without probing the outputs
    // again, which can be slow.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& info = infos[i];
        MonitorDescription monitor;
        monitor.x = info.x;
        monitor.y = info.y;
        monitor.width = static_cast<std::uint32_t>(info.width);
        monitor.height = static_cast<std::uint32_t>(info.height);
        // Without resources or outputs the monitor is still listed, with refresh 0.
        if (resources && info.noutput > 0) {
            monitor.refreshHertz = OutputRefreshHertz(display, resources, info.outputs[0]);
        }
        monitors.push_back(monitor);
    }
    if (resources) XRRFreeScreenResources(resources);
    XRRFreeMonitors(infos);
    // A monitor may vanish between the requests, so a list read during an error is dropped whole.
    if (trap.Failed()) monitors.clear();
    return monitors;
}

// Position and refresh rate keep their zero defaults.
MonitorDescription WholeScreen(Display* display) {
    const int screen = DefaultScreen(display);
    MonitorDescription monitor;
    monitor.width = static_cast<std::uint32_t>(DisplayWidth(display, screen));
    monitor.height = static_cast<std::uint32_t>(DisplayHeight(display, screen));
    return monitor;
}

}  // namespace

std::vector<MonitorDescription> EnumerateSystemMonitors() {
    Display* display = detail::GetDisplay();
    if (!display || detail::IsConnectionLost()) return {};
    std::vector<MonitorDescription> monitors;
    if (HasRandrMonitors(display))
        monitors = ReadRandrMonitors(display, DefaultRootWindow(display));
    // With a working connection the result therefore has at least one entry.
    if (monitors.empty()) monitors.push_back(WholeScreen(display));
    return monitors;
}

}  // namespace lpsys
