// The surface a host holds: one drawable window and the display thread that
// draws into it.
#pragma once

#include <boost/shared_ptr.hpp>
#include <vector>

#include "ZL/Param.h"
#include "ZL/ZLUnknown.h"
#include "qrvcore/threads/Executor.h"
#include "qrvmediatypes/PixelFormat.h"

namespace DK {
class Device;
}

// Every operation may be called from any thread. The order of the
// operations is fixed: hosts call them through the table.
class ISurface : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0xDEA26E8D, 0x5FA0, 0x471C, {0xA2, 0x4F, 0x0F, 0x70, 0xF4, 0x90, 0x9B, 0xBC}};

    // The display thread's executor: all GL work of the surface runs there.
    virtual boost::shared_ptr<qrvcore::threads::AsyncThreadedExecutor> GetExecutor() = 0;
    // (0, 0, width, height) of the window at the last UpdateWindow; all
    // zeros when the surface cannot draw.
    virtual ZL::ParamRect<CRect> GetDisplaySize() = 0;
    // The window's scale factor at the last UpdateWindow (1.0 = 96 dpi).
    virtual float GetDisplayScaleFactor() = 0;
    // The formats the surface draws without a conversion by the caller.
    virtual std::vector<qrvmediatypes::PixelFormat> GetSupportedPixelFormats() = 0;
    // The GPU device the surface was made for; may be empty.
    virtual boost::shared_ptr<DK::Device> GetDevice() = 0;
    // Re-reads the window's size and scale factor after it moved, was
    // resized or was shown.
    virtual void UpdateWindow() = 0;
};
