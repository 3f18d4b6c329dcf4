// Asynchronous clears and frame draws: frame requests wait in a table with
// one record per surface, the newest winning, until the display thread
// draws them.
#include "api/AsyncDrawing.h"

#include <boost/bind/bind.hpp>
#include <map>
#include <optional>

#include "api/Lumenpane.h"
#include "display/FrameDrawRequest.h"
#include "qrvcore/threads/RecursiveMutex.h"
#include "surface/CallOnDisplayThread.h"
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
    CallOnDisplayThread(surface, boost::bind(&ClearSurface, surface, colour));
}

void DrawVideoFrameAsync(const ZL::InterfaceRef<ISurface>& surface,
                         const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                         ZL::ParamRect<float> sourceRect, FieldDisplay fieldDisplay,
                         qrvmediatypes::RenderQuality quality, ZL::ParamRect<float> destRect,
                         ZL::ParamColor<unsigned long> colour,
                         const boost::shared_ptr<SV::VRDrawContext>& vrContext) {
    if (sourceRect.Width() == 0.0f || sourceRect.Height() == 0.0f) return;
    RequireDrawingInterface(surface);
    {
        auto& pending = Pending();
        qrvcore::threads::ScopedLock guard(pending.lock, "LP::DrawVideoFrameAsync");
        pending.records[surface] =
            PendingFrame{frame, vrContext, sourceRect, fieldDisplay, quality, destRect, colour};
    }
    CallOnDisplayThread(surface, boost::bind(&DrawPendingFrame, surface));
}

}  // namespace LP
