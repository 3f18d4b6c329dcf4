// What the probe executable was asked to do, and the exit code it answers.
#pragma once

#include <cstdint>
#include <optional>

namespace cardprobe {

struct ProbeRequest {
    std::uint32_t flags = 0;
    // Print the report instead of answering with the mask.
    bool report = false;
};

// "CardProbe <one byte>": the byte's value is the flags word.
// "CardProbe --report [flags]": flags in decimal, every capability when absent.
// Nothing for any other command line.
std::optional<ProbeRequest> ParseProbeRequest(int argc, const char* const* argv);

// The exit code for a mask found by the probe. A requested bit 6 survives
// every test on a machine without Metal devices; it is kept only in the
// software-renderer-only answer, which is 64 alone.
int ProbeExitCode(std::uint32_t mask);

// The requests that may use nothing but the software renderer.
bool WantsSoftwareRenderer(std::uint32_t flags);

}  // namespace cardprobe
