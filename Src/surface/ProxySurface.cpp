// The proxy surface: lazy target creation on the display thread, the
// waiting and posting rules, nesting of passes, the shown flag and the
// background fills of frame-less draws.
#include "surface/ProxySurface.h"

#include <boost/make_shared.hpp>
#include <utility>

#include "DK/Device.h"
#include "DK/MemoryManager.h"
#include "monitors/FullScreenWindows.h"
#include "surface/CallOnDisplayThread.h"
#include "surface/SurfaceDecisions.h"
#include "system/Windows.h"

namespace LP {
namespace {

// Calls go to the target that GetTarget hands out; its wait flag decides whether a caller off the
// display thread first stops at the gate mTargetReady or takes what is there. GetOrCreateTarget
// runs the factory, stores the result and then opens the gate. Posted creation and window updates
// hold only a broker, so the proxy may die first; showing, hiding and releasing hold a strong
// reference. mLock guards mTarget and mShown and is not held while the factory or the target runs.
// mDrawingDepth has no lock.
constexpr ZL::ParamColor<unsigned long> kBlack;

// Opens the gate however the scope is left, so that a factory that raises
// lets waiting callers go on (they see no target).
class OpenOnExit {
public:
    explicit OpenOnExit(qrvcore::threads::Gate& gate) : mGate(gate) {}
    ~OpenOnExit() { mGate.Open(); }
    OpenOnExit(const OpenOnExit&) = delete;
    OpenOnExit& operator=(const OpenOnExit&) = delete;

private:
    qrvcore::threads::Gate& mGate;
};

// Asked without keeping a reference of its own, so that the holder stays
// the target's last owner.
bool TargetIsOnItsDisplayThread(const ZL::InterfaceRef<ISurface>& target) {
    const ZL::InterfaceRef<ISurfacePrivate> drawing(target);
    return !drawing || drawing->IsDisplayThread();
}

}  // namespace

ZL::InterfaceRef<ISurface> ProxySurface::Create(
    const qrvcore::threads::AsyncThreadedExecutorPtr& executor,
    const boost::shared_ptr<DK::Device>& device, int monitorIndex, TargetFactory factory) {
    ZL::InterfaceRef<ProxySurface> proxy(
        new ProxySurface(executor, device, monitorIndex, std::move(factory)));
    // Weak, so that a proxy released before this runs is never created.
    PostDisplayWork(executor, [broker = proxy->GetReferenceBroker()] {
        // The locked reference keeps the proxy alive while the factory runs. If a call on the
        // display thread made the target earlier, that one is kept.
        if (const ZL::InterfaceRef<ProxySurface> live{broker->LockRef()}) live->GetOrCreateTarget();
    });
    return ZL::InterfaceRef<ISurface>(proxy);
}

ProxySurface::ProxySurface(const qrvcore::threads::AsyncThreadedExecutorPtr& executor,
                           const boost::shared_ptr<DK::Device>& device, int monitorIndex,
                           TargetFactory factory)
    : mDevice(device),
      mExecutor(executor),
      mFactory(std::move(factory)),
      mMonitorIndex(monitorIndex) {
    DK::MemoryManager* memory = mDevice ? mDevice->GetMemoryManager() : nullptr;
    if (memory) {
        // The handler holds the broker, not the proxy: a strong reference would keep the proxy
        // alive as long as the handler is registered, and only the destructor unregisters it.
        const ZL::ReferenceBrokerHandle broker = GetReferenceBroker();
        mPurgeCallbackId = memory->AddMemoryPressureHandler(
            [broker](std::uint64_t bytes) { return PurgeThroughBroker(broker, bytes); });
    }
}

// The target's last reference, and with it its GL objects, goes on the
// display thread.
ProxySurface::~ProxySurface() {
    if (mPurgeCallbackId != 0)
        mDevice->GetMemoryManager()->RemoveMemoryPressureHandler(mPurgeCallbackId);
    // The box is shared with the posted function, whose reset empties it on the display thread; it
    // then no longer matters which thread drops the last copy of the box.
    auto holder = boost::make_shared<ZL::InterfaceRef<ISurface>>();
    {
        qrvcore::threads::ScopedLock guard(mLock, "ProxySurface::~ProxySurface");
        std::swap(*holder, mTarget);
    }
    if (!*holder || TargetIsOnItsDisplayThread(*holder)) return;
    // A stopped display thread released the target's resources already, so
    // it may go here.
    if (!PostDisplayWork(mExecutor, [holder] { holder->reset(); })) holder->reset();
}

std::uint64_t ProxySurface::PurgeThroughBroker(const ZL::ReferenceBrokerHandle& broker,
                                               std::uint64_t bytes) {
    const ZL::InterfaceRef<ProxySurface> proxy(broker->LockRef());
    return proxy ? proxy->PurgeCachedMemory(bytes) : 0;
}

std::int32_t ProxySurface::QueryInterface(const ZL::ZLGUID& id, void** out) {
    if (id == kInterfaceID) {
        *out = static_cast<ISurface*>(this);
        return ZL::kResultOK;
    }
    // Tested before QueryListedInterface, because IFullScreenSurface is among the listed bases and
    // would otherwise be answered for an application window too.
    if (id == IFullScreenSurface::kInterfaceID && mMonitorIndex < 0) {
        *out = nullptr;
        return ZL::kResultNoInterface;
    }
    return QueryListedInterface(id, out);
}

ZL::InterfaceRef<ZLUnknown> ProxySurface::GetUnknownRef() {
    return ZL::InterfaceRef<ZLUnknown>(GetUnknown());
}

ZL::InterfaceRef<ISurface> ProxySurface::GetTarget(bool wait) {
    // The display thread must not wait at the gate: the creation that opens it runs on this same
    // thread. It makes the target here instead, ahead of the posted creation.
    if (wait && IsDisplayThread()) return GetOrCreateTarget();
    // Passing the gate means that a creation attempt is over, not that it succeeded; mTarget may
    // still be null.
    if (wait) mTargetReady.PassThrough(-1);
    qrvcore::threads::ScopedLock guard(mLock, "ProxySurface::GetTarget");
    return mTarget;
}

ZL::InterfaceRef<ISurfacePrivate> ProxySurface::GetDrawingTarget(bool wait) {
    return ZL::InterfaceRef<ISurfacePrivate>(GetTarget(wait));
}

ZL::InterfaceRef<ISurface> ProxySurface::GetOrCreateTarget() {
    {
        qrvcore::threads::ScopedLock guard(mLock, "ProxySurface::GetOrCreateTarget");
        if (mTarget) return mTarget;
    }
    bool replayShow = false;
    ZL::InterfaceRef<ISurface> target;
    {
        // Declared before the lock guard and so destroyed after it: the gate opens once mTarget is
        // stored and mLock is free.
        OpenOnExit openGate(mTargetReady);
        // Run without mLock, so that threads asking with wait false get null at once instead of
        // standing still while the factory works.
        target = mFactory();
        qrvcore::threads::ScopedLock guard(mLock, "ProxySurface::GetOrCreateTarget");
        mTarget = target;
        // A Show that came before the target set mShown but had no target to update. Clearing the
        // flag lets the Show below count as a change from false to true; with the flag left true,
        // SetShown would return early.
        replayShow = std::exchange(mShown, false);
    }
    if (target && replayShow) Show();
    return target;
}

qrvcore::threads::AsyncThreadedExecutorPtr ProxySurface::GetExecutor() {
    return mExecutor;
}

ZL::ParamRect<CRect> ProxySurface::GetDisplaySize() {
    const auto target = GetTarget(true);
    return target ? target->GetDisplaySize() : ZL::ParamRect<CRect>();
}

float ProxySurface::GetDisplayScaleFactor() {
    const auto target = GetTarget(true);
    return target ? target->GetDisplayScaleFactor() : 1.0f;
}

std::vector<qrvmediatypes::PixelFormat> ProxySurface::GetSupportedPixelFormats() {
    const auto target = GetTarget(true);
    return target ? target->GetSupportedPixelFormats() : std::vector<qrvmediatypes::PixelFormat>();
}

boost::shared_ptr<DK::Device> ProxySurface::GetDevice() {
    return mDevice;
}

void ProxySurface::UpdateWindow() {
    const auto target = GetTarget(false);
    if (!target) return;
    if (IsDisplayThread()) {
        target->UpdateWindow();
        return;
    }
    // exchange gives the old value, so of five calls made before the display thread gets to them,
    // the first posts and the other four return here.
    if (mWindowUpdatePending.exchange(true)) return;
    const bool posted = PostDisplayWork(mExecutor, [broker = GetReferenceBroker()] {
        if (const ZL::InterfaceRef<ProxySurface> live{broker->LockRef()}) live->RunWindowUpdate();
    });
    // A refused post runs nothing that could clear the flag; left set, it would turn away later
    // updates from other threads.
    if (!posted) mWindowUpdatePending = false;
}

void ProxySurface::RunWindowUpdate() {
    // Cleared before the update, not after: a change made while the target is updating then posts
    // a further update instead of being lost.
    mWindowUpdatePending = false;
    if (const auto target = GetTarget(false)) target->UpdateWindow();
}

bool ProxySurface::IsDisplayThread() {
    return mExecutor && mExecutor->IsExecutorThread();
}

std::uint64_t ProxySurface::PurgeCachedMemory(std::uint64_t bytes) {
    const auto target = GetDrawingTarget(false);
    if (!target) return 0;
    if (IsDisplayThread()) return target->PurgeCachedMemory(bytes);
    PostDisplayWork(mExecutor, [target, bytes] { target->PurgeCachedMemory(bytes); });
    return 0;
}

void ProxySurface::BeginDrawing() {
    const auto target = GetDrawingTarget(true);
    // The depth counts even without a target, so that the EndDrawing calls stay paired. For Begin,
    // Begin, End, End it goes 1, 2, 1, 0, and the target sees the first and the last call.
    if (++mDrawingDepth == 1 && target) target->BeginDrawing();
}

void ProxySurface::EndDrawing() {
    // mDrawingDepth is unsigned; decrementing it at 0 would wrap to its largest value, and the
    // next pass would not reach the target.
    if (mDrawingDepth == 0) return;
    const auto target = GetDrawingTarget(true);
    if (--mDrawingDepth == 0 && target) target->EndDrawing();
}

bool ProxySurface::IsShown() {
    qrvcore::threads::ScopedLock guard(mLock, "ProxySurface::IsShown");
    return mShown;
}

void ProxySurface::DrawVideoFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                  ZL::ParamRect<float> sourceRect, FieldDisplay fieldDisplay,
                                  qrvmediatypes::RenderQuality quality,
                                  ZL::ParamRect<float> destRect,
                                  ZL::ParamColor<unsigned long> colour,
                                  const boost::shared_ptr<SV::VRDrawContext>& vrContext) {
    const auto surface = GetTarget(true);
    const ZL::InterfaceRef<ISurfacePrivate> target(surface);
    if (!target) return;
    if (frame) {
        target->DrawVideoFrame(frame, sourceRect, fieldDisplay, quality, destRect,
                               IsShown() ? kBlack : colour, vrContext);
        return;
    }
    const NullFrameFills fills = PlanNullFrameFills(surface->GetDisplaySize(), destRect);
    for (const auto& band : fills.bands) DrawFilledRectangle(colour, band);
    DrawFilledRectangle(kBlack, fills.black);
}

void ProxySurface::ConvertAhead(const FrameDrawRequest& request, bool replacesWaiting) {
    if (const auto target = GetDrawingTarget(false)) target->ConvertAhead(request, replacesWaiting);
}

void ProxySurface::DrawFilledRectangle(ZL::ParamColor<unsigned long> colour,
                                       ZL::ParamRect<CRect> rect) {
    if (const auto target = GetDrawingTarget(true)) target->DrawFilledRectangle(colour, rect);
}

void ProxySurface::DrawDebugText(const std::string& text, ZL::ParamRect<CRect> rect) {
    if (const auto target = GetDrawingTarget(true)) target->DrawDebugText(text, rect);
}

bool ProxySurface::DrawCheckerboard(ZL::ParamRect<CRect> rect, int cell,
                                    ZL::ParamColor<unsigned long> fore,
                                    ZL::ParamColor<unsigned long> back) {
    const auto target = GetDrawingTarget(true);
    return !target || target->DrawCheckerboard(rect, cell, fore, back);
}

void ProxySurface::ReleaseResources() {
    // The captured reference keeps the proxy alive until the function has run, also when the
    // caller lets go of its own meanwhile.
    const ZL::InterfaceRef<ProxySurface> self(this);
    RunOnDisplayThread([self] {
        if (const auto target = self->GetDrawingTarget(true)) target->ReleaseResources();
    });
}

void ProxySurface::Show() {
    const ZL::InterfaceRef<ProxySurface> self(this);
    RunOnDisplayThread([self] { self->SetShown(true); });
}

void ProxySurface::Hide() {
    const ZL::InterfaceRef<ProxySurface> self(this);
    RunOnDisplayThread([self] { self->SetShown(false); });
}

void ProxySurface::SetShown(bool show) {
    const HWND window = GetFullScreenWindow(mMonitorIndex);
    bool changed = false;
    {
        qrvcore::threads::ScopedLock guard(mLock, "ProxySurface::SetShown");
        // The flag is recorded even when there is no window yet, which is what GetOrCreateTarget
        // replays. A repeated Show or Hide changes nothing and leaves the window alone.
        changed = mShown != show;
        mShown = show;
    }
    if (!changed || !window) return;
    if (show) {
        lpsys::MapAndKeepAbove(window);
        UpdateWindow();
    } else {
        lpsys::UnmapWindow(window);
    }
}

ZL::ReferenceBrokerHandle ProxySurface::GetReferenceBroker() {
    return BrokerHandle();
}

void ProxySurface::RunOnDisplayThread(const boost::function<void()>& function) {
    CallOnDisplayThread(ZL::InterfaceRef<ISurface>(this), function);
}

}  // namespace LP
