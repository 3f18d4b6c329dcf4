// Lumenpane: video display surfaces for a video-editing host.
// The one header a host includes; every LP export is declared here.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <ostream>
#include <string>

#include "FK/IVideoFrame.h"
#include "ZL/InterfaceRef.h"
#include "ZL/Messaging.h"
#include "ZL/Param.h"
#include "qrvcore/Types.h"
#include "qrvcore/utility/ImmutableString.h"
#include "qrvmediatypes/FrameRate.h"
#include "qrvmediatypes/PixelAspectRatio.h"
#include "qrvmediatypes/RenderQuality.h"
#include "surface/FieldDisplay.h"
#include "surface/IFullScreenSurface.h"
#include "surface/ISurface.h"
#include "surface/IWeakReferenceCapable.h"

// The 360-degree view a frame may be drawn with (SV/VRDrawContext.h).
namespace SV {
struct VRDrawContext;
}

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

// ---- Surfaces --------------------------------------------------------------

// The surface of window for device (may be empty), from any thread, without
// waiting for the display thread. The same window and device give the
// surface made before (which re-reads the window's size); another device
// replaces it (the old one stays valid but draws nothing). Null when the
// library has no display path (Initialize answered false or was not
// called). Terminate holds the library's lock while it waits for the
// display thread, so a creation there (also a full-screen one) while the
// last Terminate runs answers null instead of waiting for it. A surface
// kept over a Terminate is not given out again: after a new Initialize its
// window gets a new surface. A caller off the display thread waits while
// the display thread has a full queue of the library's work (see
// ClearSurfaceAsync).
LP_EXPORT ZL::InterfaceRef<ISurface> CreateLumenpane(HWND window,
                                                     const boost::shared_ptr<DK::Device>& device);
// The surface of monitor monitorIndex's full-screen window; window gets
// that window's handle (0 when full-screen displays are not enabled or the
// monitor has none: the surface then draws nothing).
LP_EXPORT ZL::InterfaceRef<ISurface> CreateFullScreenLumenpane(
    int monitorIndex, const boost::shared_ptr<DK::Device>& device, HWND& window);
LP_EXPORT ZL::InterfaceRef<ISurface> CreateFullScreenLumenpane(
    int monitorIndex, const boost::shared_ptr<DK::Device>& device);

// ---- Drawing ---------------------------------------------------------------

// Clears the whole surface to colour and presents it, on the display
// thread (at once when called there). Clears are not coalesced; a caller
// off the display thread waits while the display thread has a full queue
// of the library's work (a few dozen tasks), so posting never outruns
// drawing by more. The
// clears still waiting when the host releases the surface are dropped;
// after the library's last Terminate the call does nothing. A null surface
// or one that is not the library's raises ZL::NullInterfaceException.
LP_EXPORT void ClearSurfaceAsync(const ZL::InterfaceRef<ISurface>& surface,
                                 ZL::ParamColor<unsigned long> colour);
// Draws frame as DrawingSession::DrawVideoFrame does and presents it, on
// the display thread. Requests waiting for one surface are coalesced: only
// the newest is drawn. A source rectangle of zero width or height is
// ignored, and so is a request with a NaN member in either rectangle;
// members beyond a million either side (infinities included) are taken at
// that bound. After the library's last Terminate the request is refused and
// nothing of it is held. Raises ZL::NullInterfaceException as
// ClearSurfaceAsync does.
LP_EXPORT void DrawVideoFrameAsync(const ZL::InterfaceRef<ISurface>& surface,
                                   const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                   ZL::ParamRect<float> sourceRect, FieldDisplay fieldDisplay,
                                   qrvmediatypes::RenderQuality quality,
                                   ZL::ParamRect<float> destRect,
                                   ZL::ParamColor<unsigned long> colour,
                                   const boost::shared_ptr<SV::VRDrawContext>& vrContext);

// One drawing pass on a surface, from construction to destruction, used on
// the surface's display thread only (post the drawing to
// surface->GetExecutor()). Sessions on one surface nest; the outermost one
// presents the picture when it ends.
class LP_EXPORT DrawingSession {
public:
    // Opens the pass; a null surface or one that is not the library's
    // raises ZL::NullInterfaceException.
    explicit DrawingSession(const ZL::InterfaceRef<ISurface>& surface);
    // Draws what is queued and presents it (outermost session only). An
    // error while drawing is reported on the standard error stream, never
    // raised: the pass is closed and the device released all the same.
    ~DrawingSession();
    DrawingSession(const DrawingSession&) = delete;
    DrawingSession& operator=(const DrawingSession&) = delete;

    // Queues frame (null: background only): sourceRect of the frame into
    // destRect of the surface, both normalised with a top-left origin;
    // colour fills what the frame leaves uncovered; a vrContext draws a
    // 360-degree view instead. A frame lacking an interface its drawing
    // needs raises ZL::NullInterfaceException and is not queued. Hostile
    // rectangles are taken as DrawVideoFrameAsync takes them.
    void DrawVideoFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                        ZL::ParamRect<float> sourceRect, FieldDisplay fieldDisplay,
                        qrvmediatypes::RenderQuality quality, ZL::ParamRect<float> destRect,
                        ZL::ParamColor<unsigned long> colour,
                        const boost::shared_ptr<SV::VRDrawContext>& vrContext);
    // Fills rect (surface pixels, top-left origin) over what was drawn
    // before; an all-zero rect fills the whole surface. Here and in every
    // call taking surface pixels, members beyond 2^29 either side are taken
    // at that bound.
    void DrawFilledRectangle(ZL::ParamColor<unsigned long> colour, ZL::ParamRect<CRect> rect);
    // White text with a dark shadow, lines split at line feeds, at the top
    // left of rect (of the whole surface when rect is empty or reaches out).
    void DrawDebugText(const std::string& text, ZL::ParamRect<CRect> rect);
    // A new reference to the surface.
    ZL::InterfaceRef<ISurface> GetSurface() const;

private:
    ZL::InterfaceRef<ISurface> mSurface;
};

// Draws the broadcast safe-area guides over a frame shown with sourceRect
// in the destRect part of the session's surface: a title-safe outline with
// ticks at its edges' middles, an action-safe outline, and with
// markCenterCut on a 16:9 frame the lines of a 4:3 centre cut. The width
// and height fractions are the parts of the frame outside each guide, half
// on each side. Guides follow the frame when it is zoomed or panned and are
// clipped to its visible part; every line has a dark shadow one pixel up
// and left. Nothing is drawn when neither guide is shown.
LP_EXPORT void DrawSafeAreas(DrawingSession& scope, ZL::ParamRect<float> sourceRect,
                             bool showTitleSafe, float titleSafeWidth, float titleSafeHeight,
                             bool showActionSafe, float actionSafeWidth, float actionSafeHeight,
                             bool markCenterCut, ZL::ParamRect<float> destRect);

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

// ---- Transparency -----------------------------------------------------------

// Paints what the frame about to be drawn with these arguments will not
// cover: colour around its picture (black on full-screen surfaces), and
// under the picture black, or the checkerboard when drawGrid is set, where
// the picture can show what lies beneath (a frame with alpha, unless
// ignoreAlpha, or a letterboxed one). A null frame paints nothing.
LP_EXPORT void ClearSurfaceIfFrameRevealsAlpha(DrawingSession& scope,
                                               const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                               ZL::ParamRect<float> sourceRect,
                                               ZL::ParamRect<float> destRect,
                                               ZL::ParamColor<unsigned long> colour, bool drawGrid,
                                               qrvmediatypes::RenderQuality quality,
                                               bool ignoreAlpha);

// Paints rect (surface pixels) with the transparency checkerboard: white
// and light grey cells of 8 pixels times the display scale factor, the
// top-left cell white.
LP_EXPORT void DrawCheckeredTransparencyGrid(DrawingSession& scope, ZL::ParamRect<CRect> rect,
                                             qrvmediatypes::RenderQuality quality);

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
