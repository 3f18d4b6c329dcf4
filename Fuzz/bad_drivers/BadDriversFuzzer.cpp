// Fuzz target for the driver black list: the text of a "BadDrivers.txt" as
// the reader converts and parses it, and every entry read written back.
#include <cstdint>
#include <limits>

#include "ZL/Strings.h"
#include "probe/BadDriversFile.h"
#include "support/FuzzSupport.h"

namespace {

bool SameEntry(const LP::CardDescription& a, const LP::CardDescription& b) {
    return a.vendor == b.vendor && a.renderer == b.renderer && a.enabled == b.enabled &&
           a.version == b.version && a.glslVersion == b.glslVersion && a.hasNumber == b.hasNumber &&
           a.number == b.number;
}

// A number is written unsigned and read signed: a negative one reads back
// past the top of the signed range, clamped to its maximum.
LP::CardDescription AsReadBack(LP::CardDescription entry) {
    if (entry.number < 0) entry.number = std::numeric_limits<std::int32_t>::max();
    return entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<LP::CardDescription> entries =
        LP::ParseBadDriversText(ZL::MakeString(data, size));
    fuzz::Require(entries.size() <= size, "more entries than bytes");
    for (const LP::CardDescription& entry : entries) {
        LP::CardDescription described = entry;
        described.enabled = true;
        described.hasNumber = true;
        fuzz::Require(LP::MatchesBadDriver(entry, described) == entry.enabled,
                      "an entry matches the card it describes unless it is disabled");
        const std::string line = ZL::MakeStdString(LP::FormatBadDriversLine(entry) + u'\n');
        const std::vector<LP::CardDescription> reread = LP::ParseBadDriversText(
            ZL::MakeString(reinterpret_cast<const unsigned char*>(line.data()), line.size()));
        fuzz::Require(reread.size() == 1, "a written entry reads back as another count");
        fuzz::Require(SameEntry(reread[0], AsReadBack(entry)),
                      "a written entry reads back changed");
    }
    return 0;
}
