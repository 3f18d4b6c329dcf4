// The platform window manager: registration, reference counts and concurrent use.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "FK/PlatformWindowManager.h"

namespace {

using FK::PlatformWindowManager;

// Each test uses windows of its own: the registry is process-wide.
TEST(PlatformWindowManager, RefusesWindowsNobodyRegistered) {
    EXPECT_FALSE(PlatformWindowManager::AddDependency(0x1001));
    EXPECT_FALSE(PlatformWindowManager::AddDependency(0));
    // Registering the null window has no effect: a dependency on it is still refused afterwards.
    PlatformWindowManager::Register(0);
    EXPECT_FALSE(PlatformWindowManager::AddDependency(0));
    // Removing a dependency from an unknown window is harmless and leaves its count at 0, not at
    // -1.
    PlatformWindowManager::RemoveDependency(0x1001);
    EXPECT_EQ(PlatformWindowManager::GetDependencyCount(0x1001), 0);
}

TEST(PlatformWindowManager, CountsTheCreatorAndEveryUserAndForgetsTheWindowAtZero) {
    const HWND window = 0x2001;
    PlatformWindowManager::Register(window);
    // Registration itself counts as the creator's dependency, so the count starts at 1.
    EXPECT_EQ(PlatformWindowManager::GetDependencyCount(window), 1);

    EXPECT_TRUE(PlatformWindowManager::AddDependency(window));
    EXPECT_TRUE(PlatformWindowManager::AddDependency(window));
    EXPECT_EQ(PlatformWindowManager::GetDependencyCount(window), 3);

    // Drops the two users but not the creator. At 1 the window is still known, so a new user is
    // accepted.
    PlatformWindowManager::RemoveDependency(window);
    PlatformWindowManager::RemoveDependency(window);
    EXPECT_EQ(PlatformWindowManager::GetDependencyCount(window), 1);
    EXPECT_TRUE(PlatformWindowManager::AddDependency(window));
    PlatformWindowManager::RemoveDependency(window);

    // Gives up the creator's own dependency, which takes the count to 0 and removes the window
    // from the registry.
    PlatformWindowManager::RemoveDependency(window);
    EXPECT_EQ(PlatformWindowManager::GetDependencyCount(window), 0);
    EXPECT_FALSE(PlatformWindowManager::AddDependency(window));
    PlatformWindowManager::RemoveDependency(window);
    EXPECT_EQ(PlatformWindowManager::GetDependencyCount(window), 0);

    // A forgotten window can be registered again, and each registration counts, so two of them
    // need two removals.
    PlatformWindowManager::Register(window);
    PlatformWindowManager::Register(window);
    EXPECT_EQ(PlatformWindowManager::GetDependencyCount(window), 2);
    PlatformWindowManager::RemoveDependency(window);
    PlatformWindowManager::RemoveDependency(window);
    EXPECT_FALSE(PlatformWindowManager::AddDependency(window));
}

TEST(PlatformWindowManager, KeepsExactCountsUnderConcurrentUse) {
    const HWND shared = 0x3001;
    // Done before the threads start: this dependency keeps the shared count above 0, so no
    // thread's removal can make the registry forget the window while another is adding.
    PlatformWindowManager::Register(shared);

    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value, because the loop variable changes while the thread runs.
        threads.emplace_back([t] {
            const HWND own = 0x4000 + static_cast<HWND>(t);
            PlatformWindowManager::Register(own);
            for (int i = 0; i < kRounds; ++i) {
                EXPECT_TRUE(PlatformWindowManager::AddDependency(shared));
                EXPECT_TRUE(PlatformWindowManager::AddDependency(own));
                // Only the shared window is released. The thread's own window gains one each round
                // and ends at 1 + 2000 = 2001, so a lost update would show in either count.
                PlatformWindowManager::RemoveDependency(shared);
            }
        });
    }
    // The counts are final only once every thread has finished.
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(PlatformWindowManager::GetDependencyCount(shared), 1);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(PlatformWindowManager::GetDependencyCount(0x4000 + static_cast<HWND>(t)),
                  kRounds + 1);
}

}  // namespace
