// The surface the library hands out: made at once on any thread, it creates
// its real surface (the target) on the display thread, forwards to it,
// waits for it where an answer is needed, and gives it back to the display
// thread for destruction.
#pragma once

#include <atomic>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "ZL/ReferenceBroker.h"
#include "qrvcore/threads/Gate.h"
#include "qrvcore/threads/RecursiveMutex.h"
#include "surface/IFullScreenSurface.h"
#include "surface/ISurface.h"
#include "surface/ISurfacePrivate.h"
#include "surface/IWeakReferenceCapable.h"

namespace LP {

class ProxySurface : public ZL::BrokeredObject<ISurface, ISurfacePrivate, IFullScreenSurface,
                                               IWeakReferenceCapable> {
public:
    // The class identifier: QueryInterface answers the ISurface pointer.
    static constexpr ZL::ZLGUID kInterfaceID = {
        0xF9B5C755, 0x68CE, 0x4920, {0x82, 0xA0, 0x30, 0x21, 0xCA, 0xB4, 0xC7, 0x65}};
    using QueryPointerType = ISurface;

    // Makes the target; runs on the display thread. May give null (the
    // proxy then answers defaults and draws nothing).
    using TargetFactory = boost::function<ZL::InterfaceRef<ISurface>()>;

    // A proxy whose target factory is posted to executor at once (and not
    // run when the proxy is released before its turn). device
    // may be empty; monitorIndex is -1 for an application window, else the
    // monitor whose full-screen window the surface draws into.
    static ZL::InterfaceRef<ISurface> Create(
        const qrvcore::threads::AsyncThreadedExecutorPtr& executor,
        const boost::shared_ptr<DK::Device>& device, int monitorIndex, TargetFactory factory);

    // The memory-pressure callback: the proxy's PurgeCachedMemory while it
    // lives (found through broker without keeping it alive), else 0.
    static std::uint64_t PurgeThroughBroker(const ZL::ReferenceBrokerHandle& broker,
                                            std::uint64_t bytes);

    // IFullScreenSurface only for a monitor's surface.
    std::int32_t QueryInterface(const ZL::ZLGUID& id, void** out) override;
    // The root with one reference added.
    virtual ZL::InterfaceRef<ZLUnknown> GetUnknownRef();

    qrvcore::threads::AsyncThreadedExecutorPtr GetExecutor() override;
    // The next three wait for the target; without one they answer all
    // zeros, 1.0 and an empty list.
    ZL::ParamRect<CRect> GetDisplaySize() override;
    float GetDisplayScaleFactor() override;
    std::vector<qrvmediatypes::PixelFormat> GetSupportedPixelFormats() override;
    boost::shared_ptr<DK::Device> GetDevice() override;
    // Runs the target's UpdateWindow on the display thread, when there is a
    // target; does not wait. Updates posted while one waits are that one.
    void UpdateWindow() override;

    bool IsDisplayThread() override;
    // Without a target 0; on the display thread the target's answer;
    // elsewhere the purge is posted and 0 answered at once.
    std::uint64_t PurgeCachedMemory(std::uint64_t bytes) override;
    // Counts nesting: only the outermost pass reaches the target; an
    // EndDrawing without a pass open is ignored.
    void BeginDrawing() override;
    // With a frame: the target's, on black while the full-screen window is
    // shown. Without one: the caller's colour around the destination and
    // black inside it.
    void DrawVideoFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                        ZL::ParamRect<float> sourceRect, FieldDisplay fieldDisplay,
                        qrvmediatypes::RenderQuality quality, ZL::ParamRect<float> destRect,
                        ZL::ParamColor<unsigned long> colour,
                        const boost::shared_ptr<SV::VRDrawContext>& vrContext) override;
    // The target's, when it has been made.
    void ConvertAhead(const FrameDrawRequest& request, bool replacesWaiting) override;
    void DrawFilledRectangle(ZL::ParamColor<unsigned long> colour,
                             ZL::ParamRect<CRect> rect) override;
    void DrawDebugText(const std::string& text, ZL::ParamRect<CRect> rect) override;
    // The target's answer; true without a target, which has nothing to paint.
    bool DrawCheckerboard(ZL::ParamRect<CRect> rect, int cell, ZL::ParamColor<unsigned long> fore,
                          ZL::ParamColor<unsigned long> back) override;
    void EndDrawing() override;
    // The target's ReleaseResources, on the display thread.
    void ReleaseResources() override;

    void Show() override;
    void Hide() override;

    ZL::ReferenceBrokerHandle GetReferenceBroker() override;

private:
    ProxySurface(const qrvcore::threads::AsyncThreadedExecutorPtr& executor,
                 const boost::shared_ptr<DK::Device>& device, int monitorIndex,
                 TargetFactory factory);
    ~ProxySurface() override;

    // With wait, off the display thread: after the target's creation has
    // run; on it: creating the target now when there is none. Without
    // wait: whatever is there (may be null).
    ZL::InterfaceRef<ISurface> GetTarget(bool wait);
    ZL::InterfaceRef<ISurfacePrivate> GetDrawingTarget(bool wait);
    ZL::InterfaceRef<ISurface> GetOrCreateTarget();
    // The posted window update: clears the waiting flag, then updates.
    void RunWindowUpdate();
    void SetShown(bool show);
    bool IsShown();
    void RunOnDisplayThread(const boost::function<void()>& function);

    qrvcore::threads::RecursiveMutex mLock;
    ZL::InterfaceRef<ISurface> mTarget;
    const boost::shared_ptr<DK::Device> mDevice;
    const qrvcore::threads::AsyncThreadedExecutorPtr mExecutor;
    const TargetFactory mFactory;
    const int mMonitorIndex;
    // The memory-pressure callback's registration with the device's memory
    // manager; 0 when none was made.
    int mPurgeCallbackId = 0;
    bool mShown = false;
    unsigned mDrawingDepth = 0;
    // A window update is posted and has not started.
    std::atomic<bool> mWindowUpdatePending{false};
    qrvcore::threads::Gate mTargetReady{false};
};

}  // namespace LP
