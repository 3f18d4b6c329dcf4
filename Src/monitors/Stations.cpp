// Implements monitors/Stations.h.
#include "monitors/Stations.h"

namespace LP {

const ZL::StationID& DisplayConfigurationStationID() {
    static const ZL::StationUtils::ManagedStation station;
    return station.ID();
}

const ZL::StationID& FullScreenWindowStationID() {
    static const ZL::StationUtils::ManagedStation station;
    return station.ID();
}

namespace {

// Registers both stations while the library loads.
[[maybe_unused]] const bool stationsRegistered =
    !DisplayConfigurationStationID().IsEmpty() && !FullScreenWindowStationID().IsEmpty();

}  // namespace
}  // namespace LP
