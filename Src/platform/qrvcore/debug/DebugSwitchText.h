// The text form of debug switches given in one line, as the environment
// variable LUMENPANE_DEBUG carries them.
#pragma once

#include <string>

#include "qrvcore/filesupport/KeyValueFile.h"

namespace qrvcore {
namespace debug {

// The entries of "key=value;key=value": each ';' or line end ends a pair,
// and every pair follows the rules of filesupport::ParseKeyValues.
filesupport::KeyValues ParseDebugSwitchText(const std::string& text);

}  // namespace debug
}  // namespace qrvcore
