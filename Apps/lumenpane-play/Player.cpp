// Player: the decode worker, pacing, stepping, seeking and the hand-over of
// frames.
#include "Player.h"

#include <algorithm>
#include <future>
#include <sstream>

#include "HostFrame.h"
#include "MediaTime.h"

namespace play {
namespace {

// Pictures kept for stepping back.
constexpr std::size_t kHistoryLength = 8;
// Upper limit for WaitForDrawing, so that an executor that does not get to its task cannot hold
// the caller for good.
constexpr auto kDrawingWait = std::chrono::seconds(5);
// Picture times this close are one time: timestamps read as seconds, and
// seek targets typed in milliseconds, meet within it.
constexpr double kSameTime = 1e-4;
// How much further back a seek that landed past its target tries first,
// in seconds; each try after goes twice as far.
constexpr double kFirstStepBack = 1.0;

using Clock = PacingClock::Clock;

}  // namespace

// The later initialisers read mSetup and not setup, which has been moved from by then. Members are
// initialised in the order of their declaration, so mSetup has to be declared before those that
// use it, and mTimes before mClock.
Player::Player(PlaySetup setup, const ZL::InterfaceRef<ISurface>& target)
    : mSetup(std::move(setup)),
      mTimes(mSetup.source->TimeBase(), mSetup.source->StartTimestamp(),
             mSetup.source->FrameRate()),
      mDuration(mSetup.source->Duration()),
      mTarget(target),
      mClock(mTimes.PictureDuration()) {
    // Lets the overlays wake the worker when a posted frame is taken; the fast mode in WaitForTurn
    // sleeps until that happens.
    mOverlays->NotifyTaken(mMutex, mWake);
}

// The worker is joined first, as it posts to the overlays and sleeps on mWake. The overlays are
// then told to stop notifying while mMutex and mWake still exist.
Player::~Player() {
    Stop();
    mOverlays->StopNotifying();
}

void Player::Start() {
    mWorker = std::thread([this] { Run(); });
}

// May be called more than once, as only a joinable thread is joined. It must not be called on the
// worker, for instance from the finished callback, since a thread cannot join itself.
void Player::Stop() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Set under the mutex, so the worker cannot check the flag, miss the change and then go to
        // sleep after the notify.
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

// Hands each notice out once: the stored text is left empty.
std::string Player::TakeNotice() {
    std::lock_guard<std::mutex> lock(mMutex);
    return std::exchange(mNotice, {});
}

PlayCounts Player::Counts() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return {mDecoded, mSubmitted,     mCounter->drawn.load(),
            mDropped, mLastSubmitted, mCounter->lastDrawn.load()};
}

std::optional<PlayPosition> Player::Position() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPosition;
}

// The caller holds mMutex. The offset counts back from the newest entry, so with 8 kept pictures
// and offset 2 this reads index 5. The offset has to stay below the size of the history.
double Player::ShownSeconds() const {
    if (mHistory.empty()) return 0.0;
    return mHistory[mHistory.size() - 1 - mHistoryOffset].seconds;
}

// The caller holds mMutex. There is one pending target: a new request replaces one the worker has
// not picked up yet.
void Player::RequestSeek(double target) {
    mSeekTarget = std::max(0.0, target);
    mWake.notify_all();
}

void Player::TogglePause() {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto now = Clock::now();
    if (!mClock.IsPaused()) return mClock.Pause(now);
    // Playing on from a picture stepped back to starts from it.
    if (mHistoryOffset > 0) RequestSeek(ShownSeconds());
    mClock.Resume(now);
    mWake.notify_all();
}

// Pauses, then books the step. Steps in opposite directions cancel first, so a forward step not
// yet shown is taken back by a step back, and the reverse. A step forward from a picture further
// back in the history moves through the kept pictures; only at the newest one does it ask the
// worker for another, and at the end of the stream it does nothing.
void Player::Step(int delta) {
    std::lock_guard<std::mutex> lock(mMutex);
    mClock.Pause(Clock::now());
    if (delta < 0 && mStepsForward > 0) {
        --mStepsForward;
    } else if (delta < 0) {
        ++mStepsBack;
        ServeStepsBack();
    } else if (mStepsBack > 0) {
        --mStepsBack;
    } else if (mHistoryOffset > 0) {
        --mHistoryOffset;
        mRedraw = true;
    } else if (!mAtEnd) {
        ++mStepsForward;
    }
    mWake.notify_all();
}

// The caller holds mMutex. Takes steps from the kept pictures as long as they last. The first step
// beyond them requests a seek, which ends the loop; the remaining steps wait until the landing has
// been shown and ShowNext calls this again.
void Player::ServeStepsBack() {
    // A landing under way is shown before the steps from it.
    while (mStepsBack > 0 && !mSeekTarget && !mLanding && !mShowNow && !mHistory.empty()) {
        --mStepsBack;
        if (mHistoryOffset + 1 < mHistory.size()) {
            ++mHistoryOffset;
            mRedraw = true;
        } else {
            // Past the kept pictures: the one before the oldest, decoded again.
            RequestSeek(mHistory.front().seconds - 2 * kSameTime);
        }
    }
}

void Player::SeekBy(double seconds) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Counts from where the player is heading, so quick repeats add up: at 10 seconds, two calls
    // of 5 lead to 20 even when the first has not landed.
    const double from = mSeekTarget ? *mSeekTarget : mLanding ? mLandingTarget : ShownSeconds();
    RequestSeek(from + seconds);
}

void Player::SeekTo(double seconds) {
    std::lock_guard<std::mutex> lock(mMutex);
    RequestSeek(seconds);
}

// change runs with mMutex held, so it must not call back into methods of the player that lock it.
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
    std::lock_guard<std::mutex> lock(mMutex);
    mTarget = target;
    mRedraw = true;
    mWake.notify_all();
}

void Player::SetRates(double decodedPerSecond, double drawnPerSecond) {
    std::lock_guard<std::mutex> lock(mMutex);
    mDecodedRate = decodedPerSecond;
    mDrawnRate = drawnPerSecond;
}

// Queues an empty task on the target's executor and waits until it has run or the time is up. The
// mutex is released before the wait, so the worker can go on meanwhile.
void Player::WaitForDrawing() {
    ZL::InterfaceRef<ISurface> target;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        target = mTarget;
    }
    if (!target) return;
    const auto executor = target->GetExecutor();
    if (!executor) return;
    // Shared with the task, so that a task run after the wait has timed out still has a promise to
    // set.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> drawn = done->get_future();
    if (executor->TryCallAsync([done] { done->set_value(); }, 0)) drawn.wait_for(kDrawingWait);
}

void Player::Finish(const std::string& error) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFinished = true;
        mError = error;
    }
    // Called without the mutex, so the callback can ask for IsFinished or ErrorText. It runs on
    // the worker thread.
    if (mSetup.finished) mSetup.finished();
}

// Ends when the first landing or a turn says stop. In each of those cases either Stop was called
// or Finish has already reported the end.
void Player::Run() {
    if (!StartOnFirst()) return;
    // Pictures taken from the queue since playing started.
    for (std::int64_t index = 0;; ++index) {
        if (mSetup.lastPicture >= 0 && index > mSetup.lastPicture) return Finish({});
        const Progress progress = PlayOne(index);
        if (progress == Progress::kStop) return;
        // The loop's increment turns -1 into 0, so counting starts again with the first picture
        // after the seek.
        if (progress == Progress::kRestart) index = -1;
    }
}

// The first picture arrives already decoded in mSetup, so it is counted, timed and queued here as
// ReadPicture and ReadNext do for the others.
bool Player::StartOnFirst() {
    Kept first;
    first.picture = std::move(mSetup.first);
    first.seconds = mTimes.TimeOf(*first.picture);
    first.number = mTimes.NumberAt(first.seconds);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ++mDecoded;
        mClock.StartAt(first.seconds, Clock::now());
    }
    mQueue.push_back(std::move(first));
    // Seeks only when the wanted start lies after the first picture by more than kSameTime.
    return mSetup.start <= mQueue.front().seconds + kSameTime || Land(mSetup.start);
}

Player::Progress Player::PlayOne(std::int64_t index) {
    if (mQueue.empty() && !Refill()) return Progress::kStop;
    // A refill can succeed without a picture, after a seek that queued nothing or when play is
    // resumed at the end. The next round then reads again.
    if (mQueue.empty()) return Progress::kNext;
    // With lastPicture 5, pictures 0 to 4 are discarded unshown, 5 is shown, and Run finishes at
    // index 6.
    if (mSetup.lastPicture >= 0 && index < mSetup.lastPicture) {
        mQueue.pop_front();
        return Progress::kNext;
    }
    // The host frame is made before the wait, so it is ready when its time comes. A late picture
    // is likely to be dropped, so the work is put off; ShowNext does it if the picture is shown
    // after all.
    if (!IsLate() && !MakeFrame(mQueue.front())) return FailToMakeFrame();
    return TakeTurn(WaitForTurn());
}

bool Player::Refill() {
    const Next next = ReadNext();
    return next == Next::kPicture || (next == Next::kSeek && LandRequested());
}

Player::Progress Player::TakeTurn(Turn turn) {
    switch (turn) {
        case Turn::kStop:
            return Progress::kStop;
        case Turn::kSeek:
            return LandRequested() ? Progress::kRestart : Progress::kStop;
        case Turn::kDrop:
            DropNext();
            return Progress::kNext;
        case Turn::kShow:
            return ShowNext() ? Progress::kNext : FailToMakeFrame();
    }
    return Progress::kStop;
}

void Player::DropNext() {
    std::lock_guard<std::mutex> lock(mMutex);
    ++mDropped;
    mQueue.pop_front();
}

Player::Progress Player::FailToMakeFrame() {
    Finish(mSetup.source->Name() + ": cannot make a host frame");
    return Progress::kStop;
}

// TimeOf carries the time over to the next picture, so it is called here exactly once for each
// picture read. Pictures decoded on the way to a seek target count in mDecoded as well.
ReadStatus Player::ReadPicture(Kept& kept) {
    const ReadStatus status = mSetup.source->Read(kept.picture);
    if (status != ReadStatus::kFrame) return status;
    kept.seconds = mTimes.TimeOf(*kept.picture);
    kept.number = mTimes.NumberAt(kept.seconds);
    std::lock_guard<std::mutex> lock(mMutex);
    ++mDecoded;
    return status;
}

// Timestamps and clock both go back to zero, or the pictures of the new round would be timed
// against the old one. When rewinding fails, ReadNext goes on as at a plain end.
bool Player::LoopToStart() {
    if (!mSetup.source->Rewind()) {
        std::lock_guard<std::mutex> lock(mMutex);
        mNotice = mSetup.source->Name() + ": cannot seek back to the start to play it again";
        return false;
    }
    mTimes.Restart(0.0);
    std::lock_guard<std::mutex> lock(mMutex);
    mClock.StartAt(0.0, Clock::now());
    return true;
}

Player::Next Player::ReadNext() {
    Kept next;
    ReadStatus status = ReadPicture(next);
    if (status == ReadStatus::kEnd && !mSetup.fast && mSetup.lastPicture < 0) {
        // The last picture stays for its time before the end or the next round.
        if (const Next waited = WaitAtEnd(false); waited != Next::kPicture) return waited;
    }
    if (status == ReadStatus::kEnd && mSetup.loop && mSetup.lastPicture < 0 && LoopToStart())
        status = ReadPicture(next);
    if (status == ReadStatus::kFrame) {
        mQueue.push_back(std::move(next));
        return Next::kPicture;
    }
    if (status == ReadStatus::kError) {
        Finish(mSetup.source->ErrorText());
        return Next::kStop;
    }
    if (mSetup.lastPicture >= 0) {
        std::int64_t last = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Numbers start at 0: after 8 decoded pictures the last is picture 7.
            last = mDecoded - 1;
        }
        Finish(mSetup.source->Name() + ": has no picture " + std::to_string(mSetup.lastPicture) +
               "; its last is picture " + std::to_string(last));
        return Next::kStop;
    }
    if (mSetup.keepOpen) return WaitAtEnd(true);
    Finish({});
    return Next::kStop;
}

// Waits until the last picture has been shown for its duration: one at 10.00 with 0.04 per picture
// ends at 10.04. With keepOpen the clock is paused first, so the wait lasts until a stop, a seek
// or a resume. Redraws and steps back are served meanwhile.
Player::Next Player::WaitAtEnd(bool keepOpen) {
    std::unique_lock<std::mutex> lock(mMutex);
    mAtEnd = true;
    if (keepOpen) mClock.Pause(Clock::now());
    const double end =
        (mHistory.empty() ? 0.0 : mHistory.back().seconds) + mTimes.PictureDuration();
    for (;;) {
        if (mStop) return Next::kStop;
        if (mSeekTarget) return Next::kSeek;
        if (mRedraw) {
            ShowHistory(lock);
            // ShowHistory gives up the lock for a while, so stop and seek have to be checked
            // again.
            continue;
        }
        if (mClock.IsPaused()) {
            mWake.wait(lock);
            continue;
        }
        if (Clock::now() >= mClock.DueTime(end)) {
            mAtEnd = false;
            return Next::kPicture;
        }
        mWake.wait_until(lock, mClock.DueTime(end));
    }
}

// Takes the pending target and lands on it without holding the mutex. mLanding and mLandingTarget
// tell SeekBy and ServeStepsBack about the landing meanwhile. A seek requested during it stays in
// mSeekTarget for the next wait to find. False means that playing is over.
bool Player::LandRequested() {
    double target = 0.0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mSeekTarget) return true;
        target = *mSeekTarget;
        mSeekTarget.reset();
        mLanding = true;
        mLandingTarget = target;
    }
    const bool landed = Land(target);
    std::lock_guard<std::mutex> lock(mMutex);
    mLanding = false;
    ServeStepsBack();
    return landed;
}

bool Player::Land(double target) {
    std::deque<Kept> before;
    // A demuxer may seek past the target (some do in transport streams and
    // raw video): seeking again further back finds the pictures before it.
    for (double back = 0.0;; back = std::max(kFirstStepBack, 2 * back)) {
        const double from = std::max(0.0, target - back);
        const bool sought =
            from > 0.0 ? mSetup.source->Seek(mTimes.TimestampAt(from)) : mSetup.source->Rewind();
        if (!sought) {
            std::lock_guard<std::mutex> lock(mMutex);
            mNotice = mSetup.source->Name() + ": cannot seek in it";
            // Not being able to seek does not end playing: the notice tells the user and the
            // worker goes on.
            return true;
        }
        // Gives pictures that carry no timestamp a time to count from after the jump.
        mTimes.Restart(from);
        mQueue.clear();
        before.clear();
        if (!DecodeTo(target, before)) return false;
        // DecodeTo keeps the first picture it reads even when that lies past the target, so a
        // first entry later than the target shows that the seek went too far.
        if (from <= 0.0 || (!before.empty() && before.front().seconds <= target + kSameTime)) break;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mAtEnd = false;
    if (before.empty()) return true;
    // The picture landed on goes before the later one DecodeTo may have queued. Those before it
    // become the history, so stepping back works right after a seek.
    mQueue.push_front(std::move(before.back()));
    before.pop_back();
    mHistory = std::move(before);
    mHistoryOffset = 0;
    // Makes WaitForTurn show the landed picture at once, even during a pause.
    mShowNow = true;
    mClock.StartAt(mQueue.front().seconds, Clock::now());
    return true;
}

// Collects the latest pictures up to target and queues the first one past it. At 25 pictures a
// second and target 1.00, before ends up with 0.72 to 1.00 and the picture at 1.04 goes to the
// queue. At the end of the stream before simply holds the last pictures, so a target past the end
// lands on the last one.
bool Player::DecodeTo(double target, std::deque<Kept>& before) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Checked for each picture, so Stop does not have to wait for a long run of decoding.
            if (mStop) return false;
        }
        Kept picture;
        const ReadStatus status = ReadPicture(picture);
        if (status == ReadStatus::kError) {
            Finish(mSetup.source->ErrorText());
            return false;
        }
        if (status == ReadStatus::kEnd) return true;
        if (!before.empty() && picture.seconds > target + kSameTime) {
            mQueue.push_back(std::move(picture));
            return true;
        }
        before.push_back(std::move(picture));
        if (before.size() > kHistoryLength) before.pop_front();
    }
}

// Needs a picture in the queue. It only steers when the frame is made; whether the picture is
// dropped is decided in WaitForTurn.
bool Player::IsLate() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return !mSetup.fast && !mShowNow && !mClock.IsPaused() &&
           mClock.IsLate(mQueue.front().seconds, Clock::now());
}

void Player::ShowHistory(std::unique_lock<std::mutex>& lock) {
    // Cleared before the lock is released, so a redraw requested while this one is being made is
    // not lost.
    mRedraw = false;
    if (mHistory.empty()) return;
    // Only this thread changes the history, so the entry stays put.
    Kept& shown = mHistory[mHistory.size() - 1 - mHistoryOffset];
    // Submit locks mMutex itself, and making a frame should not hold up the other threads.
    lock.unlock();
    if (MakeFrame(shown)) Submit(shown);
    lock.lock();
}

// Decides what happens to the front of the queue. The order of the checks matters: stop and seek
// come before any showing, and mShowNow before the pause, or a seek made while paused would stay
// invisible. After each wait all conditions are looked at again, since a wake-up does not say what
// changed.
Player::Turn Player::WaitForTurn() {
    const double seconds = mQueue.front().seconds;
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        if (mStop) return Turn::kStop;
        if (mSeekTarget) return Turn::kSeek;
        if (mRedraw) {
            ShowHistory(lock);
            continue;
        }
        if (mShowNow) {
            mShowNow = false;
            return Turn::kShow;
        }
        const auto now = Clock::now();
        // A pause holds the picture shown; a step forward shows the next.
        if (mClock.IsPaused()) {
            // Only from the newest picture: while an older one is shown, Step moves through the
            // history instead.
            if (mStepsForward > 0 && mHistoryOffset == 0) {
                --mStepsForward;
                mClock.StartAt(seconds, now);
                return Turn::kShow;
            }
            mWake.wait(lock);
            continue;
        }
        if (mSetup.fast) {
            // Handed over once the display has taken the one before (a count
            // of pictures drawn cannot tell: requests that wait together are
            // drawn once): the display always has the next one, and the
            // decoder does not spend the machine on pictures that would only
            // be superseded. The display wakes this wait as it takes one.
            if (!mOverlays->IsWaiting()) return Turn::kShow;
            mWake.wait(lock);
            continue;
        }
        switch (mClock.Decide(seconds, now, mLastHandedOver)) {
            case PacingClock::Turn::kShow:
                return Turn::kShow;
            case PacingClock::Turn::kDrop:
                return Turn::kDrop;
            case PacingClock::Turn::kWait:
                // Sleeps until the picture is due or something wakes it, then decides anew.
                mWake.wait_until(lock, mClock.DueTime(seconds));
                break;
        }
    }
}

// Makes the host frame at most once. Pictures kept by a landing have none until they are first
// shown, and later redraws reuse the one made then. The decoded picture is let go afterwards, so
// an entry holds one or the other.
bool Player::MakeFrame(Kept& kept) {
    if (kept.frame) return true;
    kept.frame = mFrames.Make(*kept.picture, mSetup.picture, mSetup.plan, kept.number);
    kept.picture.reset();
    return static_cast<bool>(kept.frame);
}

bool Player::ShowNext() {
    Kept next = std::move(mQueue.front());
    mQueue.pop_front();
    if (!MakeFrame(next)) return false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHistory.push_back(std::move(next));
        if (mHistory.size() > kHistoryLength) mHistory.pop_front();
        // A new picture ends any stepping back, so the shown one is the newest again. Steps back
        // that had to wait for it are served right after.
        mHistoryOffset = 0;
        mLastHandedOver = Clock::now();
        ServeStepsBack();
    }
    // Outside the block, because Submit locks mMutex. The entry stays in place, as only the worker
    // changes the history.
    Submit(mHistory.back());
    return true;
}

// Copies settings and target under the mutex, then posts without it, as DebugText locks it again.
// Counts and position move on even when there is no target to draw on.
void Player::Submit(const Kept& kept) {
    ViewSettings settings;
    ZL::InterfaceRef<ISurface> target;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        settings = mSettings;
        target = mTarget;
        ++mSubmitted;
        mLastSubmitted = kept.number;
        mPosition = PlayPosition{kept.seconds, kept.number};
    }
    if (!target) return;
    mOverlays->Post({target, kept.frame, settings,
                     settings.debugText ? DebugText(kept, settings) : std::string()});
}

// Must be called without mMutex, which is locked here twice in turn, once inside Counts and once
// for the rates.
std::string Player::DebugText(const Kept& kept, const ViewSettings& settings) const {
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
    text << PositionText(kept.seconds, mDuration, kept.number) << "  fields "
         << static_cast<int>(settings.field) << "\n"
         << "decoded " << counts.decoded << " (" << decodedRate << "/s)  drawn " << counts.drawn
         << " (" << drawnRate << "/s)  dropped " << counts.dropped;
    return text.str();
}

}  // namespace play
