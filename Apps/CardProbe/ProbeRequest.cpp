#include "ProbeRequest.h"

#include <cstdlib>
#include <cstring>

namespace cardprobe {
namespace {

constexpr std::uint32_t kCpuOnly = 1;
constexpr std::uint32_t kSoftwareRendererOnly = 64;
constexpr std::uint32_t kEverything = 126;
constexpr const char* kReportOption = "--report";

std::optional<std::uint32_t> ParseDecimal(const char* text) {
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end != '\0' || value > 0xFFFF || text[0] == '-') return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<ProbeRequest> ParseProbeRequest(int argc, const char* const* argv) {
    if (argc >= 2 && std::strcmp(argv[1], kReportOption) == 0) {
        if (argc == 2) return ProbeRequest{kEverything, true};
        if (argc > 3) return std::nullopt;
        const auto flags = ParseDecimal(argv[2]);
        if (!flags) return std::nullopt;
        return ProbeRequest{*flags, true};
    }
    if (argc != 2 || std::strlen(argv[1]) != 1) return std::nullopt;
    return ProbeRequest{static_cast<unsigned char>(argv[1][0]), false};
}

int ProbeExitCode(std::uint32_t mask) {
    if (mask == kSoftwareRendererOnly) return static_cast<int>(mask);
    return static_cast<int>(mask & ~kSoftwareRendererOnly);
}

bool WantsSoftwareRenderer(std::uint32_t flags) {
    return flags == kCpuOnly || flags == kSoftwareRendererOnly;
}

}  // namespace cardprobe
