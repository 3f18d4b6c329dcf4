// Implements the probe executable's command line and exit code of ProbeRequest.h.
#include "ProbeRequest.h"

#include <cstdlib>
#include <cstring>

#include "probe/CapabilityMask.h"

namespace cardprobe {
namespace {

// Turns the command line into a flags word plus a report switch, and a found mask into the exit
// code. ParseProbeRequest tries the report form first and leaves the one-byte form for what
// remains.
constexpr const char* kReportOption = "--report";

std::optional<std::uint32_t> ParseDecimal(const char* text) {
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // The whole text has to be digits up to 65535: "12x" leaves a rest and 65536 is too large. The
    // sign test is there because strtoul accepts a minus and wraps the value.
    if (*end != '\0' || value > 0xFFFF || text[0] == '-') return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<ProbeRequest> ParseProbeRequest(int argc, const char* const* argv) {
    if (argc >= 2 && std::strcmp(argv[1], kReportOption) == 0) {
        if (argc == 2) return ProbeRequest{LP::kProbeRequestEverything, true};
        if (argc > 3) return std::nullopt;
        const auto flags = ParseDecimal(argv[2]);
        if (!flags) return std::nullopt;
        return ProbeRequest{*flags, true};
    }
    if (argc != 2 || std::strlen(argv[1]) != 1) return std::nullopt;
    // The cast keeps bytes above 127 positive: 0xC8 gives 200, not a sign-extended word.
    return ProbeRequest{static_cast<unsigned char>(argv[1][0]), false};
}

int ProbeExitCode(std::uint32_t mask) {
    if (mask == LP::kProbeRequestSoftwareRendererOnly) return static_cast<int>(mask);
    return static_cast<int>(mask & ~LP::kCapabilityHasMetal);
}

bool WantsSoftwareRenderer(std::uint32_t flags) {
    return flags == LP::kProbeRequestCpuOnly || flags == LP::kProbeRequestSoftwareRendererOnly;
}

}  // namespace cardprobe
