// Implements monitors/FullScreenWindowProc.h.
#include "monitors/FullScreenWindowProc.h"

#include "api/Lumenpane.h"
#include "monitors/Stations.h"
#include "system/Windows.h"

namespace LP {
namespace {

using Kind = lpsys::WindowEvent::Kind;

// Window coordinates become view coordinates here: at a scale of 1.5, x = 301 gives 200.67, which
// the cast truncates to 200.
void BroadcastMouse(FullScreenMouseMessage::Kind kind, const lpsys::WindowEvent& event) {
    // An unknown window answers 1.0, which leaves the position as it came.
    const float scale = GetViewScaleFactor(event.window);
    const FullScreenMouseMessage message(
        kind, event.window, static_cast<std::int32_t>(static_cast<float>(event.x) / scale),
        static_cast<std::int32_t>(static_cast<float>(event.y) / scale));
    ZL::StationUtils::BroadcastMessage(FullScreenWindowStationID(), message);
}

void KeepAboveWhileActive(HWND window, bool active) {
    // A hidden window is left alone because ShowWindow maps the window as well as raising it;
    // without this test, activating the process would bring a hidden full-screen window back.
    if (!IsViewShown(window)) return;
    if (active)
        ShowWindow(window);
    else
        lpsys::StopKeepingAbove(window);
}

}  // namespace

void FullScreenWindowProc(const lpsys::WindowEvent& event) {
    switch (event.kind) {
        case Kind::kButtonPress:
            BroadcastMouse(FullScreenMouseMessage::kLeftButtonPressed, event);
            break;
        case Kind::kButtonRelease:
            BroadcastMouse(FullScreenMouseMessage::kLeftButtonReleased, event);
            break;
        case Kind::kPointerMotion:
            BroadcastMouse(FullScreenMouseMessage::kMouseMoved, event);
            break;
        case Kind::kActivation:
            KeepAboveWhileActive(event.window, event.active);
            break;
        // Nothing to do here: display changes are handled by the notification window's own
        // procedure, and kFullScreenWindowEvents does not ask for them.
        case Kind::kDisplayChange:
            break;
    }
}

}  // namespace LP
