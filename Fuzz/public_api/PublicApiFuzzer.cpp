// Fuzz target for the library's exports: the bytes are scripts for three
// host threads that create and release surfaces of two windows, clear them,
// draw frames of any host format, size and row bytes with any rectangles,
// fields and qualities, run drawing sessions with fills, text, safe areas
// and the checkerboard, ask the fitting functions, and stop and start the
// library, all at once. Every call must return or raise what its header
// says; the sanitizers watch the rest.
#include <X11/Xlib.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "FK/FrameInterfaces.h"
#include "FK/PlatformWindowManager.h"
#include "PX/VideoFrames.h"
#include "ZL/Exception.h"
#include "api/Lumenpane.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/FuzzSupport.h"

namespace {

using Colour = ZL::ParamColor<unsigned long>;
using PixelRect = ZL::ParamRect<CRect>;
using UnitRect = ZL::ParamRect<float>;
using qrvmediatypes::PixelFormat;

constexpr int kThreads = 3;
constexpr int kWindows = 2;
// Bounds the work of one input: three threads of 24 operations make at most 72.
constexpr std::size_t kMostOperations = 24;
constexpr int kLargestFrameSide = 300;
// Padding need not be a multiple of the pixel size: a BGRA row of 5 pixels takes 20 bytes, and 3
// more put the next row at byte 23. The largest packed frame is (300 x 4 + 67) x 300 = 380100
// bytes.
constexpr int kMostRowPadding = 67;

// The order matters: IsPackedEightBit takes the first six entries as the packed eight-bit formats,
// so a new format of another kind belongs after them.
const PixelFormat kFormats[] = {
    qrvmediatypes::kPixelFormat_BGRA_4444_8u,
    qrvmediatypes::kPixelFormat_BGRX_4444_8u,
    qrvmediatypes::kPixelFormat_ARGB_4444_8u,
    qrvmediatypes::kPixelFormat_VUYA_4444_8u_709,
    qrvmediatypes::kPixelFormat_UYVY_422_8u,
    qrvmediatypes::kPixelFormat_YUYV_422_8u_709,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange,
    qrvmediatypes::kPixelFormat_RGB_444_10u_HLG,
    qrvmediatypes::kPixelFormat_GPU_BGRA_4444_32f,
};

// Values that make rectangle arithmetic overflow, divide by zero or fail comparisons. Script::Real
// takes one of these or a number from -4 to 4, depending on a flag.
const float kSpecialReals[] = {0.0f,
                               1.0f,
                               0.5f,
                               -1.0f,
                               1e30f,
                               -1e30f,
                               FLT_MAX,
                               -FLT_MAX,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(),
                               FLT_MIN};

// Differences of these leave the 32-bit range: from -(1 << 30) to 1 << 30 is 2147483648, one more
// than INT32_MAX.
const std::int32_t kSpecialIntegers[] = {0,         1,       -1,         64,    INT32_MAX,
                                         INT32_MIN, 1 << 30, -(1 << 30), 65535, INT32_MAX - 1};

// The host's windows, on a connection of the target's own.
struct HostWindows {
    // Opened once at start-up and kept open, because the X server destroys a client's windows when
    // its connection closes.
    Display* display = nullptr;
    Window windows[kWindows] = {};
};

// Filled in before the first script thread exists and read without a lock from then on.
HostWindows& Host() {
    static HostWindows host;
    return host;
}

// A host frame of packed pixels with rows as far apart as the host likes
// (at least one row of samples, as the layout interface promises).
class PackedFrame
    : public ZL::CountedObject<FK::IVideoFrame, FK::IHostPixelBuffer, FK::IPixelBufferLayout> {
public:
    // The buffer is exactly rowBytes x height bytes, so a read past the last row leaves the
    // allocation, where the address sanitizer can see it.
    PackedFrame(PixelFormat format, std::int32_t width, std::int32_t height, std::int32_t rowBytes)
        : mFormat(format),
          mWidth(width),
          mHeight(height),
          mRowBytes(rowBytes),
          mPixels(static_cast<std::size_t>(rowBytes) * height, 0x5A) {}

    ZL::ParamRect<CRect> GetBounds() const override { return PixelRect(0, 0, mWidth, mHeight); }
    qrvmediatypes::PixelAspectRatio GetPixelAspectRatio() const override {
        return qrvmediatypes::kPixelAspectRatio_Square;
    }
    PixelFormat GetPixelFormat() const override { return mFormat; }
    qrvmediatypes::FieldType GetFieldType() const override { return mFieldType; }
    void SetFieldType(qrvmediatypes::FieldType fieldType) override { mFieldType = fieldType; }
    FK::CarriedAttribute GetCarriedAttributeA() const override { return 0; }
    void SetCarriedAttributeA(FK::CarriedAttribute) override {}
    FK::CarriedAttribute GetCarriedAttributeB() const override { return 0; }
    void SetCarriedAttributeB(FK::CarriedAttribute) override {}
    // The new frame shares format, size and row bytes, but its pixels start at the fill value and
    // its field type at progressive; neither is copied.
    std::int32_t CreateSimilarFrame(ZL::InterfaceRef<FK::IVideoFrame>& outFrame) override {
        outFrame =
            ZL::InterfaceRef<FK::IVideoFrame>(new PackedFrame(mFormat, mWidth, mHeight, mRowBytes));
        return 0;
    }
    // The interface hands out writable memory from a const method, hence the cast. The frame owns
    // the pixels, so the pointer holds as long as a reference to the frame does.
    void* GetPixels() const override { return const_cast<std::uint8_t*>(mPixels.data()); }
    std::int32_t GetRowBytes() const override { return mRowBytes; }

private:
    const PixelFormat mFormat;
    const std::int32_t mWidth;
    const std::int32_t mHeight;
    const std::int32_t mRowBytes;
    qrvmediatypes::FieldType mFieldType = qrvmediatypes::kFieldType_Progressive;
    std::vector<std::uint8_t> mPixels;
};

// Meant for the packed formats: others would get 4 as well, so Script::Frame asks IsPackedEightBit
// first.
std::int32_t BytesPerPackedPixel(PixelFormat format) {
    if (format == qrvmediatypes::kPixelFormat_UYVY_422_8u ||
        format == qrvmediatypes::kPixelFormat_YUYV_422_8u_709)
        return 2;
    return 4;
}

bool IsPackedEightBit(PixelFormat format) {
    for (int i = 0; i < 6; ++i) {
        if (kFormats[i] == format) return true;
    }
    return false;
}

// Reads the pieces of one operation from the thread's script.
class Script {
public:
    explicit Script(std::vector<std::uint8_t> bytes)
        : mBytes(std::move(bytes)), mData(mBytes.data(), mBytes.size()) {}

    // An operation begun with too few bytes still completes: the provider then gives false for a
    // flag and the lowest value for a range.
    bool Done() { return mData.remaining_bytes() == 0; }
    template <typename T>
    T Pick(T lowest, T highest) {
        return mData.ConsumeIntegralInRange<T>(lowest, highest);
    }
    bool Flag() { return mData.ConsumeBool(); }
    float Real() {
        if (mData.ConsumeBool()) return mData.PickValueInArray(kSpecialReals);
        return mData.ConsumeFloatingPointInRange<float>(-4.0f, 4.0f);
    }
    std::int32_t Integer() {
        if (mData.ConsumeBool()) return mData.PickValueInArray(kSpecialIntegers);
        return mData.ConsumeIntegralInRange<std::int32_t>(-100, 500);
    }
    // The four numbers are independent, so a rectangle can be reversed, empty, infinite or NaN.
    UnitRect Unit() {
        if (mData.ConsumeBool()) return UnitRect(0, 0, 1, 1);
        return UnitRect(Real(), Real(), Real(), Real());
    }
    PixelRect Pixels() { return PixelRect(Integer(), Integer(), Integer(), Integer()); }
    Colour AnyColour() { return Colour(mData.ConsumeIntegral<std::uint32_t>()); }
    std::string Text() { return mData.ConsumeRandomLengthString(40); }
    ZL::InterfaceRef<FK::IVideoFrame> Frame();

private:
    // mData points into mBytes, so mBytes has to be declared, and thereby constructed, first.
    std::vector<std::uint8_t> mBytes;
    FuzzedDataProvider mData;
};

ZL::InterfaceRef<FK::IVideoFrame> Script::Frame() {
    if (mData.ConsumeBool()) return nullptr;
    const PixelFormat format = mData.PickValueInArray(kFormats);
    const std::int32_t width = Pick<std::int32_t>(1, kLargestFrameSide);
    const std::int32_t height = Pick<std::int32_t>(1, kLargestFrameSide);
    if (IsPackedEightBit(format) && mData.ConsumeBool()) {
        // The two-byte formats store pixels in pairs that share their colour samples, so an odd
        // width is rounded up: 5 pixels take 6 x 2 = 12 bytes, while a four-byte format takes 5 x
        // 4 = 20.
        const std::int32_t pairs = (width + 1) / 2 * 2;
        const std::int32_t row =
            (BytesPerPackedPixel(format) == 2 ? pairs : width) * BytesPerPackedPixel(format);
        return ZL::InterfaceRef<FK::IVideoFrame>(
            new PackedFrame(format, width, height, row + Pick<std::int32_t>(0, kMostRowPadding)));
    }
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    PX::CreateVideoFrame(frame, format, width, height, qrvmediatypes::kPixelAspectRatio_Square,
                         false, false);
    return frame;
}

// Beyond the named fields too: the type holds any 32-bit value.
LP::FieldDisplay AnyField(Script& script) {
    return static_cast<LP::FieldDisplay>(script.Pick<int>(-1, 3));
}

qrvmediatypes::RenderQuality AnyQuality(Script& script) {
    return static_cast<qrvmediatypes::RenderQuality>(script.Pick<int>(-1, 5));
}

// A null surface may be refused by raising, as the headers say.
template <typename Call>
void AllowRefusalOfNull(const ZL::InterfaceRef<ISurface>& surface, Call call) {
    // A null surface may be accepted or refused. A refusal of a real surface fails the
    // requirement, and another exception type would leave the thread's function and end the
    // process.
    try {
        call();
    } catch (const ZL::NullInterfaceException&) {
        fuzz::Require(!surface, "a surface of the library was refused");
    }
}

// The surface must not be null. The script is read here, on the host thread, because the posted
// work may run after the script is gone; the lambda therefore holds copies, and its copy of the
// surface outlives the caller's release.
void DrawSession(const ZL::InterfaceRef<ISurface>& surface, Script& script) {
    const auto frame = script.Frame();
    const UnitRect source = script.Unit();
    const UnitRect dest = script.Unit();
    const PixelRect pixels = script.Pixels();
    const std::string text = script.Text();
    const float fraction = script.Real();
    const auto field = AnyField(script);
    const auto quality = AnyQuality(script);
    const bool grid = script.Flag();
    const Colour colour = script.AnyColour();
    const auto work = [=] {
        // The session lives inside the posted work, so it begins and ends in the executor's call,
        // not on the thread that posted it.
        LP::DrawingSession session(surface);
        LP::ClearSurfaceIfFrameRevealsAlpha(session, frame, source, dest, colour, grid, quality,
                                            false);
        session.DrawVideoFrame(frame, source, field, quality, dest, colour, nullptr);
        session.DrawFilledRectangle(colour, pixels);
        session.DrawDebugText(text, pixels);
        LP::DrawSafeAreas(session, source, true, fraction, fraction, grid, fraction, 0.1f, true,
                          dest);
        LP::DrawCheckeredTransparencyGrid(session, pixels, quality);
    };
    surface->GetExecutor()->CallAsync(work, 0);
}

void AskTheFittingFunctions(Script& script) {
    // Results are compared with nothing; the sanitizers judge the arithmetic on extreme
    // rectangles.
    PixelRect rect = script.Pixels();
    LP::ScaleDisplaySizeForDestView(script.Unit(), rect);
    LP::CalculateViewportRect(script.Pixels(), qrvmediatypes::kPixelAspectRatio_Square,
                              script.Pixels(), script.Unit());
}

// The held reference belongs to one thread and needs no lock; the threads meet in the windows and
// the library. It may be null in any operation, and a script's surface can come from before a
// restart.
void RunOperation(Script& script, ZL::InterfaceRef<ISurface>& held) {
    switch (script.Pick<int>(0, 8)) {
        case 0:
            // The new surface is requested before the assignment lets go of the old one, so asking
            // for the same window again overlaps with a surface still held.
            held = LP::CreateLumenpane(Host().windows[script.Pick<int>(0, kWindows - 1)], nullptr);
            break;
        case 1:
            held.reset();
            break;
        case 2: {
            // Arguments are read outside the guarded call, so a refusal spends the same script
            // bytes as a success.
            const Colour colour = script.AnyColour();
            AllowRefusalOfNull(held, [&] { LP::ClearSurfaceAsync(held, colour); });
            break;
        }
        case 3: {
            const auto frame = script.Frame();
            const UnitRect source = script.Unit();
            const auto field = AnyField(script);
            const auto quality = AnyQuality(script);
            const UnitRect dest = script.Unit();
            const Colour colour = script.AnyColour();
            AllowRefusalOfNull(held, [&] {
                LP::DrawVideoFrameAsync(held, frame, source, field, quality, dest, colour, nullptr);
            });
            break;
        }
        case 4:
            if (held) DrawSession(held, script);
            break;
        case 5:
            AskTheFittingFunctions(script);
            break;
        case 6:
            // The other threads may be inside library calls or hold surfaces at this moment, and
            // this thread keeps its own across the restart.
            LP::Terminate();
            LP::Initialize();
            break;
        case 7:
            if (held) {
                held->GetDisplaySize();
                held->GetSupportedPixelFormats();
                held->UpdateWindow();
            }
            break;
        default:
            // Unlike case 0, this lets go first: if no one else holds the surface, the window gets
            // a new one right after the release.
            held = nullptr;
            held = LP::CreateLumenpane(Host().windows[0], nullptr);
            break;
    }
}

// The thread owns its bytes by value, and the surface still held at the end is released on this
// thread. An empty script does nothing.
void RunScript(std::vector<std::uint8_t> bytes) {
    Script script(std::move(bytes));
    ZL::InterfaceRef<ISurface> held;
    for (std::size_t i = 0; i < kMostOperations && !script.Done(); ++i) RunOperation(script, held);
}

// Returns once the display thread has run what was posted before.
void WaitForTheDisplayThread() {
    const auto surface = LP::CreateLumenpane(Host().windows[0], nullptr);
    if (!surface) return;
    // The promise is shared with the task because the waiting thread can wake and return while
    // set_value is still finishing.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // A refused task would never fulfil the promise, so the wait happens only when the executor
    // took it.
    if (surface->GetExecutor()->TryCallAsync([done] { done->set_value(); }, 0)) finished.wait();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The settings folders are redirected before LP::Initialize, so the library starts with them
    // in place.
    fuzz::UseScratchSettingsHome();
    ::setenv("LUMENPANE_COMMON_APPDATA", fuzz::ScratchFolder().c_str(), 1);
    HostWindows& host = Host();
    host.display = XOpenDisplay(nullptr);
    fuzz::Require(host.display != nullptr, "no X server in DISPLAY");
    for (Window& window : host.windows) {
        window = XCreateSimpleWindow(host.display, DefaultRootWindow(host.display), 0, 0, 96, 64, 0,
                                     0, 0);
        XMapWindow(host.display, window);
        FK::PlatformWindowManager::Register(window);
    }
    // Xlib buffers requests. Without this round trip, the library could name the windows on
    // another connection before the server has created them.
    XSync(host.display, False);
    fuzz::Require(LP::Initialize(), "the library found no display path");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // A script gets up to 256 bytes, or what is left of the input, so later threads may get
        // none. Two bytes encode a length, so an input is used up to 3 x (256 + 2) = 774 bytes.
        const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 256);
        threads.emplace_back(RunScript, input.ConsumeBytes<std::uint8_t>(length));
    }
    for (std::thread& thread : threads) thread.join();
    // Comes after the joins, when the scripts can post nothing more. Without it, work left from
    // this input could run during the next one, and a crash would be blamed on the wrong bytes.
    WaitForTheDisplayThread();
    return 0;
}
