// A display's conversions ahead: the newest-wins hand-over, the runs on
// the shared threads and the two row buffers the display thread takes rows
// from.
#include "display/ConversionAhead.h"

#include <utility>

namespace LP {

using Frame = ZL::InterfaceRef<FK::IVideoFrame>;

// The source is left without an owner, so only the new object gives the slot back.
ConversionAhead::Rows::Rows(Rows&& other) noexcept
    : mOwner(std::exchange(other.mOwner, nullptr)), mSlot(other.mSlot) {}

ConversionAhead::Rows::~Rows() {
    // Give locks mLock, so held rows must not be destroyed by a thread that already holds it.
    if (mOwner) mOwner->Give(mSlot);
}

const std::uint8_t* ConversionAhead::Rows::Data() const {
    // Read without the lock: Run, Hand and Take leave a taken slot alone, so its buffer stays put
    // until Give empties it.
    return mOwner->mSlots[mSlot].rows.data();
}

std::int64_t ConversionAhead::Rows::RowBytes() const {
    return mOwner->mSlots[mSlot].rowBytes;
}

bool ConversionAhead::Rows::Opaque() const {
    return mOwner->mSlots[mSlot].opaque;
}

ConversionAhead::ConversionAhead(Planner planner, ConversionThreads& threads)
    : mPlanner(std::move(planner)), mThreads(threads) {}

ConversionAhead::~ConversionAhead() {
    {
        const std::lock_guard<std::mutex> lock(mLock);
        mStopping = true;
        // A running conversion sees its cancel flag, while mStopping turns back a Run that has not
        // yet taken the waiting request.
        for (Slot& slot : mSlots) slot.cancel = true;
    }
    // Called with mLock released: a run in progress needs that lock to finish, and Forget waits
    // for it.
    mThreads.Forget(*this);
}

void ConversionAhead::Hand(const FrameDrawRequest& request, ZL::ParamRect<CRect> viewport,
                           bool replacesWaiting) {
    // Released after the lock, on this thread.
    std::optional<Handed> replaced;
    Frame dropped;
    {
        const std::lock_guard<std::mutex> lock(mLock);
        for (Slot& slot : mSlots) {
            // Only the slot of the request handed last matches, as mHanded is not yet advanced
            // here.
            if (!replacesWaiting || slot.sequence != mHanded) continue;
            if (slot.state == State::kConverting) slot.cancel = true;
            if (slot.state == State::kReady) Drop(slot, dropped);
        }
        // The request that was waiting moves into replaced, so its frame reference outlives the
        // lock. If mHanded was 4, the new request gets sequence 5.
        replaced = std::exchange(mNext, Handed{request, viewport, ++mHanded, replacesWaiting});
    }
    // A deferred request wakes no thread, and Run would return on it as well; it stays in mNext
    // until Take withdraws it or a later Hand replaces it.
    if (!replacesWaiting) mThreads.Wake(*this);
}

ConversionAhead::Rows ConversionAhead::Take(const FK::IVideoFrame* frame,
                                            const ConversionPlan& plan) {
    std::optional<Handed> unstarted;
    Frame mismatched, older;
    std::unique_lock<std::mutex> lock(mLock);
    if (mNext && mNext->request.frame.get() == frame) {
        if (Converting() || mNext->deferred) {
            // Withdrawn so that no thread begins a conversion the caller is now about to do
            // itself.
            unstarted = std::exchange(mNext, {});
            return {};
        }
        // Nothing of this display converts: a thread is about to begin it.
        mConverted.wait(lock, [&] { return !mNext || mNext->request.frame.get() != frame; });
    }
    Slot* const slot = Find(frame);
    if (!slot) return {};
    // The frame is compared too, because a dropped slot can be reused for another frame before
    // this thread wakes.
    mConverted.wait(
        lock, [&] { return slot->state != State::kConverting || slot->frame.get() != frame; });
    if (slot->frame.get() != frame || slot->state != State::kReady) return {};
    if (!SamePlan(slot->plan, plan)) {
        Drop(*slot, mismatched);
        return {};
    }
    for (Slot& other : mSlots) {
        // Sequence order decides: taking 7 drops a ready 6 but keeps a ready 8 for a later draw.
        if (other.state == State::kReady && other.sequence < slot->sequence) Drop(other, older);
    }
    slot->state = State::kTaken;
    ++mRowsTaken;
    return Rows(this, static_cast<int>(slot - mSlots.data()));
}

// Handles one request per call: claims it and a slot under the lock, converts without the lock,
// then publishes or drops the result under the lock again.
void ConversionAhead::Run() {
    // Released after the lock, on this thread.
    Frame dropped;
    std::optional<Handed> next;
    std::unique_lock<std::mutex> lock(mLock);
    if (mStopping || !mNext || mNext->deferred) return;
    next = std::exchange(mNext, {});
    Slot& slot = FreeSlot();
    if (slot.state == State::kReady) Drop(slot, dropped);
    slot.state = State::kConverting;
    slot.sequence = next->sequence;
    slot.frame = next->request.frame;
    slot.cancel = false;
    // A Take waiting for this request to begin wakes here, finds the slot converting and goes on
    // to wait for its end.
    mConverted.notify_all();
    lock.unlock();
    // Lets go of the displaced frame now, outside the lock, rather than holding it through the
    // whole conversion.
    dropped = Frame();
    const bool converted = Convert(*next, slot);
    next.reset();
    lock.lock();
    // The flag is read again under the lock, since Hand or the destructor can set it up to this
    // point; cancelled rows must not become ready.
    if (converted && !slot.cancel) {
        slot.state = State::kReady;
    } else {
        Drop(slot, dropped);
    }
    mConverted.notify_all();
}

bool ConversionAhead::Convert(const Handed& next, Slot& slot) {
    // A frame the planner refuses is drawn, and its error raised, by the
    // display thread.
    try {
        const std::optional<ConversionPlan> plan = mPlanner(next.request, next.viewport);
        if (!plan) return false;
        const convert::ConversionJob& job = plan->job;
        const int width = job.clipRight - job.clipLeft, height = job.clipBottom - job.clipTop;
        slot.rowBytes = 4 * static_cast<std::int64_t>(width);
        // The vector keeps its capacity, so frames of the same size reuse the memory. 1920 by 1080
        // takes 7680 bytes a row and 8294400 in all.
        slot.rows.resize(static_cast<std::size_t>(slot.rowBytes * height));
        slot.opaque = mConverter.Convert(job, slot.rows.data(), slot.rowBytes, &slot.cancel);
        slot.plan = *plan;
        return true;
    } catch (...) {
        return false;
    }
}

ConversionAhead::Slot& ConversionAhead::FreeSlot() {
    Slot* oldest = nullptr;
    for (Slot& slot : mSlots) {
        if (slot.state == State::kEmpty) return slot;
        if (slot.state == State::kReady && (!oldest || slot.sequence < oldest->sequence))
            oldest = &slot;
    }
    // One slot at most is taken and none converts: another is free or ready.
    return *oldest;
}

bool ConversionAhead::Converting() const {
    for (const Slot& slot : mSlots) {
        if (slot.state == State::kConverting) return true;
    }
    return false;
}

ConversionAhead::Slot* ConversionAhead::Find(const FK::IVideoFrame* frame) {
    Slot* found = nullptr;
    for (Slot& slot : mSlots) {
        const bool held = slot.state == State::kConverting || slot.state == State::kReady;
        if (held && slot.frame.get() == frame && (!found || slot.sequence > found->sequence))
            found = &slot;
    }
    return found;
}

void ConversionAhead::Drop(Slot& slot, Frame& dropped) {
    slot.state = State::kEmpty;
    dropped = std::move(slot.frame);
    slot.frame = Frame();
}

void ConversionAhead::Give(int slot) {
    // Declared before the lock, so the frame reference is released after the unlock.
    Frame dropped;
    const std::lock_guard<std::mutex> lock(mLock);
    Drop(mSlots[slot], dropped);
}

}  // namespace LP
