// Executors: queues of deferred work run on threads of their own.
#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <cstddef>

namespace qrvcore {
namespace threads {

// Work posted with CallAsync runs at most once, on one of the executor's
// threads. A task that throws is reported to standard error; the thread
// goes on with the next task.
//
// Stop() refuses new work: CallAsync after Stop drops the function. Work
// posted before Stop still runs, so Stop followed by WaitForCompletion
// drains the queue and then returns.
class AsyncThreadedExecutor {
public:
    virtual ~AsyncThreadedExecutor() = default;

    // priority: accepted and ignored; all work runs at the same priority.
    virtual void CallAsync(boost::function<void()> function, int priority) = 0;
    virtual void Stop() = 0;
    virtual bool IsExecutorThread() const = 0;
    // Returns once every task posted before the call has run (a sub-
    // executor's: every task posted to it). Called from inside one of the
    // executor's own tasks it does not wait (it would wait for itself) and
    // returns at once.
    virtual void WaitForCompletion() = 0;

    // CallAsync that tells whether the function was taken (false after
    // Stop, when the function is dropped).
    virtual bool TryCallAsync(boost::function<void()> function, int priority) = 0;
};

using AsyncThreadedExecutorPtr = boost::shared_ptr<AsyncThreadedExecutor>;

struct ThreadAttributes {
    // Stack size of each thread in bytes; 0 keeps the system default.
    std::size_t stackSize = 0;
};

// An executor with threadCount threads of its own, named name (the first 15
// characters). start runs on each thread before its first task, end after
// its last; either may be empty. priority is accepted and ignored (the
// threads run at the process priority). With one thread, work runs in posting
// order. The threads end when the executor is destroyed, after running the
// work already posted.
AsyncThreadedExecutorPtr CreateAsyncThreadedExecutor(const char* name, int threadCount,
                                                     int priority, boost::function<void()> start,
                                                     boost::function<void()> end,
                                                     const ThreadAttributes& attributes);

// The process-wide pool for CPU-bound work (one thread per hardware thread).
// Every call gives the same pool; Stop on it is ignored, since it serves
// the whole process.
AsyncThreadedExecutorPtr CreateCPUBoundExecutor();

// An executor whose work runs on the parent's threads, at most
// maxConcurrency tasks at a time (-1: as many as the parent allows; 1 keeps
// posting order). It has its own Stop, WaitForCompletion and
// IsExecutorThread (true only while one of its own tasks runs). Work the
// parent refuses (a stopped parent) is dropped and counts as done. An
// empty parent means the shared CPU-bound pool. Its WaitForCompletion must
// not be called from a task of a one-thread parent (its work would queue
// behind the caller).
AsyncThreadedExecutorPtr CreateSubExecutor(const AsyncThreadedExecutorPtr& parent,
                                           int maxConcurrency);

}  // namespace threads
}  // namespace qrvcore
