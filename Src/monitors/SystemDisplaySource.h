// The display devices of the X server: one attached device per active RandR
// monitor. RandR monitors are areas of the desktop (cloned outputs share one,
// outputs without a mode have none), so every device is attached and none
// is a mirroring driver.
#pragma once

#include "monitors/DisplaySource.h"

namespace LP {

class SystemDisplaySource : public IDisplaySource {
public:
    std::vector<DisplayDevice> EnumerateDisplayDevices() override;
};

}  // namespace LP
