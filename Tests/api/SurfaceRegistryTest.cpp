// Surface creation through the registry, and many host threads creating,
// drawing and releasing surfaces at once.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/make_shared.hpp>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "DK/Device.h"
#include "PX/VideoFrames.h"
#include "api/DisplayThread.h"
#include "api/StartedLibrary.h"
#include "support/FakeDevices.h"
#include "support/Sanitizers.h"
#include "surface/OpenGLSurface.h"

namespace {

using lptest::Colour;
using lptest::Rect;
using lptest::StartedLibrary;

// Creates surfaces for windows and monitors and checks when they are shared, when they let go of
// their resources and what a stale one still does. Surfaces are created on host threads while
// their drawing runs on the display thread, so the tests wait for that thread before looking at
// results. An empty list of supported pixel formats serves as the sign that a surface's resources
// are gone. The stress test compares process-wide counts before and after many rounds, and the
// last test covers a library that failed to start.
const ZL::ParamRect<float> kWholeFrame(0, 0, 1, 1);

// A small host frame the frame display can draw.
ZL::InterfaceRef<FK::IVideoFrame> MakeHostFrame() {
    // The pixels are not filled in, so no test here compares what this frame shows.
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    PX::CreateVideoFrame(frame, qrvmediatypes::kPixelFormat_BGRA_4444_8u, 16, 16,
                         qrvmediatypes::kPixelAspectRatio_Square, false, false);
    return frame;
}

class SurfaceRegistryTest : public StartedLibrary {};

TEST_F(SurfaceRegistryTest, TheSameWindowAndDeviceGiveTheSameSurfaceWhichRereadsTheWindow) {
    const Window window = MakeWindow(64, 48);
    const auto first = LP::CreateLumenpane(window, nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetDisplaySize(), Rect(0, 0, 64, 48));
    XResizeWindow(mHost.Get(), window, 90, 30);
    // Makes sure the server has handled the resize before the second creation reads the window's
    // size.
    XSync(mHost.Get(), False);

    const auto second = LP::CreateLumenpane(window, nullptr);
    EXPECT_EQ(second, first);
    Settle(second);
    EXPECT_EQ(second->GetDisplaySize(), Rect(0, 0, 90, 30));
}

TEST_F(SurfaceRegistryTest, AnotherDeviceReplacesTheSurfaceAndTheOldOneStopsDrawing) {
    const Window window = MakeWindow();
    const auto device = boost::make_shared<DK::Device>(dktest::OpenCLGPU());
    const auto old = LP::CreateLumenpane(window, nullptr);
    // Checked before the replacement, so that an empty list afterwards shows a release and not a
    // surface that never had formats.
    EXPECT_FALSE(old->GetSupportedPixelFormats().empty());

    const auto replacement = LP::CreateLumenpane(window, device);
    EXPECT_NE(replacement, old);
    EXPECT_EQ(replacement->GetDevice(), device);
    Settle(old);
    EXPECT_TRUE(old->GetSupportedPixelFormats().empty()) << "its resources are released";
    LP::ClearSurfaceAsync(old, Colour::FromBytes(9, 9, 9, 255));
    Settle(old);
    EXPECT_EQ(LP::CreateLumenpane(window, device), replacement);
}

TEST_F(SurfaceRegistryTest, AReleasedSurfaceIsPrunedAndItsWindowGetsANewOne) {
    const Window window = MakeWindow();
    auto surface = LP::CreateLumenpane(window, nullptr);
    // Holding the broker watches the surface without keeping it alive. It also keeps the broker's
    // address from being reused, so the last comparison can tell a new surface from the old one.
    const auto broker = ZL::InterfaceRef<IWeakReferenceCapable>(surface)->GetReferenceBroker();
    Settle(surface);
    surface.reset();

    // Creating a surface for a different window is what sweeps out dead entries; a remaining entry
    // would hold a second reference to the broker.
    const auto other = LP::CreateLumenpane(MakeWindow(), nullptr);
    EXPECT_EQ(broker.use_count(), 1) << "the dead entry is gone: only this handle is left";
    const auto again = LP::CreateLumenpane(window, nullptr);
    ASSERT_TRUE(again);
    EXPECT_NE(ZL::InterfaceRef<IWeakReferenceCapable>(again)->GetReferenceBroker(), broker);
}

// A surface the host keeps past the library's stop gave up its GL objects
// on the display thread; letting it go later on the host thread destroys
// nothing that needs that thread.
TEST_F(SurfaceRegistryTest, ASurfaceHeldPastTerminateHoldsNoGLObjects) {
    auto surface = LP::CreateLumenpane(MakeWindow(), nullptr);
    LP::ClearSurfaceAsync(surface, Colour::FromBytes(9, 9, 9, 255));
    Settle(surface);
    ASSERT_FALSE(surface->GetSupportedPixelFormats().empty());

    LP::Terminate();
    EXPECT_TRUE(surface->GetSupportedPixelFormats().empty()) << "its resources are released";
    // The last reference goes on the host thread after the library has stopped, so the count has
    // to reach zero at once, without waiting.
    surface.reset();
    EXPECT_EQ(LP::OpenGLSurface::AliveCount(), 0);
    ASSERT_TRUE(LP::Initialize()) << "for the fixture's own Terminate";
}

// A surface kept over a stop and a new start is not handed out again: its
// window gets a new surface that draws, on the new display thread.
TEST_F(SurfaceRegistryTest, AfterARestartTheWindowGetsANewWorkingSurface) {
    const Window window = MakeWindow();
    const auto old = LP::CreateLumenpane(window, nullptr);
    Settle(old);
    LP::Terminate();
    ASSERT_TRUE(LP::Initialize());
    const auto renewed = LP::CreateLumenpane(window, nullptr);
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed, old);
    EXPECT_NE(renewed->GetExecutor(), old->GetExecutor());
    const Colour green = Colour::FromBytes(0, 200, 0, 255);
    LP::ClearSurfaceAsync(renewed, green);
    Settle(renewed);
    ExpectShown(window, 5, 5, green);
}

// The formats are asked for on host threads while the display thread may be
// releasing the surface's resources: the answer is the list or an empty one,
// never what the release is freeing (the sanitized build checks).
TEST_F(SurfaceRegistryTest, FormatsAskedWhileTheResourcesGoAreTheListOrNone) {
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const auto surface = LP::CreateLumenpane(MakeWindow(), nullptr);
        const std::size_t listed = surface->GetSupportedPixelFormats().size();
        ASSERT_GT(listed, 0u);
        std::atomic<bool> released{false};
        std::atomic<bool> sawAnotherList{false};
        std::thread asker([&] {
            while (!released) {
                const std::size_t size = surface->GetSupportedPixelFormats().size();
                if (size != 0 && size != listed) sawAnotherList = true;
            }
        });
        ZL::InterfaceRef<ISurfacePrivate>(surface)->ReleaseResources();
        Settle(surface);
        released = true;
        asker.join();
        EXPECT_FALSE(sawAnotherList);
        EXPECT_TRUE(surface->GetSupportedPixelFormats().empty());
    }
}

// Terminate holds the library's lock while it waits for the display
// thread; a creation there meanwhile answers null instead of deadlocking.
// In a fresh process, so that a deadlock ends at the alarm.
TEST_F(SurfaceRegistryTest, ACreationOnTheDisplayThreadDuringTerminateGivesUp) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            alarm(20);
            const Window window = MakeWindow();
            const auto executor = LP::CreateLumenpane(MakeWindow(), nullptr)->GetExecutor();
            std::atomic<bool> gaveUp{false};
            executor->CallAsync(
                [&] {
                    // Terminate holds the lock from before it stops this thread.
                    while (!LP::IsDisplayThreadStopping()) std::this_thread::yield();
                    gaveUp = !LP::CreateLumenpane(window, nullptr);
                },
                0);
            LP::Terminate();
            std::exit(gaveUp ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SurfaceRegistryTest, AMonitorWithoutAFullScreenWindowGivesAnInertSurface) {
    // A non-zero start value shows that the call itself writes 0 when the monitor has no window.
    HWND window = 12345;
    const auto surface = LP::CreateFullScreenLumenpane(5, nullptr, window);
    EXPECT_EQ(window, 0u);
    ASSERT_TRUE(surface);
    EXPECT_TRUE(ZL::InterfaceRef<IFullScreenSurface>(surface));
    EXPECT_EQ(surface->GetDisplaySize(), Rect());
    EXPECT_EQ(LP::CreateFullScreenLumenpane(5, nullptr), surface);
}

TEST_F(SurfaceRegistryTest, AFullScreenSurfaceShowsAndHidesItsMonitorsWindow) {
    LP::EnableFullScreenDisplays();
    HWND window = 0;
    const auto surface = LP::CreateFullScreenLumenpane(0, nullptr, window);
    ASSERT_NE(window, 0u);
    const ZL::InterfaceRef<IFullScreenSurface> fullScreen(surface);
    ASSERT_TRUE(fullScreen);
    EXPECT_FALSE(LP::IsViewShown(window));

    fullScreen->Show();
    LP::ClearSurfaceAsync(surface, Colour::FromBytes(0, 255, 0, 255));
    Settle(surface);
    EXPECT_TRUE(LP::IsViewShown(window));
    EXPECT_EQ(surface->GetDisplaySize(),
              Rect(0, 0, LP::GetViewSize(window).Width(), LP::GetViewSize(window).Height()));
    ExpectShown(window, 10, 10, Colour::FromBytes(0, 255, 0, 255));

    fullScreen->Hide();
    Settle(surface);
    EXPECT_FALSE(LP::IsViewShown(window));
}

TEST_F(SurfaceRegistryTest, ADestroyedWindowLeavesAHarmlessSurface) {
    const Window window = MakeWindow();
    const auto surface = LP::CreateLumenpane(window, nullptr);
    LP::ClearSurfaceAsync(surface, Colour::FromBytes(0, 0, 255, 255));
    Settle(surface);
    // Destroyed behind the surface's back: UpdateWindow and the draws that follow meet a window id
    // the server no longer knows.
    mHost.Destroy(window);

    surface->UpdateWindow();
    LP::ClearSurfaceAsync(surface, Colour::FromBytes(255, 0, 0, 255));
    LP::DrawVideoFrameAsync(surface, MakeHostFrame(), kWholeFrame, LP::kFieldDisplay_BothFields,
                            qrvmediatypes::kRenderQuality_High, kWholeFrame, Colour(), nullptr);
    Settle(surface);
    EXPECT_EQ(surface->GetDisplaySize(), Rect());

    // A second window shows that the display thread can still draw after the requests for the dead
    // one.
    const Window fresh = MakeWindow();
    const auto healthy = LP::CreateLumenpane(fresh, nullptr);
    LP::ClearSurfaceAsync(healthy, Colour::FromBytes(0, 255, 0, 255));
    Settle(healthy);
    ExpectShown(fresh, 3, 3, Colour::FromBytes(0, 255, 0, 255));
}

// Heap bytes in use by the process (resident size would count the
// allocator's free lists too).
long HeapBytesInUse() {
    // uordblks leaves out large blocks that malloc maps separately; hblkhd adds them.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

long MemoryMappings() {
    std::ifstream maps("/proc/self/maps");
    long count = 0;
    for (std::string line; std::getline(maps, line);) ++count;
    return count;
}

long OpenFiles() {
    // The iterator's own descriptor is in the count, before and after alike, so it cancels out.
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
}

std::vector<int> DependencyCounts(const std::vector<Window>& windows) {
    std::vector<int> counts;
    for (Window window : windows)
        counts.push_back(FK::PlatformWindowManager::GetDependencyCount(window));
    return counts;
}

// Every window under window, at any depth.
int CountWindows(lptest::HostDisplay& host, Window window) {
    int count = 0;
    // Adds one for the child and then its subtree; window itself is not counted. Two children, one
    // with a child of its own, give (1 + 1) + (1 + 0) = 3.
    for (Window child : host.Children(window)) count += 1 + CountWindows(host, child);
    return count;
}

// The windows of this process, with everything in them, on the server the
// suite's tests share: the host windows given, and the library's own, which
// carry this process's _NET_WM_PID. Other tests' windows come and go
// meanwhile; the server is grabbed so that none goes while the tree is read.
int CountOwnWindows(lptest::HostDisplay& host, const std::vector<Window>& hostWindows) {
    XGrabServer(host.Get());
    int count = 0;
    for (Window window : host.Children(host.Root())) {
        const std::vector<long> pid = host.GetLongs(window, "_NET_WM_PID", XA_CARDINAL);
        const bool own =
            pid == std::vector<long>{static_cast<long>(getpid())} ||
            std::find(hostWindows.begin(), hostWindows.end(), window) != hostWindows.end();
        if (own) count += 1 + CountWindows(host, window);
    }
    XUngrabServer(host.Get());
    XSync(host.Get(), False);
    return count;
}

TEST_F(SurfaceRegistryTest, ManyHostThreadsCreateDrawAndReleaseWithoutGrowth) {
    constexpr int kThreads = 8;
    constexpr int kWarmUpIterations = 50;
    constexpr int kIterations = 1000;
    constexpr long kAllowedHeapGrowthBytes = 512l << 10;
    std::vector<Window> windows;
    for (int i = 0; i < kThreads; ++i) windows.push_back(MakeWindow(32 + i, 24));

    auto run = [&](int iterations) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < iterations; ++i) {
                    auto surface = LP::CreateLumenpane(windows[t], nullptr);
                    LP::ClearSurfaceAsync(surface, Colour::FromBytes(t * 30, i % 256, 0, 255));
                    LP::DrawVideoFrameAsync(
                        surface, MakeHostFrame(), kWholeFrame, LP::kFieldDisplay_BothFields,
                        qrvmediatypes::kRenderQuality_High, kWholeFrame, Colour(), nullptr);
                    if (i % 16 == 0) surface->GetDisplaySize();
                }
            });
        }
        for (auto& thread : threads) thread.join();
        lptest::RunOn(LP::CreateLumenpane(windows[0], nullptr)->GetExecutor(), [] {});
    };
    auto settled = [] {
        return LP::OpenGLSurface::AliveCount() == 0;
    };

    // The C library makes another per-thread heap (two mappings) whenever
    // threads meet in the allocator, as the machine's load decides; with the
    // heaps there are now shared, the count is the library's own.
    mallopt(M_ARENA_MAX, 1);
    run(kWarmUpIterations);
    ASSERT_TRUE(lptest::WaitUntil(settled)) << LP::OpenGLSurface::AliveCount() << " alive";
    const std::vector<int> dependenciesBefore = DependencyCounts(windows);
    const long heapBefore = HeapBytesInUse();
    const long mappingsBefore = MemoryMappings();
    const long filesBefore = OpenFiles();
    const int windowsBefore = CountOwnWindows(mHost, windows);

    run(kIterations);
    ASSERT_TRUE(lptest::WaitUntil(settled)) << LP::OpenGLSurface::AliveCount() << " alive";
    EXPECT_EQ(OpenFiles(), filesBefore);
    EXPECT_EQ(CountOwnWindows(mHost, windows), windowsBefore);
    if (!lptest::kSanitizerReplacesTheHeap) {
        EXPECT_LT(HeapBytesInUse() - heapBefore, kAllowedHeapGrowthBytes);
    }
    if (!lptest::kSanitizerMapsMemoryOfItsOwn) {
        EXPECT_LE(MemoryMappings(), mappingsBefore + 2);
    }
    EXPECT_EQ(DependencyCounts(windows), dependenciesBefore)
        << "every surface let go of its window";
}

}  // namespace

namespace {

// Uses no fixture, since the fixture's SetUp insists that Initialize succeeds. A scripted mask of
// 0 makes it fail, and both kinds of creation must then return null.
TEST(SurfaceRegistryWithoutDisplayPathTest, CreationGivesNoSurface) {
    // Clears a mask cached by an earlier test, which could otherwise be used in place of the
    // scripted one.
    LP::ResetCapabilityMaskCache();
    LP::SetCardProbeRunner([](std::uint16_t) { return 0u; });
    EXPECT_FALSE(LP::Initialize());
    lptest::HostDisplay host;
    const Window window = host.CreateWindow(0, 0, 8, 8);
    FK::PlatformWindowManager::Register(window);
    EXPECT_FALSE(LP::CreateLumenpane(window, nullptr));
    EXPECT_FALSE(LP::CreateFullScreenLumenpane(0, nullptr));
    LP::Terminate();
    LP::SetCardProbeRunner(LP::CardProbeRunner());
    LP::ResetCapabilityMaskCache();
}

}  // namespace
