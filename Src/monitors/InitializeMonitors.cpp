/*
 * Fills the monitor table at start: the list is enumerated without the lock, then swapped in under
 * it.
 */
#include "monitors/EnumerateMonitors.h"
#include "monitors/MonitorTable.h"
#include "monitors/Monitors.h"

namespace LP {

void InitializeMonitors() {
    std::vector<MonitorEntry> list;
    EnumerateMonitors(list);
    qrvcore::threads::ScopedLock lock(MonitorLock(), "InitializeMonitors");
    SwapMonitorTable(list);
}

}  // namespace LP
