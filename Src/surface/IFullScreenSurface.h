// A surface on the full-screen window of a monitor.
#pragma once

#include "ZL/ZLUnknown.h"

class IFullScreenSurface : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0x883541C6, 0x82E5, 0x4CF0, {0xB0, 0x9E, 0x62, 0x26, 0x34, 0x26, 0x18, 0xE1}};

    // Shows the monitor's full-screen window and fits the surface to it; on
    // the display thread, at once or posted.
    virtual void Show() = 0;
    // Hides that window; on the display thread, at once or posted.
    virtual void Hide() = 0;
};
