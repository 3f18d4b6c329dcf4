// The window rules the exported window utilities answer with, for the
// library's own callers. Any window id is accepted, the host's included.
#pragma once

#include "ZL/Param.h"
#include "qrvcore/Types.h"

namespace LP {

// 1.0 for hosts of application type 4; else the screen's Xft.dpi / 96, or
// 1.0 when the server gives none or does not know the window.
float ViewScaleFactor(HWND window);

// Root coordinates: the inside area of a maximised window, else its outer
// frame; empty for an id the server does not know.
ZL::ParamRect<CRect> WindowRect(HWND window);

}  // namespace LP
