// Implements the sub-executors of qrvcore/threads/Executor.h: ordered work on a parent executor.
#include <boost/bind/bind.hpp>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "qrvcore/threads/Executor.h"
#include "qrvcore/threads/ExecutorSupport.h"

namespace qrvcore {
namespace threads {

namespace {

// Queues tasks of its own and feeds them to a parent executor, keeping no more than the allowed
// number there at once. Post adds a task and calls Pump, which hands over work while slots are
// free; each finished Run frees its slot and pumps again, so the queue moves on without a thread
// of its own. SubExecutor is a thin front over the shared SubExecutorState, which outlives it
// while handed-out tasks remain.
constexpr const char* kSubExecutorName = "Sub-executor";

struct PendingTask {
    std::uint64_t ticket;
    boost::function<void()> function;
};

// Kept alive by the sub-executor and by every task it has handed to the
// parent, so handed-out work finishes even when the sub-executor goes.
class SubExecutorState : public std::enable_shared_from_this<SubExecutorState> {
public:
    SubExecutorState(AsyncThreadedExecutorPtr parent, int maxConcurrency)
        : mParent(std::move(parent)), mMaxConcurrency(maxConcurrency) {}

    bool Post(boost::function<void()> function) {
        {
            std::lock_guard<std::mutex> guard(mMutex);
            if (mStopped) return false;
            // The ticket is taken under the same lock as the push, so ticket order matches queue
            // order.
            mQueue.push_back(PendingTask{mTracker.Begin(), std::move(function)});
        }
        Pump();
        return true;
    }

    void Stop() {
        std::lock_guard<std::mutex> guard(mMutex);
        // Only new posts are refused; tasks already queued are still pumped.
        mStopped = true;
    }

    bool IsRunningOnCaller() const { return ActiveExecutorScope::IsActive(this); }
    void WaitForCompletion() { mTracker.WaitForAllBegun(); }

private:
    bool TakeNext(PendingTask& task) {
        std::lock_guard<std::mutex> guard(mMutex);
        // A limit of zero or less means no limit here.
        if (mQueue.empty() || (mMaxConcurrency > 0 && mRunning >= mMaxConcurrency)) return false;
        task = std::move(mQueue.front());
        mQueue.pop_front();
        // The slot is claimed in the same locked step as the check, so two threads pumping at once
        // cannot exceed the limit.
        ++mRunning;
        return true;
    }

    void Pump() {
        PendingTask task;
        while (TakeNext(task)) {
            const std::uint64_t ticket = task.ticket;
            auto run =
                boost::bind(&SubExecutorState::Run, shared_from_this(), ticket, task.function);
            // A refused task gives back its slot and ticket at once, or WaitForCompletion would
            // wait for it forever; the loop then tries the next one.
            if (!mParent->TryCallAsync(run, 0)) Done(ticket);
        }
    }

    void Run(std::uint64_t ticket, const boost::function<void()>& function) {
        {
            ActiveExecutorScope active(this);
            RunTask(kSubExecutorName, function);
        }
        // The slot must be freed before Pump: with a limit of 1, pumping first would find it still
        // taken and the queue would stall.
        Done(ticket);
        Pump();
    }

    void Done(std::uint64_t ticket) {
        {
            std::lock_guard<std::mutex> guard(mMutex);
            --mRunning;
        }
        mTracker.Finish(ticket);
    }

    AsyncThreadedExecutorPtr mParent;
    int mMaxConcurrency;
    std::mutex mMutex;
    std::deque<PendingTask> mQueue;
    int mRunning = 0;
    bool mStopped = false;
    CompletionTracker mTracker;
};

class SubExecutor : public AsyncThreadedExecutor {
public:
    SubExecutor(AsyncThreadedExecutorPtr parent, int maxConcurrency)
        : mState(std::make_shared<SubExecutorState>(std::move(parent), maxConcurrency)) {}

    void CallAsync(boost::function<void()> function, int priority) override {
        TryCallAsync(std::move(function), priority);
    }
    void Stop() override { mState->Stop(); }
    bool IsExecutorThread() const override { return mState->IsRunningOnCaller(); }
    void WaitForCompletion() override {
        // A task waiting for its own executor would wait for its own ticket, which is finished
        // only after it returns.
        if (!IsExecutorThread()) mState->WaitForCompletion();
    }
    bool TryCallAsync(boost::function<void()> function, int /*priority*/) override {
        return mState->Post(std::move(function));
    }

private:
    std::shared_ptr<SubExecutorState> mState;
};

}  // namespace

AsyncThreadedExecutorPtr CreateSubExecutor(const AsyncThreadedExecutorPtr& parent,
                                           int maxConcurrency) {
    return boost::shared_ptr<AsyncThreadedExecutor>(
        new SubExecutor(parent ? parent : CreateCPUBoundExecutor(), maxConcurrency));
}

}  // namespace threads
}  // namespace qrvcore
