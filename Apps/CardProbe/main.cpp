// CardProbe: tests the display capabilities it is asked for in a process of
// its own, so that a driver that crashes or hangs cannot take the host down.
#include <iostream>
#include <ostream>
#include <streambuf>

#include "HST/Application.h"
#include "ProbeRequest.h"
#include "api/Lumenpane.h"
#include "probe/CapabilityMask.h"
#include "system/ChildProcess.h"
#include "system/GLX.h"
#include "system/XConnection.h"

namespace {

// Swallows the report when only the exit code is wanted.
class DiscardBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

void PrintUsage() {
    std::cerr << "usage: CardProbe <one byte: capability flags>\n"
                 "       CardProbe --report [flags, decimal; "
              << LP::kProbeRequestEverything << " when absent]\n";
}

}  // namespace

int main(int argc, char** argv) {
    const auto request = cardprobe::ParseProbeRequest(argc, argv);
    if (!request) {
        PrintUsage();
        return 0;
    }
    if (cardprobe::WantsSoftwareRenderer(request->flags)) lpsys::RequestSoftwareRasterizer();
    HST::SetIsHeadless(true);
    lpsys::XConnectionUse connection;

    if (request->report) {
        LP::CardProbeMain(std::cout, request->flags);
        std::cout << std::flush;
        return 0;
    }
    DiscardBuffer discard;
    std::ostream report(&discard);
    // Once the answer is fixed nothing may delay it: a driver or a lost X
    // server can hang the teardown of what the probe made.
    lpsys::ExitWithAnswer(static_cast<std::uint32_t>(
        cardprobe::ProbeExitCode(LP::CardProbeMain(report, request->flags))));
}
