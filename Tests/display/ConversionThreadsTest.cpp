// The shared conversion threads: a client runs on one thread at a time and
// again when woken while it ran; clients run at once; a forgotten client's
// run in progress is waited for.
#include "display/ConversionThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "support/WaitUntil.h"

namespace {

using lptest::WaitForCount;

// Notes the runs, how many at once, and the newest wake each run saw.
class CountingClient : public LP::ConversionThreads::Client {
public:
    void Run() override {
        const int inside = ++mInside;
        if (inside > mMostAtOnce) mMostAtOnce = inside;
        mSeen = mWakes.load();
        ++mRuns;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        --mInside;
    }

    std::atomic<int> mWakes{0};
    std::atomic<int> mSeen{0};
    std::atomic<int> mRuns{0};
    std::atomic<int> mInside{0};
    std::atomic<int> mMostAtOnce{0};
};

TEST(ConversionThreadsTest, AClientRunsOnOneThreadAtATimeAndAfterItsLastWake) {
    LP::ConversionThreads threads(4);
    CountingClient client;
    std::vector<std::thread> wakers;
    for (int t = 0; t < 4; ++t) {
        wakers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                ++client.mWakes;
                threads.Wake(client);
            }
        });
    }
    for (std::thread& waker : wakers) waker.join();
    EXPECT_TRUE(WaitForCount(client.mSeen, 800)) << "a run follows the last wake";
    threads.Forget(client);
    EXPECT_EQ(client.mMostAtOnce.load(), 1);
}

// Each waits for the others to be running.
class MeetingClient : public LP::ConversionThreads::Client {
public:
    MeetingClient(std::atomic<int>& running, int clients, std::atomic<int>& met)
        : mRunning(running), mClients(clients), mMet(met) {}
    void Run() override {
        ++mRunning;
        if (WaitForCount(mRunning, mClients)) ++mMet;
    }

private:
    std::atomic<int>& mRunning;
    const int mClients;
    std::atomic<int>& mMet;
};

TEST(ConversionThreadsTest, ClientsRunOnSeveralThreadsAtOnce) {
    constexpr int kClients = 3;
    LP::ConversionThreads threads(kClients);
    std::atomic<int> running{0}, met{0};
    std::vector<std::unique_ptr<MeetingClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<MeetingClient>(running, kClients, met));
        threads.Wake(*clients.back());
    }
    EXPECT_TRUE(WaitForCount(met, kClients));
    for (const auto& client : clients) threads.Forget(*client);
}

// Runs until let go.
class HeldClient : public LP::ConversionThreads::Client {
public:
    void Run() override {
        ++mRuns;
        while (!mLetGo) std::this_thread::yield();
        mEnded = true;
    }

    std::atomic<int> mRuns{0};
    std::atomic<bool> mLetGo{false};
    std::atomic<bool> mEnded{false};
};

TEST(ConversionThreadsTest, ForgettingAClientWaitsForItsRunInProgressAndEndsItsRuns) {
    LP::ConversionThreads threads(1);
    HeldClient client;
    threads.Wake(client);
    ASSERT_TRUE(WaitForCount(client.mRuns, 1));
    // Woken while it runs: forgotten, it must not run again.
    threads.Wake(client);
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        client.mLetGo = true;
    });
    threads.Forget(client);
    EXPECT_TRUE(client.mEnded) << "Forget returned while the client ran";
    letGo.join();
    CountingClient other;
    threads.Wake(other);
    EXPECT_TRUE(WaitForCount(other.mRuns, 1));
    threads.Forget(other);
    EXPECT_EQ(client.mRuns.load(), 1);
}

}  // namespace
