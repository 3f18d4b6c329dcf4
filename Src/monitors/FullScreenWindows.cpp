// Implements monitors/FullScreenWindows.h.
#include "monitors/FullScreenWindows.h"

#include <memory>
#include <vector>

#include "FK/PlatformWindowManager.h"
#include "monitors/FullScreenWindow.h"
#include "monitors/MonitorTable.h"
#include "monitors/Monitors.h"
#include "monitors/RectConversion.h"
#include "system/Windows.h"

namespace LP {
namespace {

using WindowTable = std::vector<std::unique_ptr<FullScreenWindow>>;

// Guarded by the monitor lock.
WindowTable windowTable;

// An empty slot and a missing window both read as 0, so callers need a single test.
HWND WindowOf(const std::unique_ptr<FullScreenWindow>& slot) {
    return slot ? slot->Get() : 0;
}

// Unmaps the windows in the slots from first upwards and leaves the slots filled. With three slots
// and two monitors only slot 2 is hidden; when first is not below the table's size nothing
// happens.
void HideWindowsFrom(std::size_t first, bool shutdown) {
    for (std::size_t i = first; i < windowTable.size(); ++i) {
        const HWND window = WindowOf(windowTable[i]);
        if (window == 0) continue;
        lpsys::UnmapWindow(window);
        if (shutdown) FK::PlatformWindowManager::RemoveDependency(window);
    }
}

void FitWindowsToMonitors(const std::vector<MonitorEntry>& monitors) {
    // Indexes windowTable without a check, so the caller must first have grown it to at least
    // monitors.size().
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        std::unique_ptr<FullScreenWindow>& slot = windowTable[i];
        // A slot is also empty when an earlier creation failed, so each refresh tries again.
        if (slot)
            lpsys::MoveResizeWindow(slot->Get(), ToSystemRect(monitors[i].rect));
        else
            slot = CreateFullScreenWindow(static_cast<int>(i), monitors[i].rect);
    }
}

}  // namespace

HWND GetFullScreenWindow(int monitorIndex) {
    qrvcore::threads::ScopedLock lock(MonitorLock(), "GetFullScreenWindow");
    // Tested before the cast, which would turn a negative index into a huge one.
    if (monitorIndex < 0 || monitorIndex >= static_cast<int>(windowTable.size())) return 0;
    return WindowOf(windowTable[static_cast<std::size_t>(monitorIndex)]);
}

void RefreshFullScreenWindows(bool shutdown) {
    std::vector<MonitorEntry> monitors;
    // Enumerated before the lock is taken. On shutdown the list stays empty, and swapping it in is
    // what empties the monitor table.
    if (!shutdown) EnumerateMonitors(monitors);
    // Released windows are destroyed once the lock is let go: destroying one
    // waits for its event procedure, which may itself wait for the lock.
    WindowTable released;
    // Declared after released: locals are destroyed in reverse order, so the lock goes first.
    qrvcore::threads::ScopedLock lock(MonitorLock(), "RefreshFullScreenWindows");
    SwapMonitorTable(monitors);
    const std::vector<MonitorEntry>& table = LockedMonitorTable();
    // Must precede the swap below, which on shutdown leaves windowTable empty with nothing to
    // hide.
    HideWindowsFrom(table.size(), shutdown);
    if (shutdown)
        released.swap(windowTable);
    else if (table.size() > windowTable.size())
        windowTable.resize(table.size());
    // On shutdown the monitor table is empty, so this loop creates no new windows.
    FitWindowsToMonitors(table);
}

}  // namespace LP
