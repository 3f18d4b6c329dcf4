/*
 * Refreshes the full-screen windows before broadcasting the display configuration change, so
 * listeners are told only after the refresh.
 */
#include "api/Lumenpane.h"
#include "monitors/FullScreenWindows.h"
#include "monitors/Monitors.h"
#include "monitors/Stations.h"

namespace LP {

void OnDisplayChange() {
    RefreshFullScreenWindows(false);
    ZL::StationUtils::BroadcastMessage(DisplayConfigurationStationID(),
                                       DisplayConfigurationChanged());
}

}  // namespace LP
