// Steering an executor's thread in tests: run work there and wait for it,
// or keep the thread busy until the test lets it go.
#pragma once

#include <functional>
#include <future>
#include <memory>

#include "qrvcore/threads/Executor.h"
#include "qrvcore/threads/Gate.h"

namespace lptest {

// A one-thread executor standing for the display thread. Stopped and
// drained at destruction, so that work it still holds ends first: declare
// it after what that work uses.
class TestDisplayThread {
public:
    TestDisplayThread()
        : mExecutor(qrvcore::threads::CreateAsyncThreadedExecutor(
              "Test Display", 1, 5, {}, {}, qrvcore::threads::ThreadAttributes())) {}
    ~TestDisplayThread() {
        mExecutor->Stop();
        mExecutor->WaitForCompletion();
    }
    TestDisplayThread(const TestDisplayThread&) = delete;
    TestDisplayThread& operator=(const TestDisplayThread&) = delete;

    const qrvcore::threads::AsyncThreadedExecutorPtr& Executor() const { return mExecutor; }

private:
    qrvcore::threads::AsyncThreadedExecutorPtr mExecutor;
};

// Runs work on the executor's thread and returns once it has run.
inline void RunOn(const qrvcore::threads::AsyncThreadedExecutorPtr& executor,
                  std::function<void()> work) {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    executor->CallAsync(
        [work, done] {
            work();
            done->set_value();
        },
        0);
    finished.get();
}

// Keeps the executor's thread busy from construction until Release (or
// destruction), so that work posted meanwhile waits.
class BusyExecutor {
public:
    explicit BusyExecutor(const qrvcore::threads::AsyncThreadedExecutorPtr& executor)
        : mGate(std::make_shared<qrvcore::threads::Gate>(false)) {
        auto gate = mGate;
        executor->CallAsync([gate] { gate->PassThrough(-1); }, 0);
    }
    ~BusyExecutor() { Release(); }
    BusyExecutor(const BusyExecutor&) = delete;
    BusyExecutor& operator=(const BusyExecutor&) = delete;

    void Release() { mGate->Open(); }

private:
    std::shared_ptr<qrvcore::threads::Gate> mGate;
};

}  // namespace lptest
