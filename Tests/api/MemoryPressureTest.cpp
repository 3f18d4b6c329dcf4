// Device memory running short while a host thread keeps drawing device
// frames into a surface: the device's pressure handler reaches the surface
// through its proxy, the purge runs on the display thread and empties the
// pools, and no device buffer outlives the surface.
#include <GL/glew.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <thread>

#include "DK/FrameKernels.h"
#include "api/StartedLibrary.h"
#include "api/SurfaceRegistry.h"
#include "api/UniformFrame.h"
#include "display/FrameDisplay.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/DeviceFrames.h"

namespace {

using lptest::Colour;
using namespace qrvmediatypes;

// Purging is tested here against concurrent drawing. The fixture installs a maker that wraps the
// real frame display in a recorder before the library starts, so a purge leaves a PurgeRecord in a
// vector shared under a mutex. The test thread causes shortages by shrinking the memory budget
// while a second thread queues draws. It then joins that thread, checks the records, draws once
// more and compares the live buffer counts with those taken in SetUp.
const ZL::ParamRect<float> kWhole(0, 0, 1, 1);
constexpr std::uint64_t kEverything = std::numeric_limits<std::uint64_t>::max();
// In bytes: 1 << 20 is 1,048,576. It is also the upper bound the test puts on what a purge may be
// asked for.
constexpr std::size_t kRefusedRequest = 1 << 20;

// One purge as the frame display saw it.
struct PurgeRecord {
    std::thread::id thread;
    std::uint64_t requested;
    std::uint64_t freed;
    std::size_t cachedBefore;
    std::size_t cachedAfter;
};

std::size_t CachedInPools(const LP::FrameDisplay& display) {
    return display.GetBufferPool().GetCachedCount() + display.GetTexturePool().GetCachedCount() +
           display.GetPlaneTexturePool().GetCachedCount();
}

// The real frame display, with every purge recorded.
class RecordingFrameDisplay : public LP::BaseFrameDisplay {
public:
    RecordingFrameDisplay(LP::FrameDisplayPtr real, std::mutex& lock,
                          std::vector<PurgeRecord>& purges)
        : mReal(std::move(real)), mLock(lock), mPurges(purges) {}

    std::uint64_t PurgeCachedMemory(std::uint64_t bytes) override {
        // The cast is unchecked, so the wrapped display must really be an LP::FrameDisplay, whose
        // pool getters CachedInPools needs.
        const auto& pools = static_cast<const LP::FrameDisplay&>(*mReal);
        const std::size_t before = CachedInPools(pools);
        const std::uint64_t freed = mReal->PurgeCachedMemory(bytes);
        // Taken only after the real purge has returned, so the mutex covers just the second count
        // and the append, not the purge itself.
        const std::lock_guard<std::mutex> guard(mLock);
        mPurges.push_back({std::this_thread::get_id(), bytes, freed, before, CachedInPools(pools)});
        return freed;
    }
    std::vector<PixelFormat> GetSupportedPixelFormats() const override {
        return mReal->GetSupportedPixelFormats();
    }
    void RequireDrawable(const ZL::InterfaceRef<FK::IVideoFrame>& frame) const override {
        mReal->RequireDrawable(frame);
    }
    void ConvertAhead(const LP::FrameDrawRequest& request, ZL::ParamRect<CRect> viewport,
                      bool replacesWaiting) override {
        mReal->ConvertAhead(request, viewport, replacesWaiting);
    }
    void DrawFrames(std::vector<LP::FrameDrawRequest>& requests,
                    ZL::ParamRect<CRect> viewport) override {
        mReal->DrawFrames(requests, viewport);
    }
    bool DrawCheckerboard(ZL::ParamRect<CRect> viewport, ZL::ParamRect<CRect> rect, int cell,
                          ZL::ParamColor<unsigned long> fore,
                          ZL::ParamColor<unsigned long> back) override {
        return mReal->DrawCheckerboard(viewport, rect, cell, fore, back);
    }

private:
    LP::FrameDisplayPtr mReal;
    std::mutex& mLock;
    std::vector<PurgeRecord>& mPurges;
};

// A device frame of one colour, made from a host frame of bytes B, G, R, A.
ZL::InterfaceRef<FK::IVideoFrame> DeviceFrame(const boost::shared_ptr<DK::Device>& device,
                                              std::array<unsigned char, 4> bgra) {
    constexpr int kWidth = 32, kHeight = 24;
    const auto host = lptest::UniformFrame(kPixelFormat_BGRA_4444_8u, kWidth, kHeight, bgra);
    return DK::UploadFrameImmediate(device, host, kPixelFormat_GPU_BGRA_4444_16f,
                                    kRenderQuality_Low, {});
}

class MemoryPressureTest : public lptest::StartedLibrary {
protected:
    void SetUp() override {
        device = devicetest::OpenCLDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        memory = device->GetMemoryManager();
        // Cached buffers are purged before each count, so the baseline holds only buffers still in
        // use; the end of the test purges the same way before it compares.
        memory->Purge(kEverything);
        startBuffers = memory->GetLiveBufferCount();
        device->GetPinnedMemoryManager()->Purge(kEverything);
        startPinned = device->GetPinnedMemoryManager()->GetLiveBufferCount();
        // Set before the base SetUp starts the library, so that surfaces made by the test get a
        // recording display. The lambda captures this, which is why TearDown clears the maker
        // before the fixture goes.
        LP::SetFrameDisplayMaker([this](const boost::shared_ptr<DK::Device>& d,
                                        const boost::shared_ptr<LP::OpenGLContext>& context) {
            return boost::make_shared<RecordingFrameDisplay>(LP::MakeFrameDisplay(d, context),
                                                             purgeLock, purges);
        });
        lptest::StartedLibrary::SetUp();
    }
    void TearDown() override {
        // TearDown runs even after a skip; without a device the library was never started and
        // memory is still null.
        if (!device) return;
        lptest::StartedLibrary::TearDown();
        LP::SetFrameDisplayMaker({});
        // Restored here too, so that a budget changed by the test does not stay on the device for
        // later tests.
        memory->SetBudget(device->GetTotalMemoryBytes());
    }

    // What the device does when an allocation finds its budget spent.
    void RunShortOfMemory() {
        // A budget equal to the live bytes leaves no room, so the next allocation has to look for
        // memory to free and, at this size, is still expected to fail.
        memory->SetBudget(memory->GetLiveBytes());
        EXPECT_FALSE(memory->Allocate(kRefusedRequest));
        memory->SetBudget(device->GetTotalMemoryBytes());
    }

    boost::shared_ptr<DK::Device> device;
    DK::MemoryManager* memory = nullptr;
    std::size_t startBuffers = 0;
    std::size_t startPinned = 0;
    // Recorders hold references to this mutex and to purges, so both must outlive them; the
    // library is stopped in TearDown, before the members are destroyed.
    std::mutex purgeLock;
    std::vector<PurgeRecord> purges;
};

TEST_F(MemoryPressureTest, APurgeWhileAHostThreadDrawsEmptiesThePoolsAndLeaksNoBuffer) {
    const Window window = MakeWindow(64, 48);
    auto surface = LP::CreateLumenpane(window, device);
    ASSERT_TRUE(surface);
    std::thread::id displayThread;
    // Learned through the surface's own executor, to be compared with the thread stored in each
    // record.
    lptest::RunOn(surface->GetExecutor(), [&] { displayThread = std::this_thread::get_id(); });

    auto blue = DeviceFrame(device, {200, 40, 20, 255});
    std::atomic<bool> drawing{true};
    std::atomic<int> requests{0};
    std::thread host([&] {
        while (drawing) {
            LP::DrawVideoFrameAsync(surface, blue, kWhole, LP::kFieldDisplay_BothFields,
                                    kRenderQuality_High, kWhole, Colour(), nullptr);
            ++requests;
            std::this_thread::yield();
        }
    });
    constexpr int kShortages = 20;
    for (int i = 0; i < kShortages; ++i) {
        // Spreads the shortages over the drawing: the first waits for at least 3 requests, the
        // twentieth (i = 19) for at least 41.
        lptest::WaitUntil([&] { return requests.load() > 2 * (i + 1); });
        RunShortOfMemory();
    }
    // The order matters: once the host thread is joined nothing more is queued, so Settle waits
    // for the last of its draws.
    drawing = false;
    host.join();
    Settle(surface);

    {
        // The enclosing block frees the mutex before the next Settle. Held longer, it would block
        // a purge on the display thread while this thread waits for that thread.
        const std::lock_guard<std::mutex> guard(purgeLock);
        ASSERT_FALSE(purges.empty()) << "the pressure handler never reached the frame display";
        bool foundPooledObjects = false;
        for (const PurgeRecord& purge : purges) {
            EXPECT_EQ(purge.thread, displayThread);
            // The handlers are asked for what the device's own cache left
            // missing.
            EXPECT_GT(purge.requested, 0u);
            EXPECT_LE(purge.requested, kRefusedRequest);
            // Keeps the loop from passing on empty pools alone: at least one purge must have had
            // something to free.
            foundPooledObjects = foundPooledObjects || purge.cachedBefore > 0;
            if (purge.cachedBefore > 0) {
                EXPECT_GT(purge.freed, 0u);
            }
            // Short of the request only when nothing was left to free.
            if (purge.freed < purge.requested) {
                // For example, a purge asked for 1,048,576 bytes that freed 300,000 must leave no
                // cached object in the three pools.
                EXPECT_EQ(purge.cachedAfter, 0u);
            }
        }
        EXPECT_TRUE(foundPooledObjects) << "no purge found anything pooled to free";
    }

    // Drawing goes on after the shortages.
    auto red = DeviceFrame(device, {20, 40, 200, 255});
    LP::DrawVideoFrameAsync(surface, red, kWhole, LP::kFieldDisplay_BothFields, kRenderQuality_High,
                            kWhole, Colour(), nullptr);
    Settle(surface);
    // Bytes are B, G, R, A in the frame but red, green, blue here, so {20, 40, 200} shows as (200,
    // 40, 20). The earlier blue frame would show (20, 40, 200).
    ExpectShown(window, 32, 24, Colour::FromBytes(200, 40, 20, 0));

    // Kept apart because the surface is about to be released, and the display thread is still
    // needed to wait for what that release posts.
    const auto executor = surface->GetExecutor();
    surface.reset();
    // The frames hold device memory of their own and would otherwise count as live buffers below.
    blue.reset();
    red.reset();
    lptest::RunOn(executor, [] {});
    memory->Purge(kEverything);
    device->GetPinnedMemoryManager()->Purge(kEverything);
    EXPECT_EQ(memory->GetLiveBufferCount(), startBuffers);
    EXPECT_EQ(device->GetPinnedMemoryManager()->GetLiveBufferCount(), startPinned);
}

}  // namespace
