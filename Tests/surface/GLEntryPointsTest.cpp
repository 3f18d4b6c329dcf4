// Loading the OpenGL entry points once for later contexts, across threads, leaving nothing behind.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GL/glxew.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "support/Faults.h"
#include "support/HostDisplay.h"
#include "surface/GLEntryPoints.h"
#include "surface/OpenGLContext.h"
#include "system/SignalGuard.h"
#include "system/XConnection.h"

namespace {

TEST(GLEntryPoints, AreLoadedForLaterContexts) {
    // A fresh process, in which nothing has loaded them yet.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            if (glCreateShader != nullptr || glXCreateContextAttribsARB != nullptr) std::exit(2);
            LP::InitializeGLEntryPoints();
            if (glCreateShader == nullptr || glXCreateContextAttribsARB == nullptr) std::exit(3);
            LP::OpenGLContext context(0, 0, nullptr, 0);
            const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
            std::exit(context.IsValid() && shader != 0 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

// A thread that makes a context while another thread is still loading the
// entry points (the display thread's first task, here slowed down) waits for
// that load instead of finding them null.
TEST(GLEntryPoints, AContextMadeDuringAnotherThreadsLoadWaitsForIt) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            std::promise<void> loading;
            std::atomic<bool> told{false};
            LP::SetBeforeGLEntryPointLoad([&] {
                if (!told.exchange(true)) loading.set_value();
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            });
            std::thread loader(&LP::InitializeGLEntryPoints);
            loading.get_future().wait();
            LP::OpenGLContext context(0, 0, nullptr, 0);
            const bool found = glCreateProgram != nullptr;
            loader.join();
            std::exit(context.IsValid() && found ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// In a fresh process, so that the load really runs here.
TEST(GLEntryPoints, LeaveNoWindowContextOrConnectionBehind) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            lptest::HostDisplay host;
            const auto before = host.Children(host.Root()).size();
            LP::InitializeGLEntryPoints();
            if (!LP::AreGLEntryPointsLoaded()) std::exit(2);
            if (host.Children(host.Root()).size() != before) std::exit(3);
            if (glXGetCurrentContext() != nullptr) std::exit(4);
            std::exit(lpsys::IsXConnectionOpen() ? 5 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A fault in the driver while the entry points load, caught by a guard (as
// the in-process probe report catches it), gives the load's lock back: the
// next load runs instead of waiting for ever.
TEST(GLEntryPoints, AFaultCaughtDuringTheLoadLeavesTheNextLoadFree) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            LP::SetBeforeGLEntryPointLoad(&lptest::StoreToInaccessiblePage);
            const auto outcome =
                lpsys::RunWithSignalGuard(&LP::InitializeGLEntryPoints, [](int) { return true; });
            // _Exit throughout: the frames the fault abandoned leave their
            // allocations behind, which the leak check at exit would report.
            if (outcome != lpsys::GuardOutcome::kCaught) std::_Exit(2);
            LP::SetBeforeGLEntryPointLoad(nullptr);
            auto load = std::async(std::launch::async, &LP::InitializeGLEntryPoints);
            if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) std::_Exit(3);
            std::_Exit(LP::AreGLEntryPointsLoaded() ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
