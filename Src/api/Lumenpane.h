// Lumenpane: video display surfaces for a video-editing host.
// The one header a host includes; every LP export is declared here.
#pragma once

#include <ostream>

#include "qrvcore/Types.h"
#include "qrvcore/utility/ImmutableString.h"
#include "qrvmediatypes/FrameRate.h"
#include "ZL/Param.h"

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

// ---- Monitors and windows --------------------------------------------------

LP_EXPORT int MonitorCount();
LP_EXPORT ZL::ParamRect<CRect> GetMonitorSize(int index);
LP_EXPORT qrvmediatypes::FrameRate GetMonitorFrameRate(int index);
LP_EXPORT int FindNearestMonitorIndex(HWND window);
LP_EXPORT qrvcore::utility::ImmutableString GetDisplayConfigurationChangedStationID();

LP_EXPORT void EnableFullScreenDisplays();
LP_EXPORT qrvcore::utility::ImmutableString GetFullScreenWindowStationID();
LP_EXPORT float GetViewScaleFactor(HWND window);
LP_EXPORT ZL::ParamRect<CRect> GetViewSize(HWND window);
LP_EXPORT ZL::ParamRect<CRect> GetWindowSize(HWND window);
LP_EXPORT void SetWindowSize(HWND window, ZL::ParamRect<CRect> rect);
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
