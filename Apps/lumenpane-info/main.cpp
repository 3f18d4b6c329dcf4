// lumenpane-info: starts the library, prints what it found about the
// machine's display paths, and stops it.
//
//   lumenpane-info [--usage-log FILE] [--surface-demo]
//
// With --usage-log the library's usage records (the GPU configuration, probe
// fallbacks) are appended to FILE, one JSON object per line. With
// --surface-demo it then opens a window the library draws into (see
// SurfaceDemo.h).
#include <cstdint>
#include <iostream>
#include <string>

#include <GL/glew.h>

#include "SurfaceDemo.h"
#include "api/Lumenpane.h"
#include "display/ConversionPath.h"
#include "probe/CapabilityMask.h"
#include "qrvcore/config/UsageLogger.h"
#include "surface/OpenGLContext.h"

namespace {

std::string DescribeMask(uint32_t mask) {
    if (mask == 0) return "total failure";
    std::string names;
    for (const auto& entry : LP::CapabilityBitNames()) {
        if ((mask & entry.bit) == 0) continue;
        if (!names.empty()) names += ", ";
        names += entry.name;
    }
    return names;
}

std::string DescribeRefresh(qrvmediatypes::FrameRate rate) {
    const double hertz = rate.ToDouble();
    // A monitor that reports no refresh rate has the longest frame duration.
    if (hertz < 1.0) return "refresh not reported";
    return std::to_string(static_cast<int>(hertz)) + " Hz";
}

void PrintMonitors() {
    const int count = LP::MonitorCount();
    std::cout << "Monitors: " << count << "\n";
    for (int index = 0; index < count; ++index) {
        const auto rect = LP::GetMonitorSize(index);
        std::cout << "  " << index << ": (" << rect.left << ", " << rect.top << ") "
                  << rect.right - rect.left << "x" << rect.bottom - rect.top << ", "
                  << DescribeRefresh(LP::GetMonitorFrameRate(index)) << "\n";
    }
}

const char* GLText(GLenum name) {
    const char* text = LP::CurrentGLString(name);
    return text ? text : "(none)";
}

void PrintOpenGLStrings(uint32_t mask) {
    LP::OpenGLContext context(0, 0, nullptr, mask);
    if (!context.IsValid()) {
        std::cout << "OpenGL: no context could be created\n";
        return;
    }
    std::cout << "OpenGL vendor:   " << GLText(GL_VENDOR) << "\n"
              << "OpenGL renderer: " << GLText(GL_RENDERER) << "\n"
              << "OpenGL version:  " << GLText(GL_VERSION) << "\n"
              << "GLSL version:    " << GLText(GL_SHADING_LANGUAGE_VERSION) << "\n"
              << "Max texture size: " << context.GetMaxTextureSize() << "\n"
              << "Host frames:     "
              << (LP::UsesCPUConversion(context)
                      ? "converted on the CPU and blitted (software renderer)"
                  : context.RendersInSoftware()
                      ? "GLSL programs (software renderer, LP.DisableCPUConversion set)"
                      : "GLSL programs")
              << "\n";
}

struct Options {
    bool surfaceDemo = false;
};

// Installs the file usage logger when asked for; false for a bad command line.
bool ApplyOptions(int argc, char** argv, Options& options) {
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--usage-log" && index + 1 < argc) {
            qrvcore::config::UsageLogger::Install(
                qrvcore::config::CreateFileUsageLogger(argv[++index]));
        } else if (option == "--surface-demo") {
            options.surfaceDemo = true;
        } else {
            std::cerr << "usage: lumenpane-info [--usage-log FILE] [--surface-demo]\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ApplyOptions(argc, argv, options)) return 2;
    const bool started = LP::Initialize();
    const uint32_t mask = LP::GetCapabilityMask();
    std::cout << "Capability mask: " << mask << " (" << DescribeMask(mask) << ")\n";
    if (started) {
        PrintMonitors();
        PrintOpenGLStrings(mask);
        std::cout << "\nProbe report\n";
        LP::CardProbeMain(std::cout, mask);
        std::cout << std::endl;
    }
    const int demoStatus = started && options.surfaceDemo ? lpinfo::RunSurfaceDemo() : 0;
    LP::Terminate();
    return started ? demoStatus : 1;
}
