// The event procedure of the full-screen windows.
#pragma once

#include "system/EventThread.h"

namespace LP {

// Left-button presses and releases and pointer motion are broadcast as
// FullScreenMouseMessage to the full-screen window station, with the
// position divided by the window's scale factor. While the window is shown
// it is kept above other windows only as long as this process is active.
void FullScreenWindowProc(const lpsys::WindowEvent& event);

// The events FullScreenWindowProc handles.
constexpr unsigned kFullScreenWindowEvents = lpsys::kPointerEvents | lpsys::kActivationEvents;

}  // namespace LP
