// Pieces shared by the executor implementations.
#pragma once

#include <boost/function.hpp>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace qrvcore {
namespace threads {

// Runs one task; an exception it throws is reported on standard error.
void RunTask(const char* executorName, const boost::function<void()>& task);

// Marks the calling thread as running work of owner while the scope lasts.
class ActiveExecutorScope {
public:
    explicit ActiveExecutorScope(const void* owner);
    ~ActiveExecutorScope();
    ActiveExecutorScope(const ActiveExecutorScope&) = delete;
    ActiveExecutorScope& operator=(const ActiveExecutorScope&) = delete;

    static bool IsActive(const void* owner);
};

// Numbers tasks as they are posted and tells when all tasks up to a number
// have finished, whatever order they finish in.
class CompletionTracker {
public:
    std::uint64_t Begin();
    void Finish(std::uint64_t ticket);
    // Waits until every task begun before this call has finished.
    void WaitForAllBegun();

private:
    std::mutex mMutex;
    std::condition_variable mFinished;
    std::uint64_t mNext = 1;
    std::set<std::uint64_t> mUnfinished;
};

}  // namespace threads
}  // namespace qrvcore
