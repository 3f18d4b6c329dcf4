// Player: the decode worker, pacing, stepping and the hand-over of frames.
#include "Player.h"

#include <future>
#include <sstream>

#include "HostFrame.h"

namespace play {
namespace {

// Pictures kept for stepping back.
constexpr std::size_t kHistoryLength = 8;
constexpr auto kDrawingWait = std::chrono::seconds(5);
// Without pacing, a picture is handed over once the display has drawn one
// no more than this many pictures before the last handed over: the display
// always has the next one, and the decoder does not spend the machine on
// pictures that would only be superseded. Counted by picture number, not by
// hand-overs, since a superseded hand-over (a redraw) is never drawn.
constexpr std::int64_t kUndrawnAhead = 1;
// How often a picture waiting for the display looks again.
constexpr auto kDrawnPoll = std::chrono::milliseconds(1);

}  // namespace

Player::Player(PlaySetup setup, const ZL::InterfaceRef<ISurface>& target)
    : mSetup(std::move(setup)),
      mTarget(CountDrawing(target, mCounter)),
      mClock(mSetup.source->FrameRate()) {}

Player::~Player() {
    Stop();
}

void Player::Start() {
    mWorker = std::thread([this] { Run(); });
}

void Player::Stop() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    if (mWorker.joinable()) mWorker.join();
}

bool Player::IsFinished() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFinished;
}

std::string Player::ErrorText() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mError;
}

PlayCounts Player::Counts() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return {mDecoded, mSubmitted, mCounter->drawn.load(), mLastSubmitted,
            mCounter->lastDrawn.load()};
}

void Player::TogglePause() {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto now = PacingClock::Clock::now();
    if (mClock.IsPaused())
        mClock.Resume(now);
    else
        mClock.Pause(now);
    mWake.notify_all();
}

void Player::Step(int delta) {
    std::lock_guard<std::mutex> lock(mMutex);
    mClock.Pause(PacingClock::Clock::now());
    if (delta < 0 && mHistoryOffset + 1 < mHistory.size()) {
        ++mHistoryOffset;
        mRedraw = true;
    } else if (delta > 0 && mHistoryOffset > 0) {
        --mHistoryOffset;
        mRedraw = true;
    } else if (delta > 0) {
        ++mStepsForward;
    }
    mWake.notify_all();
}

void Player::ChangeSettings(const std::function<void(ViewSettings&)>& change) {
    std::lock_guard<std::mutex> lock(mMutex);
    change(mSettings);
    mRedraw = true;
    mWake.notify_all();
}

void Player::Redraw() {
    std::lock_guard<std::mutex> lock(mMutex);
    mRedraw = true;
    mWake.notify_all();
}

void Player::SetTarget(const ZL::InterfaceRef<ISurface>& target) {
    ZL::InterfaceRef<ISurface> counted = CountDrawing(target, mCounter);
    std::lock_guard<std::mutex> lock(mMutex);
    mTarget = counted;
    mRedraw = true;
    mWake.notify_all();
}

void Player::SetRates(double decodedPerSecond, double drawnPerSecond) {
    std::lock_guard<std::mutex> lock(mMutex);
    mDecodedRate = decodedPerSecond;
    mDrawnRate = drawnPerSecond;
}

void Player::WaitForDrawing() {
    ZL::InterfaceRef<ISurface> target;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        target = mTarget;
    }
    if (!target) return;
    const auto executor = target->GetExecutor();
    if (!executor) return;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> drawn = done->get_future();
    if (executor->TryCallAsync([done] { done->set_value(); }, 0)) drawn.wait_for(kDrawingWait);
}

void Player::Finish(const std::string& error) {
    std::lock_guard<std::mutex> lock(mMutex);
    mFinished = true;
    mError = error;
}

void Player::Run() {
    FramePtr picture = std::move(mSetup.first);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mClock.StartAt(0, PacingClock::Clock::now());
    }
    for (std::int64_t index = 0;; ++index) {
        const bool shows = mSetup.lastPicture < 0 || index == mSetup.lastPicture;
        if (shows) {
            Shown shown{mFrames.Make(*picture, mSetup.picture, mSetup.plan, index), index};
            if (!shown.frame) return Finish(mSetup.source->Name() + ": cannot make a host frame");
            {
                std::lock_guard<std::mutex> lock(mMutex);
                ++mDecoded;
            }
            if (!WaitForTurn(index)) return;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mHistory.push_back(shown);
                if (mHistory.size() > kHistoryLength) mHistory.pop_front();
                mHistoryOffset = 0;
            }
            Submit(shown);
            if (index == mSetup.lastPicture) return Finish({});
        } else {
            std::lock_guard<std::mutex> lock(mMutex);
            ++mDecoded;
        }
        const ReadStatus status = mSetup.source->Read(picture);
        if (status == ReadStatus::kEnd) {
            if (mSetup.lastPicture >= 0)
                return Finish(mSetup.source->Name() + ": has no picture " +
                              std::to_string(mSetup.lastPicture) + "; its last is picture " +
                              std::to_string(index));
            return Finish({});
        }
        if (status == ReadStatus::kError) return Finish(mSetup.source->ErrorText());
    }
}

void Player::ShowHistory(std::unique_lock<std::mutex>& lock) {
    mRedraw = false;
    if (mHistory.empty()) return;
    const Shown shown = mHistory[mHistory.size() - 1 - mHistoryOffset];
    lock.unlock();
    Submit(shown);
    lock.lock();
}

bool Player::WaitForTurn(std::int64_t index) {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        if (mStop) return false;
        if (mRedraw) {
            ShowHistory(lock);
            continue;
        }
        const auto now = PacingClock::Clock::now();
        // A pause holds the picture shown; the first one is shown regardless.
        if (mClock.IsPaused() && !mHistory.empty()) {
            if (mStepsForward > 0 && mHistoryOffset == 0) {
                --mStepsForward;
                return true;
            }
            mWake.wait(lock);
            continue;
        }
        if (mSetup.fast) {
            if (mLastSubmitted - mCounter->lastDrawn.load() <= kUndrawnAhead) return true;
            mWake.wait_for(lock, kDrawnPoll);
            continue;
        }
        if (now >= mClock.DueTime(index)) {
            mClock.CatchUp(index, now);
            return true;
        }
        mWake.wait_until(lock, mClock.DueTime(index));
    }
}

void Player::Submit(const Shown& shown) {
    ViewSettings settings;
    ZL::InterfaceRef<ISurface> target;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        settings = mSettings;
        target = mTarget;
        ++mSubmitted;
        mLastSubmitted = shown.index;
    }
    if (!target) return;
    if (!settings.DrawsOverlays()) {
        LP::DrawVideoFrameAsync(target, shown.frame, kWholeRect, settings.field, kQuality,
                                kWholeRect, kBlack, {});
        return;
    }
    mOverlays->Post({target, shown.frame, settings,
                     settings.debugText ? DebugText(shown, settings) : std::string()});
}

std::string Player::DebugText(const Shown& shown, const ViewSettings& settings) const {
    const PlayCounts counts = Counts();
    std::ostringstream text;
    text.precision(1);
    text << std::fixed;
    if (mSetup.describe) text << mSetup.describe() << "\n";
    double decodedRate = 0.0, drawnRate = 0.0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        decodedRate = mDecodedRate;
        drawnRate = mDrawnRate;
    }
    text << "picture " << shown.index << "  fields " << static_cast<int>(settings.field) << "\n"
         << "decoded " << counts.decoded << " (" << decodedRate << "/s)  drawn " << counts.drawn
         << " (" << drawnRate << "/s)";
    return text.str();
}

}  // namespace play
