// Parsing of the one-line debug-switch text.
#include "qrvcore/debug/DebugSwitchText.h"

#include <algorithm>

namespace qrvcore {
namespace debug {

filesupport::KeyValues ParseDebugSwitchText(const std::string& text) {
    std::string lines(text);
    std::replace(lines.begin(), lines.end(), ';', '\n');
    return filesupport::ParseKeyValues(lines);
}

}  // namespace debug
}  // namespace qrvcore
