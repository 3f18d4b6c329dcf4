// Implements monitors/MonitorTable.h.
#include "monitors/MonitorTable.h"

namespace LP {
namespace {

std::vector<MonitorEntry> monitorTable;

}  // namespace

qrvcore::threads::RecursiveMutex& MonitorLock() {
    // Built on the first call, so the lock is ready even for callers that run during static
    // initialization.
    static qrvcore::threads::RecursiveMutex lock;
    return lock;
}

void SwapMonitorTable(std::vector<MonitorEntry>& list) {
    // The caller's list receives the old entries and frees them when it goes.
    monitorTable.swap(list);
}

const std::vector<MonitorEntry>& LockedMonitorTable() {
    return monitorTable;
}

int MonitorTableSize() {
    qrvcore::threads::ScopedLock lock(MonitorLock(), "MonitorTableSize");
    return static_cast<int>(monitorTable.size());
}

std::optional<MonitorEntry> MonitorTableEntry(int index) {
    qrvcore::threads::ScopedLock lock(MonitorLock(), "MonitorTableEntry");
    if (index < 0 || index >= static_cast<int>(monitorTable.size())) return std::nullopt;
    // Returns a copy made under the lock, so the caller can keep it while the table is replaced.
    return monitorTable[static_cast<std::size_t>(index)];
}

}  // namespace LP
