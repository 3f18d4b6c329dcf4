// The monitor table's life: filled at start, refreshed on display changes,
// emptied by ShutdownFullScreenDisplays (FullScreenWindows.h).
#pragma once

namespace LP {

// Replaces the monitor table with a fresh enumeration.
void InitializeMonitors();

// Refreshes the table and the full-screen windows, then broadcasts one
// DisplayConfigurationChanged.
void OnDisplayChange();

}  // namespace LP
