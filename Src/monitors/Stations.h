// The two message stations of the monitors: display-configuration changes
// and full-screen mouse activity. Both exist from library load to unload.
#pragma once

#include "ZL/Messaging.h"

namespace LP {

const ZL::StationID& DisplayConfigurationStationID();
const ZL::StationID& FullScreenWindowStationID();

}  // namespace LP
