// The X connection: start counting, leftovers, calls while closed and a lost server.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "support/HostDisplay.h"
#include "system/EventThread.h"
#include "system/GLX.h"
#include "system/Monitors.h"
#include "system/Windows.h"
#include "system/XConnection.h"
#include "system/XDisplay.h"

namespace {

// Counts the "." and ".." entries too, and for /proc/self/fd also the descriptor opendir itself
// holds, so a result means something only next to another taken the same way. Returns -1 when the
// folder cannot be opened.
int CountEntries(const char* folder) {
    DIR* directory = opendir(folder);
    if (!directory) return -1;
    int count = 0;
    while (readdir(directory)) ++count;
    closedir(directory);
    return count;
}

int OpenFileCount() {
    return CountEntries("/proc/self/fd");
}
int ThreadCount() {
    return CountEntries("/proc/self/task");
}

// Everything one start of the library does with X: a window with a
// procedure, a GL context that draws into it, the monitor list.
void UseConnectionOnce() {
    // Declared first so that it is destroyed last: the window and the GL context below go while
    // the connection is still open.
    lpsys::XConnectionUse connection;
    // A fatal assertion in this helper returns from the helper alone; the calling test runs on.
    ASSERT_TRUE(connection.IsOpen());
    lpsys::WindowOptions options;
    options.className = "LP::ConnectionTest";
    options.width = 16;
    options.height = 16;
    // The config comes before the window because the window has to be created with the config's
    // visual for the context to be made current on it.
    const auto config = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard);
    ASSERT_TRUE(config.has_value());
    options.visualId = config->VisualId();
    lpsys::OwnedWindow window(options);
    ASSERT_TRUE(window);
    ASSERT_TRUE(lpsys::RegisterWindowProcedure(window.Get(), lpsys::kPointerEvents,
                                               [](const lpsys::WindowEvent&) {}));
    lpsys::GLContext context(*config, nullptr);
    ASSERT_TRUE(context);
    ASSERT_TRUE(lpsys::MakeGLContextCurrent(window.Get(), context.Handle()));
    glClear(GL_COLOR_BUFFER_BIT);
    lpsys::SwapGLBuffers(window.Get());
    EXPECT_FALSE(lpsys::EnumerateSystemMonitors().empty());
    lpsys::UnregisterWindowProcedure(window.Get());
}

TEST(XConnection, StartsAreCountedAndTheLastStopCloses) {
    ASSERT_FALSE(lpsys::IsXConnectionOpen());
    // Generation 0 stands for "no connection"; an open one has a nonzero number.
    EXPECT_EQ(lpsys::XConnectionGeneration(), 0u);
    ASSERT_TRUE(lpsys::StartXConnection());
    const auto generation = lpsys::XConnectionGeneration();
    EXPECT_NE(generation, 0u);
    // The second start only raises the count, so the first stop below must leave the connection
    // and its generation as they were.
    ASSERT_TRUE(lpsys::StartXConnection());
    lpsys::StopXConnection();
    EXPECT_TRUE(lpsys::IsXConnectionOpen());
    EXPECT_EQ(lpsys::XConnectionGeneration(), generation);
    lpsys::StopXConnection();
    EXPECT_FALSE(lpsys::IsXConnectionOpen());
    EXPECT_EQ(lpsys::XConnectionGeneration(), 0u);

    // An unpaired stop does not disturb the next start.
    lpsys::StopXConnection();
    ASSERT_TRUE(lpsys::StartXConnection());
    // A reopened connection must not repeat the previous number, or anything that remembered the
    // old one could not tell the two apart.
    EXPECT_NE(lpsys::XConnectionGeneration(), generation);
    lpsys::StopXConnection();
}

TEST(XConnection, StartStopLoopLeavesNoFileOrThread) {
    // The first round loads the GL driver, which stays mapped.
    UseConnectionOnce();
    // The baseline is taken with the connection closed again, the same state in which the counts
    // are compared after the loop.
    const int files = OpenFileCount();
    const int threads = ThreadCount();
    // A leak of one descriptor or thread per round would show up as a difference of ten.
    for (int round = 0; round < 10; ++round) UseConnectionOnce();
    EXPECT_EQ(OpenFileCount(), files);
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_FALSE(lpsys::IsXConnectionOpen());
}

TEST(XConnection, ResourcesOfAnEarlierConnectionAreNotTouchedByALaterOne) {
    // Lives outside the block so that it outlasts the connection its window was made on.
    lpsys::OwnedWindow stale;
    {
        lpsys::XConnectionUse connection;
        lpsys::WindowOptions options;
        options.className = "LP::ConnectionTest";
        stale = lpsys::OwnedWindow(options);
        ASSERT_TRUE(stale);
    }
    // The X server can give a new client the id range of one that has left, so the fresh window
    // may carry the very id that stale still remembers. Destroying by id alone would then take
    // down the wrong window.
    lpsys::XConnectionUse connection;
    lpsys::WindowOptions options;
    options.className = "LP::ConnectionTest";
    lpsys::OwnedWindow fresh(options);
    ASSERT_TRUE(fresh);
    const HWND freshId = fresh.Get();
    stale = lpsys::OwnedWindow();  // destroys nothing of this connection
    EXPECT_TRUE(lpsys::IsWindow(freshId));
}

TEST(XConnection, CallsWhileClosedAnswerTheirFailureValues) {
    ASSERT_FALSE(lpsys::IsXConnectionOpen());
    EXPECT_EQ(lpsys::GetRootWindow(), 0u);
    // With no connection there is nothing to look an id up on, so 1 serves as well as another
    // value.
    EXPECT_FALSE(lpsys::IsWindow(1));
    EXPECT_FALSE(lpsys::GetWindowFrameRect(1).has_value());
    EXPECT_TRUE(lpsys::EnumerateSystemMonitors().empty());
    EXPECT_FALSE(lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard).has_value());
    EXPECT_FALSE(
        lpsys::RegisterWindowProcedure(1, lpsys::kPointerEvents, [](const lpsys::WindowEvent&) {}));
    lpsys::WindowOptions options;
    EXPECT_FALSE(lpsys::OwnedWindow(options));
    EXPECT_FALSE(lpsys::IsCompositorRunning());
    // These calls report nothing that could be checked; the test is that they return at all
    // without a display.
    lpsys::MapAndKeepAbove(1);
    lpsys::UnmapWindow(1);
    lpsys::SyncX();
}

// A server of the test's own, which it can take away.
class PrivateServer {
public:
    PrivateServer() {
        // A display number counts as free only when neither its lock file nor its socket exists.
        for (int number = 150; number < 200; ++number) {
            if (!Exists("/tmp/.X" + std::to_string(number) + "-lock") && !Exists(Socket(number))) {
                mNumber = number;
                break;
            }
        }
        const std::string pidFile = "/tmp/lumenpane-test-xvfb-" + std::to_string(mNumber) + ".pid";
        // The shell puts Xvfb in the background and writes its pid from $!. The echo runs in the
        // foreground, so the pid file is complete when system returns.
        const std::string command = "Xvfb :" + std::to_string(mNumber) +
                                    " -screen 0 640x480x24 -noreset >/dev/null 2>&1 & echo $! > " +
                                    pidFile;
        // The status is that of the echo, not of Xvfb, so a zero does not yet show that the server
        // came up.
        if (std::system(command.c_str()) != 0) return;
        std::ifstream(pidFile) >> mPid;
        std::remove(pidFile.c_str());
        // The socket is the sign that the server takes connections. A wait that runs out is not
        // reported here; callers find out through IsUp.
        lptest::WaitUntil([&] { return Exists(Socket(mNumber)); });
    }
    ~PrivateServer() { Kill(); }

    std::string Name() const { return ":" + std::to_string(mNumber); }
    bool IsUp() const { return mPid > 0 && Exists(Socket(mNumber)); }
    // Safe to call twice: mPid is cleared at the end, so the destructor does nothing after an
    // explicit call.
    void Kill() {
        if (mPid <= 0) return;
        std::system(("kill " + std::to_string(mPid)).c_str());
        // Returning only when the socket has gone, or the wait has run out, keeps the caller from
        // going on while the server is still shutting down.
        lptest::WaitUntil([&] { return !Exists(Socket(mNumber)); });
        mPid = 0;
    }

private:
    static std::string Socket(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }
    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

    int mNumber = 0;
    long mPid = 0;
};

// Starts the library connection on server; DISPLAY stays the test's own.
bool StartConnectionTo(const PrivateServer& server) {
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", server.Name().c_str(), 1);
    const bool started = lpsys::StartXConnection();
    setenv("DISPLAY", display.c_str(), 1);
    return started;
}

lpsys::WindowOptions ConnectionLossWindow() {
    lpsys::WindowOptions options;
    options.className = "LP::ConnectionLoss";
    return options;
}

TEST(XConnectionLoss, ALostServerEndsNeitherTheProcessNorTheLibrary) {
    PrivateServer server;
    ASSERT_TRUE(server.IsUp());
    ASSERT_TRUE(StartConnectionTo(server));
    const lpsys::WindowOptions options = ConnectionLossWindow();
    lpsys::OwnedWindow window(options);
    // Shows that the window is known before the loss, so the false answer after it comes from the
    // dead server.
    ASSERT_TRUE(lpsys::IsWindow(window.Get()));

    server.Kill();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(lpsys::IsWindow(window.Get()));
    EXPECT_FALSE(lpsys::OwnedWindow(options));
    EXPECT_TRUE(lpsys::EnumerateSystemMonitors().empty());
    lpsys::SyncX();
    // Pairs the start made in StartConnectionTo. The window object is still alive here, so its
    // destructor later runs without the connection it was made on.
    lpsys::StopXConnection();
    EXPECT_FALSE(lpsys::IsXConnectionOpen());

    // The next start reaches the test's own server again.
    lpsys::XConnectionUse connection;
    EXPECT_TRUE(connection.IsOpen());
}

// Holds the display lock of a connection on a thread of its own until the
// object goes, as a thread that met the connection's loss inside Xlib may.
class DisplayLockHolder {
public:
    explicit DisplayLockHolder(Display* display)
        : mThread([this, display] {
              // The lock belongs to the thread that takes it, so it must be held by a thread other
              // than the one making the tested calls.
              XLockDisplay(display);
              mLocked.set_value();
              mRelease.get_future().wait();
              XUnlockDisplay(display);
          }) {
        // Returns only once the lock is held, so a call made after construction really meets a
        // locked display.
        mLocked.get_future().wait();
    }
    ~DisplayLockHolder() {
        // The release must come before the join, which would otherwise wait forever for a thread
        // that is itself waiting.
        mRelease.set_value();
        mThread.join();
    }

private:
    std::promise<void> mLocked;
    std::promise<void> mRelease;
    // Declared after both promises: members are initialised in this order, and the thread uses the
    // promises as soon as it starts.
    std::thread mThread;
};

// Once the loss is known nothing may wait for the dead connection's lock
// again: not the queries, not the last stop.
TEST(XConnectionLoss, ADeadConnectionsLockIsNeverWaitedFor) {
    PrivateServer server;
    ASSERT_TRUE(server.IsUp());
    ASSERT_TRUE(StartConnectionTo(server));
    const lpsys::WindowOptions options = ConnectionLossWindow();
    lpsys::OwnedWindow window(options);
    // Fetched while the server is still up, because the holder needs the pointer after the loss.
    Display* connection = lpsys::detail::GetDisplay();
    ASSERT_NE(connection, nullptr);

    server.Kill();
    const bool lossSeen = lptest::WaitUntil([] { return lpsys::detail::IsConnectionLost(); });
    // Declared outside the block on purpose. The destructor of a future from std::async waits for
    // its task, so if the task were stuck on the lock, the holder has to go first or the test
    // would hang.
    std::future<bool> afterLoss;
    bool finished = false;
    {
        DisplayLockHolder holder(connection);
        // The async policy forces a separate thread; a deferred task would not run during
        // wait_for, which would then never report ready.
        afterLoss = std::async(std::launch::async, [&] {
            const bool stillAWindow = lpsys::IsWindow(window.Get());
            lpsys::StopXConnection();
            return stillAWindow;
        });
        // Evaluated while the lock is still held. The limit turns a deadlock into a failed
        // assertion.
        finished = afterLoss.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    }
    ASSERT_TRUE(lossSeen) << "the event thread did not notice the server's end";
    ASSERT_TRUE(finished) << "a call waited for the dead connection's lock";
    // Carries the IsWindow answer out of the task: a lost connection knows no windows.
    EXPECT_FALSE(afterLoss.get());
    EXPECT_FALSE(lpsys::IsXConnectionOpen());
}

}  // namespace
