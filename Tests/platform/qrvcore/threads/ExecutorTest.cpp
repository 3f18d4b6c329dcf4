// The one-thread executor: ordering, completion waits, start and end work, failures and stopping.
#include <pthread.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qrvcore/threads/Executor.h"
#include "qrvcore/threads/Gate.h"

using namespace qrvcore::threads;

namespace {

// Exercises executors from three factories: threaded ones with one or several threads, the shared
// CPU-bound pool, and sub-executors that run on a parent. Tests post lambdas that write to locals
// captured by reference, then wait or release the executor before reading them, because until then
// the tasks may still be using those locals. Where a test needs a thread kept busy, a gate holds a
// task in place. The start and end hooks are empty functions unless a test supplies them.
AsyncThreadedExecutorPtr MakeExecutor(const char* name, int threads = 1,
                                      boost::function<void()> start = boost::function<void()>(),
                                      boost::function<void()> end = boost::function<void()>()) {
    return CreateAsyncThreadedExecutor(name, threads, 5, start, end, ThreadAttributes());
}

std::string CurrentThreadName() {
    // Zero filling leaves an empty name if the call fails without writing.
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

}  // namespace

TEST(OneThreadExecutor, RunsWorkInPostingOrderFromSeveralPosters) {
    auto executor = MakeExecutor("Order");
    std::vector<int> seen;
    // Each poster's own sequence must come out in order; one thread means
    // no locking is needed around seen.
    std::vector<std::thread> posters;
    for (int poster = 0; poster < 3; ++poster)
        posters.emplace_back([&, poster] {
            // Poster 2, item 7 pushes 2007; since i stays below 1000, division and remainder
            // recover both parts later.
            for (int i = 0; i < 500; ++i)
                executor->CallAsync([&seen, poster, i] { seen.push_back(poster * 1000 + i); }, 0);
        });
    // Joining first ensures that everything is posted before the wait; otherwise the wait could
    // return while posts still arrive.
    for (auto& t : posters) t.join();
    executor->WaitForCompletion();

    ASSERT_EQ(seen.size(), 1500u);
    // Starting at -1 makes 0 the first value expected from each poster. How the posters interleave
    // is left open.
    std::vector<int> last(3, -1);
    for (int value : seen) {
        const int poster = value / 1000;
        EXPECT_EQ(value % 1000, last[poster] + 1);
        last[poster] = value % 1000;
    }
}

TEST(OneThreadExecutor, WaitForCompletionReturnsOnlyAfterPostedWorkRan) {
    auto executor = MakeExecutor("Wait");
    std::atomic<int> done{0};
    for (int i = 0; i < 5; ++i)
        executor->CallAsync(
            [&] {
                // Five sleeps on one thread take at least 50 ms, so a wait that returned early
                // would see a count below 5.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ++done;
            },
            0);
    executor->WaitForCompletion();
    EXPECT_EQ(done.load(), 5);
}

TEST(OneThreadExecutor, KnowsItsOwnThreadAndNamesIt) {
    auto executor = MakeExecutor("A rather long executor name");
    std::atomic<bool> inside{false};
    std::string name;
    executor->CallAsync(
        [&] {
            inside = executor->IsExecutorThread();
            name = CurrentThreadName();
        },
        0);
    executor->WaitForCompletion();
    EXPECT_TRUE(inside.load());
    EXPECT_FALSE(executor->IsExecutorThread());
    // Linux keeps 15 characters of a thread name plus the terminator, so the 27-character name
    // ends after the first e of "executor".
    EXPECT_EQ(name, "A rather long e");

    auto other = MakeExecutor("Other");
    // Starts as true so that the check fails if the task never runs.
    bool otherSeesFirst = true;
    other->CallAsync([&] { otherSeesFirst = executor->IsExecutorThread(); }, 0);
    other->WaitForCompletion();
    EXPECT_FALSE(otherSeesFirst);
}

TEST(OneThreadExecutor, RunsStartBeforeWorkAndEndAfterOnItsThread) {
    std::mutex mutex;
    std::vector<std::string> events;
    // Tells the threads apart by name, so the text compared here must match the name given to the
    // executor below.
    const auto note = [&](const std::string& what) {
        std::lock_guard<std::mutex> guard(mutex);
        events.push_back(what + (CurrentThreadName() == "Hooks" ? "@own" : "@other"));
    };
    {
        // The closing brace drops the only reference, and events is read straight after it without
        // the mutex, so the end hook must have finished when the release returns.
        auto executor = MakeExecutor(
            "Hooks", 1, [&] { note("start"); }, [&] { note("end"); });
        executor->CallAsync([&] { note("work"); }, 0);
        executor->WaitForCompletion();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"start@own", "work@own", "end@own"}));
}

TEST(OneThreadExecutor, FailingTaskDoesNotStopTheThread) {
    auto executor = MakeExecutor("Throwing");
    bool ranAfter = false;
    // One task throws a standard exception and the next a plain int, so a handler for
    // std::exception alone would not get the thread to the third task.
    executor->CallAsync([] { throw std::runtime_error("task failure (expected by the test)"); }, 0);
    executor->CallAsync([] { throw 42; }, 0);
    executor->CallAsync([&] { ranAfter = true; }, 0);
    executor->WaitForCompletion();
    EXPECT_TRUE(ranAfter);
}

TEST(OneThreadExecutor, StopRunsWorkPostedBeforeAndDropsWorkPostedAfter) {
    auto executor = MakeExecutor("Stop");
    Gate release(false);
    std::atomic<int> before{0};
    std::atomic<bool> after{false};
    // Blocks the only thread, so the three counted tasks are still queued when Stop is called; -1
    // waits until the gate opens.
    executor->CallAsync([&] { release.PassThrough(-1); }, 0);
    for (int i = 0; i < 3; ++i) executor->CallAsync([&] { ++before; }, 0);
    executor->Stop();
    // Here the refusal shows only through after, whereas TryCallAsync also reports it by returning
    // false.
    executor->CallAsync([&] { after = true; }, 0);
    EXPECT_FALSE(executor->TryCallAsync([&] { after = true; }, 0));
    // Opened only now, so Stop must already have returned while a task was still blocked; a Stop
    // that waited would hang the test.
    release.Open();
    executor->WaitForCompletion();
    EXPECT_EQ(before.load(), 3);
    EXPECT_FALSE(after.load());
}

TEST(OneThreadExecutor, WaitForCompletionInsideATaskDoesNotDeadlock) {
    auto executor = MakeExecutor("SelfWait");
    bool returned = false;
    executor->CallAsync(
        [&] {
            // The calling task is itself unfinished, so a wait that included it could never return
            // on this single thread.
            executor->WaitForCompletion();
            returned = true;
        },
        0);
    executor->WaitForCompletion();
    EXPECT_TRUE(returned);
}

TEST(OneThreadExecutor, LastReferenceDroppedByItsOwnTaskEndsCleanly) {
    auto executor = MakeExecutor("SelfRelease");
    Gate finished(false);
    auto* holder = new AsyncThreadedExecutorPtr(executor);
    executor->CallAsync(
        [holder, &finished] {
            delete holder;  // drops the last reference on the executor's thread
            finished.Open();
        },
        0);
    // With the test's own reference gone, only holder's copy can keep the executor alive. A thread
    // cannot join itself, so a release from inside the task has to finish without such a join.
    executor.reset();
    // There is no executor left to wait on, so the gate reports that the task got past the delete,
    // and 5000 bounds the wait if it never does.
    EXPECT_TRUE(finished.PassThrough(5000));
}

TEST(OneThreadExecutor, DestructionRunsWorkAlreadyPosted) {
    std::atomic<int> ran{0};
    {
        auto executor = MakeExecutor("Drain");
        // Nothing waits explicitly: the release at the closing brace must run all 20 tasks before
        // it returns.
        for (int i = 0; i < 20; ++i) executor->CallAsync([&] { ++ran; }, 0);
    }
    EXPECT_EQ(ran.load(), 20);
}

TEST(ThreadPoolExecutor, WaitForCompletionCoversWorkFinishingOutOfOrder) {
    auto executor = MakeExecutor("Pool", 4);
    std::atomic<int> done{0};
    for (int i = 0; i < 40; ++i)
        executor->CallAsync(
            [&, i] {
                // The delays run 0, 2, 4, 1, 3 ms and repeat, so on four threads later tasks can
                // finish before earlier ones.
                std::this_thread::sleep_for(std::chrono::milliseconds((i * 7) % 5));
                ++done;
            },
            0);
    executor->WaitForCompletion();
    EXPECT_EQ(done.load(), 40);
}

TEST(CPUBoundExecutor, IsOneSharedPoolThatIgnoresStop) {
    auto first = CreateCPUBoundExecutor();
    auto second = CreateCPUBoundExecutor();
    EXPECT_EQ(first.get(), second.get());
    first->Stop();
    std::atomic<bool> ran{false};
    std::atomic<bool> inside{false};
    EXPECT_TRUE(first->TryCallAsync(
        [&] {
            inside = second->IsExecutorThread();
            ran = true;
        },
        0));
    first->WaitForCompletion();
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(inside.load());
}

TEST(SubExecutor, RunsOnParentThreadsAndKnowsOnlyItsOwnTasks) {
    auto parent = MakeExecutor("Parent", 2);
    auto sub = CreateSubExecutor(parent, -1);
    std::atomic<bool> subInside{false};
    std::atomic<bool> parentInside{false};
    // Starts as true so that only a parent task that really ran and stored false can pass the
    // check.
    std::atomic<bool> subInsideParentTask{true};
    sub->CallAsync(
        [&] {
            subInside = sub->IsExecutorThread();
            parentInside = parent->IsExecutorThread();
        },
        0);
    sub->WaitForCompletion();
    parent->CallAsync([&] { subInsideParentTask = sub->IsExecutorThread(); }, 0);
    parent->WaitForCompletion();
    EXPECT_TRUE(subInside.load());
    EXPECT_TRUE(parentInside.load());
    EXPECT_FALSE(subInsideParentTask.load());
    EXPECT_FALSE(sub->IsExecutorThread());
}

TEST(SubExecutor, WaitsForItsOwnWorkOnlyNotForTheParents) {
    auto parent = MakeExecutor("Parent", 2);
    auto sub = CreateSubExecutor(parent, -1);
    Gate release(false);
    parent->CallAsync([&] { release.PassThrough(-1); }, 0);  // occupies one parent thread
    std::atomic<int> done{0};
    for (int i = 0; i < 10; ++i) sub->CallAsync([&] { ++done; }, 0);
    sub->WaitForCompletion();
    EXPECT_EQ(done.load(), 10);
    // A closed gate proves that the sub-executor's wait returned while the parent still had an
    // unfinished task.
    EXPECT_FALSE(release.IsOpen());
    // Must come before the parent's wait, which does cover the blocked task.
    release.Open();
    parent->WaitForCompletion();
}

TEST(SubExecutor, ConcurrencyOfOneKeepsOrderOnAPoolParent) {
    auto parent = MakeExecutor("Parent", 4);
    auto sub = CreateSubExecutor(parent, 1);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::vector<int> seen;
    for (int i = 0; i < 200; ++i)
        sub->CallAsync(
            [&, i] {
                const int now = ++running;
                most = std::max(most.load(), now);
                // Needs no lock because a concurrency of one keeps tasks from overlapping, even if
                // they run on different parent threads.
                seen.push_back(i);
                --running;
            },
            0);
    sub->WaitForCompletion();
    EXPECT_EQ(most.load(), 1);
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
}

TEST(SubExecutor, WorkRefusedByAStoppedParentCountsAsDone) {
    auto parent = MakeExecutor("Parent", 1);
    auto sub = CreateSubExecutor(parent, -1);
    parent->Stop();
    bool ran = false;
    // Only the parent is stopped, so the sub-executor has to give up on this task once the parent
    // refuses it.
    sub->CallAsync([&] { ran = true; }, 0);
    sub->WaitForCompletion();  // must not hang
    EXPECT_FALSE(ran);
}

TEST(SubExecutor, StopDropsLaterWork) {
    auto sub = CreateSubExecutor(CreateCPUBoundExecutor(), -1);
    std::atomic<int> ran{0};
    sub->CallAsync([&] { ++ran; }, 0);
    // The first task was accepted before the stop and still has to run, so the final count is 1,
    // not 0 or 2.
    sub->Stop();
    EXPECT_FALSE(sub->TryCallAsync([&] { ++ran; }, 0));
    sub->WaitForCompletion();
    EXPECT_EQ(ran.load(), 1);
}
