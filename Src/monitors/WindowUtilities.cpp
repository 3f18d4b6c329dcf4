// The exported window utilities. Any window id is accepted, the host's
// included; an id the server does not know answers false, zeros or 1.0.
#include "monitors/WindowUtilities.h"

#include "HST/Application.h"
#include "api/Lumenpane.h"
#include "monitors/RectConversion.h"
#include "system/Windows.h"

namespace LP {

namespace {

// The host type whose views are never scaled.
constexpr int kUnscaledApplicationType = 4;
constexpr float kUnscaledDpi = 96.0f;

}  // namespace

float ViewScaleFactor(HWND window) {
    if (HST::GetApplicationType() == kUnscaledApplicationType) return 1.0f;
    const std::optional<float> dpi = lpsys::GetWindowDpi(window);
    return dpi ? *dpi / kUnscaledDpi : 1.0f;
}

ZL::ParamRect<CRect> WindowRect(HWND window) {
    const std::optional<lpsys::Rect> rect = lpsys::IsWindowZoomed(window)
                                                ? lpsys::GetWindowClientRect(window)
                                                : lpsys::GetWindowFrameRect(window);
    return rect ? ToParamRect(*rect) : ZL::ParamRect<CRect>();
}

float GetViewScaleFactor(HWND window) {
    return ViewScaleFactor(window);
}

ZL::ParamRect<CRect> GetWindowSize(HWND window) {
    return WindowRect(window);
}

ZL::ParamRect<CRect> GetViewSize(HWND window) {
    return WindowRect(window);
}

void SetWindowSize(HWND window, ZL::ParamRect<CRect> rect) {
    lpsys::MoveResizeWindow(window, ToSystemRect(rect));
}

void ShowWindow(HWND window) {
    lpsys::MapAndKeepAbove(window);
}

void HideWindow(HWND window) {
    lpsys::UnmapWindow(window);
}

bool IsValidView(HWND window) {
    return window != 0 && lpsys::IsWindow(window);
}

bool IsViewShown(HWND window) {
    return lpsys::IsWindowViewable(window);
}

}  // namespace LP
