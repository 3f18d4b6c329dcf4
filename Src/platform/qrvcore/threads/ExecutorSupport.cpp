// Implements qrvcore/threads/ExecutorSupport.h.
#include "qrvcore/threads/ExecutorSupport.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace qrvcore {
namespace threads {

namespace {

// Tracks which executors the current thread is working for, and which posted tasks are unfinished.
// It is a stack because scopes nest: a sub-executor's task on a pool thread has both owners
// active.
thread_local std::vector<const void*> tActiveExecutors;

}  // namespace

void RunTask(const char* executorName, const boost::function<void()>& task) {
    // An exception leaving a thread's entry function would end the whole process.
    try {
        task();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qrvcore: a task on executor \"%s\" failed: %s\n", executorName,
                     error.what());
    } catch (...) {
        std::fprintf(stderr,
                     "qrvcore: a task on executor \"%s\" failed with an unknown exception\n",
                     executorName);
    }
}

ActiveExecutorScope::ActiveExecutorScope(const void* owner) {
    tActiveExecutors.push_back(owner);
}

ActiveExecutorScope::~ActiveExecutorScope() {
    tActiveExecutors.pop_back();
}

bool ActiveExecutorScope::IsActive(const void* owner) {
    return std::find(tActiveExecutors.begin(), tActiveExecutors.end(), owner) !=
           tActiveExecutors.end();
}

std::uint64_t CompletionTracker::Begin() {
    std::lock_guard<std::mutex> guard(mMutex);
    const std::uint64_t ticket = mNext++;
    mUnfinished.insert(ticket);
    return ticket;
}

void CompletionTracker::Finish(std::uint64_t ticket) {
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mUnfinished.erase(ticket);
    }
    // Wakes every waiter, since each may be waiting for a different ticket.
    mFinished.notify_all();
}

void CompletionTracker::WaitForAllBegun() {
    std::unique_lock<std::mutex> lock(mMutex);
    // With tickets 1 to 3 given out and 2 unfinished, last is 3; a later ticket 4 does not prolong
    // the wait, because the set is ordered and its smallest member decides.
    const std::uint64_t last = mNext - 1;
    mFinished.wait(lock, [&] { return mUnfinished.empty() || *mUnfinished.begin() > last; });
}

}  // namespace threads
}  // namespace qrvcore
