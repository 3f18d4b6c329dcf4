// Lumenpane: video display surfaces for a video-editing host.
// The one header a host includes; every LP export is declared here.
#pragma once

#include <cstdint>
#include <ostream>

#include "ZL/Messaging.h"
#include "ZL/Param.h"
#include "qrvcore/Types.h"
#include "qrvcore/utility/ImmutableString.h"
#include "qrvmediatypes/FrameRate.h"
#include "qrvmediatypes/PixelAspectRatio.h"

#if defined(LUMENPANE_BUILDING_LIBRARY)
#define LP_EXPORT __attribute__((visibility("default")))
#else
#define LP_EXPORT
#endif

namespace LP {

// ---- Lifecycle -------------------------------------------------------------

// Starts the library; true when a GPU display path exists. Pair every call
// with Terminate, including one that returned false.
LP_EXPORT bool Initialize();
LP_EXPORT void Terminate();

// ---- Viewport geometry -----------------------------------------------------

// Maps the normalised destRect onto rect, in place: each edge becomes the
// nearest integer (halves up) of destRect's edge times rect's width or
// height, relative to rect's own origin. The full rectangle (0, 0, 1, 1)
// leaves rect untouched.
LP_EXPORT void ScaleDisplaySizeForDestView(ZL::ParamRect<float> destRect,
                                           ZL::ParamRect<CRect>& rect);

// The part of viewRect a frame of frameRect's size and pixel aspect fills:
// centred with bands above and below (wider frame) or at the sides
// (narrower), an odd leftover pixel going to the bottom or right band.
// viewRect itself when the aspect ratios differ by less than 1 % or when
// sourceRect is not exactly the full rectangle.
LP_EXPORT ZL::ParamRect<CRect> CalculateViewportRect(ZL::ParamRect<CRect> frameRect,
                                                     qrvmediatypes::PixelAspectRatio aspect,
                                                     ZL::ParamRect<CRect> viewRect,
                                                     ZL::ParamRect<float> sourceRect);

// ---- Monitors and windows --------------------------------------------------

// Broadcast to the station of GetDisplayConfigurationChangedStationID once
// per display change, after the monitor queries already answer for the new
// configuration. Handlers run on the library's event thread.
class LP_EXPORT DisplayConfigurationChanged : public ZL::MessageImpl<DisplayConfigurationChanged> {
};

// Broadcast to the station of GetFullScreenWindowStationID for left-button
// presses and releases and mouse moves in a full-screen window. Handlers
// run on the library's event thread.
class LP_EXPORT FullScreenMouseMessage : public ZL::MessageImpl<FullScreenMouseMessage> {
public:
    enum Kind : std::uint32_t { kLeftButtonPressed = 1, kLeftButtonReleased = 2, kMouseMoved = 3 };

    FullScreenMouseMessage(std::uint32_t inKind, HWND inWindow, std::int32_t inX, std::int32_t inY)
        : kind(inKind), window(inWindow), x(inX), y(inY) {}

    std::uint32_t kind;
    // The full-screen window the mouse acted in.
    HWND window;
    // The client position divided by the window's scale factor, truncated
    // towards zero.
    std::int32_t x;
    std::int32_t y;
};

// Monitors in the order the system lists them. Out-of-range indexes answer
// an empty rectangle and the zero frame rate.
LP_EXPORT int MonitorCount();
LP_EXPORT ZL::ParamRect<CRect> GetMonitorSize(int index);
LP_EXPORT qrvmediatypes::FrameRate GetMonitorFrameRate(int index);
// The monitor that overlaps the window most (ties: the lower index), or -1.
LP_EXPORT int FindNearestMonitorIndex(HWND window);
LP_EXPORT qrvcore::utility::ImmutableString GetDisplayConfigurationChangedStationID();

// Keeps one hidden full-screen window per monitor from now on, following
// display changes, and starts broadcasting DisplayConfigurationChanged.
LP_EXPORT void EnableFullScreenDisplays();
LP_EXPORT qrvcore::utility::ImmutableString GetFullScreenWindowStationID();

// The window utilities take any window id, the host's included. An id the
// X server does not know gives 1.0, an empty rectangle or false, and is
// otherwise ignored.

// 1.0 for hosts of application type 4; else the screen's Xft.dpi / 96.
LP_EXPORT float GetViewScaleFactor(HWND window);
LP_EXPORT ZL::ParamRect<CRect> GetViewSize(HWND window);
// Root coordinates: the inside area of a maximised window, else its outer
// frame.
LP_EXPORT ZL::ParamRect<CRect> GetWindowSize(HWND window);
LP_EXPORT void SetWindowSize(HWND window, ZL::ParamRect<CRect> rect);
// Maps and raises the window and keeps it above other windows.
LP_EXPORT void ShowWindow(HWND window);
LP_EXPORT void HideWindow(HWND window);
LP_EXPORT bool IsValidView(HWND window);
LP_EXPORT bool IsViewShown(HWND window);

// ---- GPU probe -------------------------------------------------------------

// Starts the capability probe on a background executor so that Initialize
// finds the answer ready.
LP_EXPORT void ExecuteCardProbeAsync();
// Tests the capabilities in flags, writes a report to out and returns the
// capabilities that work.
LP_EXPORT unsigned int CardProbeMain(std::ostream& out, unsigned int flags);

}  // namespace LP
