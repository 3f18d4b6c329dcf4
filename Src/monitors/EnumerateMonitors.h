// Builds a monitor list from the display devices of the display source.
#pragma once

#include <vector>

#include "monitors/MonitorEntry.h"

namespace LP {

// Appends one entry per device that is attached to the desktop and is not a
// mirroring driver, in the source's order.
void EnumerateMonitors(std::vector<MonitorEntry>& list);

}  // namespace LP
