// Implements qrvcore/threads/ThreadedExecutor.h.
#include "qrvcore/threads/ThreadedExecutor.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "qrvcore/threads/ExecutorSupport.h"

namespace qrvcore {
namespace threads {

namespace {

// Runs posted tasks on a fixed set of pthreads that share one queue. TryCallAsync numbers and
// queues a task and wakes one thread; ThreadMain takes tasks through NextTask, runs them and
// reports their tickets, on which WaitForCompletion relies. The queue, flags and tracker live in
// ThreadedExecutorState, which each thread co-owns, so a thread can outlast the executor object.
// Stop merely refuses new work, while the destructor's shuttingDown flag makes the threads leave
// once the queue is empty.
constexpr std::size_t kMaxThreadNameLength = 15;

struct QueuedTask {
    std::uint64_t ticket;
    boost::function<void()> function;
};

}  // namespace

// The mutex guards queue, stopped and shuttingDown; the tracker has a lock of its own. The name
// and the two hooks are set before the first thread starts and are only read afterwards.
struct ThreadedExecutorState {
    std::string name;
    boost::function<void()> start;
    boost::function<void()> end;

    std::mutex mutex;
    std::condition_variable workAvailable;
    std::deque<QueuedTask> queue;
    bool stopped = false;
    bool shuttingDown = false;
    CompletionTracker tracker;

    void ThreadMain();
    bool NextTask(QueuedTask& task);
};

namespace {

void* ThreadEntry(void* argument) {
    // Takes over the heap-allocated shared_ptr made by the constructor, which keeps the state
    // alive until this thread ends.
    std::unique_ptr<std::shared_ptr<ThreadedExecutorState>> state(
        static_cast<std::shared_ptr<ThreadedExecutorState>*>(argument));
    (*state)->ThreadMain();
    return nullptr;
}

}  // namespace

bool ThreadedExecutorState::NextTask(QueuedTask& task) {
    std::unique_lock<std::mutex> lock(mutex);
    workAvailable.wait(lock, [this] { return !queue.empty() || shuttingDown; });
    // An empty queue after the wait means shutdown; while tasks remain they are still handed out,
    // so shutting down drains the queue.
    if (queue.empty()) return false;
    task = std::move(queue.front());
    queue.pop_front();
    return true;
}

void ThreadedExecutorState::ThreadMain() {
    // Linux allows 15 characters plus the terminator and rejects a longer name outright, so it is
    // cut first.
    pthread_setname_np(pthread_self(), name.substr(0, kMaxThreadNameLength).c_str());
    // Covers the start and end hooks too, so IsExecutorThread is true inside them.
    ActiveExecutorScope active(this);
    if (start) RunTask(name.c_str(), start);
    QueuedTask task;
    while (NextTask(task)) {
        RunTask(name.c_str(), task.function);
        // Destroys whatever the function holds before the ticket is finished, so a thread
        // returning from WaitForCompletion does not find those objects still in use here.
        task.function.clear();
        tracker.Finish(task.ticket);
    }
    if (end) RunTask(name.c_str(), end);
}

ThreadedExecutor::ThreadedExecutor(const std::string& name, int threadCount,
                                   boost::function<void()> start, boost::function<void()> end,
                                   const ThreadAttributes& attributes, bool stoppable)
    : mState(std::make_shared<ThreadedExecutorState>()), mStoppable(stoppable) {
    mState->name = name;
    mState->start = std::move(start);
    mState->end = std::move(end);

    pthread_attr_t threadAttributes;
    pthread_attr_init(&threadAttributes);
    if (attributes.stackSize != 0)
        pthread_attr_setstacksize(&threadAttributes, attributes.stackSize);
    // A count of zero or less still gives one thread.
    for (int i = 0; i < std::max(threadCount, 1); ++i) {
        auto* argument = new std::shared_ptr<ThreadedExecutorState>(mState);
        pthread_t thread;
        if (pthread_create(&thread, &threadAttributes, &ThreadEntry, argument) != 0) {
            delete argument;
            // A thread that fails to start is left out and the executor works with fewer; it is an
            // error only when none started.
            continue;
        }
        mThreads.push_back(thread);
    }
    pthread_attr_destroy(&threadAttributes);
    if (mThreads.empty())
        throw std::runtime_error("qrvcore: no thread could be started for executor " + name);
}

ThreadedExecutor::~ThreadedExecutor() {
    {
        std::lock_guard<std::mutex> guard(mState->mutex);
        // Set under the mutex so that a thread which has just found nothing to do cannot miss the
        // notification before it goes to sleep.
        mState->shuttingDown = true;
    }
    mState->workAvailable.notify_all();
    for (pthread_t thread : mThreads) {
        // The last reference may go on one of our own threads; that thread
        // finishes the queue and ends on its own.
        if (pthread_equal(thread, pthread_self()))
            pthread_detach(thread);
        else
            pthread_join(thread, nullptr);
    }
}

void ThreadedExecutor::CallAsync(boost::function<void()> function, int priority) {
    TryCallAsync(std::move(function), priority);
}

bool ThreadedExecutor::TryCallAsync(boost::function<void()> function, int /*priority*/) {
    {
        std::lock_guard<std::mutex> guard(mState->mutex);
        if (mState->stopped) return false;
        // Ticket and push share one locked step, so tickets follow queue order and no task enters
        // after Stop has set its flag.
        mState->queue.push_back(QueuedTask{mState->tracker.Begin(), std::move(function)});
    }
    mState->workAvailable.notify_one();
    return true;
}

void ThreadedExecutor::Stop() {
    // The shared pool is created with stoppable false, so one user cannot shut it for the others.
    if (!mStoppable) return;
    std::lock_guard<std::mutex> guard(mState->mutex);
    mState->stopped = true;
}

bool ThreadedExecutor::IsExecutorThread() const {
    return ActiveExecutorScope::IsActive(mState.get());
}

void ThreadedExecutor::WaitForCompletion() {
    if (IsExecutorThread()) return;
    mState->tracker.WaitForAllBegun();
}

AsyncThreadedExecutorPtr CreateAsyncThreadedExecutor(const char* name, int threadCount,
                                                     int /*priority*/,
                                                     boost::function<void()> start,
                                                     boost::function<void()> end,
                                                     const ThreadAttributes& attributes) {
    return boost::shared_ptr<AsyncThreadedExecutor>(new ThreadedExecutor(
        name ? name : "Executor", threadCount, std::move(start), std::move(end), attributes, true));
}

AsyncThreadedExecutorPtr CreateCPUBoundExecutor() {
    // Never destroyed: work may still be posted while the process exits.
    static const auto* pool = new AsyncThreadedExecutorPtr(new ThreadedExecutor(
        "CPU Worker", std::max(1u, std::thread::hardware_concurrency()), boost::function<void()>(),
        boost::function<void()>(), ThreadAttributes(), false));
    // The static is set up once, even with several threads calling at the same time;
    // hardware_concurrency may give 0 when unknown, which becomes one thread.
    return *pool;
}

}  // namespace threads
}  // namespace qrvcore
