// The monitor table and the monitor lock. The lock also guards the
// full-screen window table; every read or replacement of either holds it.
#pragma once

#include <optional>
#include <vector>

#include "monitors/MonitorEntry.h"
#include "qrvcore/threads/RecursiveMutex.h"

namespace LP {

qrvcore::threads::RecursiveMutex& MonitorLock();

// Exchanges list with the table. The caller holds the monitor lock.
void SwapMonitorTable(std::vector<MonitorEntry>& list);
// The table itself. The caller holds the monitor lock while it reads.
const std::vector<MonitorEntry>& LockedMonitorTable();

// Each takes the monitor lock for its own read.
int MonitorTableSize();
// The entry at index, or nothing when the index is negative or not below
// the size.
std::optional<MonitorEntry> MonitorTableEntry(int index);

}  // namespace LP
