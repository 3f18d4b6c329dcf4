// OverlayQueue: the player's own drawing passes for pictures with overlays.
#include "OverlayQueue.h"

namespace play {

void OverlayQueue::Post(OverlayRequest request) {
    const auto executor = request.target ? request.target->GetExecutor() : nullptr;
    if (!executor) return;
    std::lock_guard<std::mutex> lock(mMutex);
    const bool posted = mWaiting.has_value();
    mWaiting = std::move(request);
    if (!posted) executor->CallAsync([queue = shared_from_this()] { queue->DrawWaiting(); }, 0);
}

void OverlayQueue::DrawWaiting() {
    std::optional<OverlayRequest> request;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::swap(request, mWaiting);
    }
    if (!request || !request->frame) return;
    LP::DrawingSession scope(request->target);
    scope.DrawVideoFrame(request->frame, kWholeRect, request->settings.field, kQuality, kWholeRect,
                         kBlack, {});
    if (request->settings.debugText) scope.DrawDebugText(request->debugText, {});
}

}  // namespace play
