// Asynchronous clears and frame draws: frame requests wait in a table with
// one record per surface, the newest winning, with one drawing task posted
// per record, until the display thread draws them; clears are posted one
// task each, within the display work bound.
#include "api/AsyncDrawing.h"

#include <boost/bind/bind.hpp>
#include <map>
#include <optional>

#include "api/Lumenpane.h"
#include "geometry/ViewportGeometry.h"
#include "qrvcore/threads/RecursiveMutex.h"
#include "surface/CallOnDisplayThread.h"
#include "surface/FrameDrawRequest.h"
#include "surface/ISurfacePrivate.h"

namespace LP {
namespace {

// A waiting request has the fields of a queued frame.
using PendingFrame = FrameDrawRequest;

// Keys hold a reference, so a surface the host released is still drawn
// once.
struct PendingFrames {
    qrvcore::threads::RecursiveMutex lock;
    std::map<ZL::InterfaceRef<ISurface>, PendingFrame> records;
};

PendingFrames& Pending() {
    static PendingFrames pending;
    return pending;
}

std::optional<PendingFrame> TakePendingFrame(const ZL::InterfaceRef<ISurface>& surface) {
    auto& pending = Pending();
    qrvcore::threads::ScopedLock guard(pending.lock, "LP::DrawPendingFrame");
    const auto found = pending.records.find(surface);
    if (found == pending.records.end()) return std::nullopt;
    PendingFrame record = std::move(found->second);
    pending.records.erase(found);
    return record;
}

// An earlier task may have drawn the newest request already.
void DrawPendingFrame(const ZL::InterfaceRef<ISurface>& surface) {
    const std::optional<PendingFrame> record = TakePendingFrame(surface);
    if (!record) return;
    DrawingSession session(surface);
    ClearSurfaceIfFrameRevealsAlpha(session, record->frame, record->sourceRect, record->destRect,
                                    record->backgroundColor, false,
                                    qrvmediatypes::kRenderQuality_Max, false);
    session.DrawVideoFrame(record->frame, record->sourceRect, record->fieldDisplay, record->quality,
                           record->destRect, record->backgroundColor, record->vrContext);
}

void ClearSurface(const ZL::InterfaceRef<ISurface>& surface, ZL::ParamColor<unsigned long> colour) {
    DrawingSession session(surface);
    session.DrawFilledRectangle(colour, ZL::ParamRect<CRect>());
}

// What a waiting clear keeps of its surface: a weak reference when the
// surface offers one, so that the clears of a surface the host released
// are dropped; otherwise the surface itself.
class HeldSurface {
public:
    explicit HeldSurface(const ZL::InterfaceRef<ISurface>& surface) {
        if (const ZL::InterfaceRef<IWeakReferenceCapable> weak{surface})
            mBroker = weak->GetReferenceBroker();
        else
            mSurface = surface;
    }
    // The surface, or null when it is gone.
    ZL::InterfaceRef<ISurface> Get() const {
        return mBroker ? ZL::InterfaceRef<ISurface>(mBroker->LockRef()) : mSurface;
    }

private:
    ZL::ReferenceBrokerHandle mBroker;
    ZL::InterfaceRef<ISurface> mSurface;
};

void ClearHeldSurface(const HeldSurface& held, ZL::ParamColor<unsigned long> colour) {
    if (const ZL::InterfaceRef<ISurface> surface = held.Get()) ClearSurface(surface, colour);
}

// Whether a record was waiting for surface; the new one replaces it.
bool PutPendingFrame(const ZL::InterfaceRef<ISurface>& surface, PendingFrame record) {
    auto& pending = Pending();
    qrvcore::threads::ScopedLock guard(pending.lock, "LP::DrawVideoFrameAsync");
    auto [entry, added] = pending.records.insert_or_assign(surface, std::move(record));
    return !added;
}

// The surface must be one of the library's before anything is queued.
void RequireDrawingInterface(const ZL::InterfaceRef<ISurface>& surface) {
    ZL::InterfaceRef<ISurfacePrivate>(surface).Required();
}

}  // namespace

void DropPendingFrames() {
    std::map<ZL::InterfaceRef<ISurface>, PendingFrame> dropped;
    {
        auto& pending = Pending();
        qrvcore::threads::ScopedLock guard(pending.lock, "LP::DropPendingFrames");
        dropped.swap(pending.records);
    }
}

void ClearSurfaceAsync(const ZL::InterfaceRef<ISurface>& surface,
                       ZL::ParamColor<unsigned long> colour) {
    RequireDrawingInterface(surface);
    WaitForDisplayWorkRoom(surface->GetExecutor());
    CallOnDisplayThread(surface, boost::bind(&ClearHeldSurface, HeldSurface(surface), colour));
}

void DrawVideoFrameAsync(const ZL::InterfaceRef<ISurface>& surface,
                         const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                         ZL::ParamRect<float> sourceRect, FieldDisplay fieldDisplay,
                         qrvmediatypes::RenderQuality quality, ZL::ParamRect<float> destRect,
                         ZL::ParamColor<unsigned long> colour,
                         const boost::shared_ptr<SV::VRDrawContext>& vrContext) {
    if (sourceRect.Width() == 0.0f || sourceRect.Height() == 0.0f) return;
    RequireDrawingInterface(surface);
    const std::optional<ZL::ParamRect<float>> source = SaturatedNormalisedRect(sourceRect);
    const std::optional<ZL::ParamRect<float>> dest = SaturatedNormalisedRect(destRect);
    if (!source || !dest) return;
    sourceRect = *source;
    destRect = *dest;
    const PendingFrame record{frame,   vrContext, sourceRect, fieldDisplay,
                              quality, destRect,  colour};
    const bool waiting = PutPendingFrame(surface, record);
    // The surface may start converting before the display thread draws.
    ZL::InterfaceRef<ISurfacePrivate>(surface)->ConvertAhead(record, waiting);
    // A waiting record has its drawing task posted already; on the display
    // thread the newest is drawn now all the same.
    if (waiting && !ZL::InterfaceRef<ISurfacePrivate>(surface)->IsDisplayThread()) return;
    // Refused after the library's stop: nothing stays held.
    if (!CallOnDisplayThread(surface, boost::bind(&DrawPendingFrame, surface)))
        TakePendingFrame(surface);
}

}  // namespace LP
