// The working surface of one window: its GL context, frame display and
// debug-text font, the frames queued in a pass, and the window's size.
#pragma once

#include <boost/shared_ptr.hpp>
#include <vector>

#include "ZL/ZLUnknown.h"
#include "qrvcore/Types.h"
#include "qrvcore/threads/RecursiveMutex.h"
#include "surface/BaseFrameDisplay.h"
#include "surface/ISurface.h"
#include "surface/ISurfacePrivate.h"

namespace LP {

class OpenGLContext;
class TexturedFont;

// What a new surface is made with besides its window and device.
struct OpenGLSurfaceSetup {
    // The display executor; GetExecutor answers it.
    qrvcore::threads::AsyncThreadedExecutorPtr executor;
    // The capability mask its context is created with.
    unsigned capabilities = 0;
    // Makes its frame display.
    FrameDisplayMaker makeFrameDisplay;
};

// Created, used and destroyed on the display thread (a ProxySurface sees to
// that); only GetDisplaySize, GetDisplayScaleFactor, GetExecutor, GetDevice
// and IsDisplayThread may be called elsewhere.
class OpenGLSurface : public ZL::CountedObject<ISurface, ISurfacePrivate> {
public:
    // The class identifier: QueryInterface answers the ISurface pointer.
    static constexpr ZL::ZLGUID kInterfaceID = {
        0xD564FA27, 0x6EA0, 0x4FB8, {0xA3, 0xF2, 0x62, 0xB9, 0x34, 0x1B, 0x4F, 0x87}};
    using QueryPointerType = ISurface;

    // A surface on window for device (may be empty), or null when the window
    // manager refuses a dependency on the window. On the display thread;
    // leaves the surface's context current.
    static ZL::InterfaceRef<ISurface> Create(HWND window,
                                             const boost::shared_ptr<DK::Device>& device,
                                             const OpenGLSurfaceSetup& setup);

    // Surfaces alive in the process, each holding a GL context.
    static std::int32_t AliveCount();

    std::int32_t QueryInterface(const ZL::ZLGUID& id, void** out) override;
    // The root with one reference added.
    virtual ZL::InterfaceRef<ZLUnknown> GetUnknownRef();

    qrvcore::threads::AsyncThreadedExecutorPtr GetExecutor() override;
    ZL::ParamRect<CRect> GetDisplaySize() override;
    float GetDisplayScaleFactor() override;
    // An empty list once the resources are released. From any thread, also
    // while the display thread releases them.
    std::vector<qrvmediatypes::PixelFormat> GetSupportedPixelFormats() override;
    boost::shared_ptr<DK::Device> GetDevice() override;
    void UpdateWindow() override;

    bool IsDisplayThread() override;
    std::uint64_t PurgeCachedMemory(std::uint64_t bytes) override;
    // Makes the context current and takes the device's exclusive access
    // until EndDrawing.
    void BeginDrawing() override;
    // Queues the frame; a frame of another device is queued only when it
    // may cross devices. Frames left from an earlier pass (the window had
    // no area) are dropped first, so only the newest pass's frames wait.
    // Raises ZL::NullInterfaceException, queuing
    // nothing, when the frame display could not draw the frame.
    void DrawVideoFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                        ZL::ParamRect<float> sourceRect, FieldDisplay fieldDisplay,
                        qrvmediatypes::RenderQuality quality, ZL::ParamRect<float> destRect,
                        ZL::ParamColor<unsigned long> colour,
                        const boost::shared_ptr<SV::VRDrawContext>& vrContext) override;
    // Hands request, to be drawn into the window's current area, to the
    // frame display; nothing while the window has no area or after the
    // release.
    void ConvertAhead(const FrameDrawRequest& request, bool replacesWaiting) override;
    void DrawFilledRectangle(ZL::ParamColor<unsigned long> colour,
                             ZL::ParamRect<CRect> rect) override;
    void DrawDebugText(const std::string& text, ZL::ParamRect<CRect> rect) override;
    // Draws the queued frames, then the frame display's checkerboard; true
    // without a context or an area, where nothing can be painted.
    bool DrawCheckerboard(ZL::ParamRect<CRect> rect, int cell, ZL::ParamColor<unsigned long> fore,
                          ZL::ParamColor<unsigned long> back) override;
    // Flushes, releases the device, then swaps the buffers. The device
    // access taken by BeginDrawing is released even when the resources were
    // released inside the pass or the flush raised.
    void EndDrawing() override;
    // Purges the pools, drops font, frame display and context, and lets go
    // of the window; the surface is inert afterwards.
    void ReleaseResources() override;

private:
    OpenGLSurface(HWND window, const boost::shared_ptr<DK::Device>& device,
                  qrvcore::threads::AsyncThreadedExecutorPtr executor);
    ~OpenGLSurface() override;

    void CreateResources(const OpenGLSurfaceSetup& setup);
    // A context exists and is valid.
    bool CanDraw() const;
    // Draws the queued frames when the display has an area. Without one
    // the frames wait, unless the window is gone: then they are dropped.
    void Flush();
    // Releases the device access BeginDrawing took, if it took one.
    void ReleasePassAccess();

    const HWND mWindow;
    const boost::shared_ptr<DK::Device> mDevice;
    const qrvcore::threads::AsyncThreadedExecutorPtr mExecutor;
    boost::shared_ptr<OpenGLContext> mContext;
    boost::shared_ptr<TexturedFont> mFont;
    FrameDisplayPtr mFrameDisplay;
    std::vector<FrameDrawRequest> mRequests;
    qrvcore::threads::RecursiveMutex mLock;
    // The frame display's formats while it lives; guarded by mLock, since
    // other threads ask for them.
    std::vector<qrvmediatypes::PixelFormat> mSupportedFormats;
    ZL::ParamRect<CRect> mDisplayRect;
    float mScaleFactor = 1.0f;
    bool mHoldsPassAccess = false;
    // The queue holds frames an earlier pass could not draw; the next
    // queued frame replaces them.
    bool mRequestsFromEarlierPass = false;
};

}  // namespace LP
