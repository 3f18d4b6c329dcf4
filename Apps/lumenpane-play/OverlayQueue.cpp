// OverlayQueue: the player's own drawing passes and their count.
#include "OverlayQueue.h"

#include <chrono>

namespace play {
namespace {

// The broadcast guides: title safe 80 % of the picture, action safe 90 %.
constexpr float kTitleSafeMargin = 0.2f;
constexpr float kActionSafeMargin = 0.1f;

// Where the picture lands in the surface, normalised: the guides belong to
// the picture, which the library letterboxes into the whole surface.
ZL::ParamRect<float> PictureRect(const OverlayRequest& request) {
    const ZL::ParamRect<CRect> display = request.target->GetDisplaySize();
    const float width = static_cast<float>(display.right - display.left);
    const float height = static_cast<float>(display.bottom - display.top);
    if (width <= 0 || height <= 0) return kWholeRect;
    const ZL::ParamRect<CRect> picture = LP::CalculateViewportRect(
        request.frame->GetBounds(), request.frame->GetPixelAspectRatio(), display, kWholeRect);
    return {picture.left / width, picture.top / height, picture.right / width,
            picture.bottom / height};
}

void DrawGuides(LP::DrawingSession& scope, const OverlayRequest& request) {
    LP::DrawSafeAreas(scope, kWholeRect, true, kTitleSafeMargin, kTitleSafeMargin, true,
                      kActionSafeMargin, kActionSafeMargin, true, PictureRect(request));
}

// One drawing pass of the picture and its overlays; it has been presented
// when this returns.
void DrawPass(const OverlayRequest& request) {
    LP::DrawingSession scope(request.target);
    if (request.settings.DrawsOverlays())
        LP::ClearSurfaceIfFrameRevealsAlpha(scope, request.frame, kWholeRect, kWholeRect, kBlack,
                                            request.settings.grid, kQuality, false);
    scope.DrawVideoFrame(request.frame, kWholeRect, request.settings.field, kQuality, kWholeRect,
                         kBlack, {});
    if (request.settings.safeAreas) DrawGuides(scope, request);
    if (request.settings.debugText) scope.DrawDebugText(request.debugText, {});
}

}  // namespace

void DrawCounter::NoteShown() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mFirstShown) mFirstShown = NowTimes();
}

std::optional<ProcessTimes> DrawCounter::FirstShown() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFirstShown;
}

void OverlayQueue::Post(OverlayRequest request) {
    const auto executor = request.target ? request.target->GetExecutor() : nullptr;
    if (!executor) return;
    std::lock_guard<std::mutex> lock(mMutex);
    const bool posted = mWaiting.has_value();
    mWaiting = std::move(request);
    if (!posted) executor->CallAsync([queue = shared_from_this()] { queue->DrawWaiting(); }, 0);
}

bool OverlayQueue::IsWaiting() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mWaiting.has_value();
}

void OverlayQueue::NotifyTaken(std::mutex& mutex, std::condition_variable& wake) {
    std::lock_guard<std::mutex> lock(mNotifyMutex);
    mWaiterMutex = &mutex;
    mWaiterWake = &wake;
}

void OverlayQueue::StopNotifying() {
    std::lock_guard<std::mutex> lock(mNotifyMutex);
    mWaiterMutex = nullptr;
    mWaiterWake = nullptr;
}

void OverlayQueue::TellTaken() {
    std::lock_guard<std::mutex> lock(mNotifyMutex);
    if (!mWaiterWake) return;
    // Between the waiter's look and its wait it holds its mutex: once this
    // has had the mutex, the waiter is waiting or sees the request gone.
    { std::lock_guard<std::mutex> waiter(*mWaiterMutex); }
    mWaiterWake->notify_all();
}

void OverlayQueue::DrawWaiting() {
    std::optional<OverlayRequest> request;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::swap(request, mWaiting);
    }
    TellTaken();
    if (!request || !request->frame) return;
    DrawPass(*request);
    const std::int64_t number = request->frame->GetCarriedAttributeA();
    mCounter->drawn.fetch_add(1);
    mCounter->lastDrawn.store(number);
    mCounter->NoteShown();
    if (mTimes) mTimes->Add(number, std::chrono::steady_clock::now());
}

}  // namespace play
