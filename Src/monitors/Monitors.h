// The monitor table's life: filled at start, refreshed on display changes,
// emptied by ShutdownFullScreenDisplays (FullScreenWindows.h).
#pragma once

#include <vector>

#include "monitors/MonitorEntry.h"

namespace LP {

// Appends one entry per device of the display source that is attached to
// the desktop and is not a mirroring driver, in the source's order.
void EnumerateMonitors(std::vector<MonitorEntry>& list);

// Replaces the monitor table with a fresh enumeration.
void InitializeMonitors();

// Refreshes the table and the full-screen windows, then broadcasts one
// DisplayConfigurationChanged.
void OnDisplayChange();

}  // namespace LP
