// An executor with threads of its own.
#pragma once

#include <pthread.h>
#include <memory>
#include <string>
#include <vector>

#include "qrvcore/threads/Executor.h"

namespace qrvcore {
namespace threads {

struct ThreadedExecutorState;

class ThreadedExecutor : public AsyncThreadedExecutor {
public:
    // stoppable false: Stop is ignored (the shared pool).
    ThreadedExecutor(const std::string& name, int threadCount, boost::function<void()> start,
                     boost::function<void()> end, const ThreadAttributes& attributes,
                     bool stoppable);
    ~ThreadedExecutor() override;

    void CallAsync(boost::function<void()> function, int priority) override;
    void Stop() override;
    bool IsExecutorThread() const override;
    void WaitForCompletion() override;
    bool TryCallAsync(boost::function<void()> function, int priority) override;

private:
    std::shared_ptr<ThreadedExecutorState> mState;
    std::vector<pthread_t> mThreads;
    bool mStoppable;
};

}  // namespace threads
}  // namespace qrvcore
