// The CUDA side of device-frame display against a scripted driver table:
// the conversions' parameters, block shape and grid on the device's
// stream; the shared upload through a CUDA-registered unpack buffer (map,
// mapped pointer, convert, unmap, upload) and its purge-and-retry when no
// buffer can be had; failing driver calls give their results and no
// texture, and every registered buffer is unregistered; and a frame drawn
// by the frame display, whose scripted kernel writes the mapped buffer,
// reaches the screen as the host path draws it; without sharing, the
// staging through host memory (convert, copy on the stream, wait, upload)
// draws the same, gives back its buffers, and a failing copy or staging
// allocation gives its result and draws nothing; the checkerboard kernel's
// frame stages onto the screen as its cells. The frames live on this
// machine's OpenCL device, seen through a device that calls itself CUDA.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DK/DevicePixelFormats.h"
#include "DK/GPUVideoFrame.h"
#include "DK/MemoryManager.h"
#include "display/CudaDisplayDriver.h"
#include "display/DeviceCheckerboard.h"
#include "display/DeviceConversion.h"
#include "display/DeviceFrameUpload.h"
#include "display/DeviceKernels.h"
#include "display/FrameDisplay.h"
#include "display/FramePools.h"
#include "kernels/TransparencyGrid.h"
#include "programs/FrameFamilies.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/DeviceFrames.h"
#include "support/FakeDevices.h"
#include "support/GLTestContext.h"
#include "support/GradientPicture.h"
#include "support/HostDisplay.h"
#include "support/Sanitizers.h"
#include "support/ScriptedCudaDriver.h"
#include "surface/OpenGLContext.h"

namespace {

using namespace qrvmediatypes;
using cudatest::kMappedPointer;
using cudatest::Script;
using lptest::RGBA;

// Driver result 2 maps to kOutOfMemory for parameters, launches, copies and staging memory, but a
// buffer registration that fails with 2 ends in kFailure, as the purge test below expects.
constexpr std::int32_t kFailure = static_cast<std::int32_t>(0xA00F0001u);
constexpr std::int32_t kOutOfMemory = static_cast<std::int32_t>(0xA00F0006u);

// A driver call made to fail with failure: the result and the calls made.
struct FailingCallCase {
    const char* what;
    const char* failing;
    DK::CUresult failure;
    std::int32_t result;
    // Compared with the filtered log of Sequence(), so parameter, size and block calls must not be
    // listed here. A failing call appears as the last entry, unless cleanup such as the unmap
    // follows it; a failed staging allocation leaves no entry.
    std::vector<std::string> calls;
};

// An NVIDIA CUDA device, sharing with OpenGL or not, whose device memory
// is this machine's OpenCL device's.
boost::shared_ptr<DK::Device> CudaDeviceOver(const boost::shared_ptr<DK::Device>& real,
                                             const DK::CudaDriverTable& cuda, bool sharing) {
    // Only the sharing flag differs between the two kinds of device. Because the memory manager is
    // the OpenCL device's own, the "CUDA device pointers" of frames made here are really cl_mem
    // handles, which the scripted launches below rely on when they cast them back.
    DK::DeviceProperties p = dktest::CUDAGPU();
    p.supportsOpenGLSharing = sharing;
    return boost::make_shared<dktest::FakeCudaDevice>(p, cuda, real->GetMemoryManager());
}

// A memory-pressure handler of a memory manager for the life of the scope.
class ScopedPressureHandler {
public:
    // The memory manager is held by reference and has to outlive this object. The token from the
    // registration is what the destructor removes the handler with.
    ScopedPressureHandler(DK::MemoryManager& memory, DK::MemoryPressureHandler handler)
        : mMemory(memory), mToken(memory.AddMemoryPressureHandler(std::move(handler))) {}
    ~ScopedPressureHandler() { mMemory.RemoveMemoryPressureHandler(mToken); }
    // A copy would remove the same token a second time, so copying is ruled out.
    ScopedPressureHandler(const ScopedPressureHandler&) = delete;
    ScopedPressureHandler& operator=(const ScopedPressureHandler&) = delete;

private:
    DK::MemoryManager& mMemory;
    const int mToken;
};

class CudaUploadTest : public lptest::GLContextTest<LP::kCapabilityShaders> {
protected:
    void SetUp() override {
        lptest::GLContextTest<LP::kCapabilityShaders>::SetUp();
        real = devicetest::OpenCLDevice();
        if (!real) GTEST_SKIP() << "no OpenCL device";
        Script::Reset();
        LP::SetDisplayCudaDriver(&cuda);
        // sharing is read here, so a derived fixture has to set it before this SetUp runs; its
        // constructor is the place for that.
        device = CudaDeviceOver(real, cuda, sharing);
        // Asking for the compute context now brings its creation, and any driver calls that
        // causes, before the log is cleared. The tests can then compare whole logs from their
        // first call on.
        ASSERT_TRUE(device->GetComputeContext());
        Script::log.clear();
    }
    void TearDown() override {
        // The device is released while its table is still installed and the script still holds its
        // state. The reset after it also drops the hooks that derived fixtures and tests install,
        // which capture the fixture or test locals and must not outlive them.
        device.reset();
        LP::SetDisplayCudaDriver(nullptr);
        Script::Reset();
        lptest::GLContextTest<LP::kCapabilityShaders>::TearDown();
    }

    ZL::InterfaceRef<FK::IVideoFrame> Frame(PixelFormat format, int width, int height) {
        return devicetest::MakeFrame(device, format, width, height);
    }

    // Gives the pointer in decimal, the way the script logs pointer parameters, so that expected
    // log lines can be built from it.
    static std::string PointerOf(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
        return std::to_string(reinterpret_cast<std::uintptr_t>(
            ZL::InterfaceRef<FK::IGPUPixelBuffer>(frame)->GetDevicePointer()));
    }

    // The log without the parameter and block-shape calls of launches.
    static std::vector<std::string> Sequence() {
        // A prefix test with rfind at position 0 matches "size 36" but not a call that merely
        // contains the word. Launches stay visible through their "grid" entry.
        std::vector<std::string> calls;
        for (const std::string& call : Script::log)
            if (call.rfind("param ", 0) != 0 && call.rfind("size ", 0) != 0 &&
                call.rfind("block ", 0) != 0)
                calls.push_back(call);
        return calls;
    }

    // Uploads frame into context's upload format through fresh pools, then
    // drops the pools with everything they made.
    std::int32_t Upload(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                        const LP::OpenGLContext& context, std::size_t& textures) {
        // The pools are local, so no buffer or texture is reused between calls, and a registered
        // buffer has been unregistered by the time Upload returns. That is what lets callers
        // compare the registered and unregistered counters straight afterwards.
        const auto buffers = LP::BufferPool::Create(LP::BufferPoolManager(cuda));
        const auto packed = LP::TexturePool::Create();
        // One texture pool serves both texture sources of the targets, while the buffers come from
        // the pool that registers with CUDA.
        const LP::TextureTargets targets{context, device, LP::SourceOf(packed),
                                         LP::SourceOf(packed), LP::SourceOf(buffers)};
        LP::DrawState state;
        const std::int32_t result =
            LP::UploadDeviceFrameTexture(frame, state, kRenderQuality_Low, targets);
        // The count is taken before state and the pools go out of scope; the textures themselves
        // do not survive this call.
        textures = state.textures.size();
        return result;
    }

    // Uploads frame with c's call failing: c's result, c's calls and
    // nothing after them, and no texture.
    void ExpectFailingUpload(const FailingCallCase& c,
                             const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
        Script::log.clear();
        Script::failing = c.failing;
        Script::failure = c.failure;
        std::size_t textures = 0;
        EXPECT_EQ(Upload(frame, *mContext, textures), c.result);
        EXPECT_EQ(Sequence(), c.calls) << "nothing after the failing call";
        EXPECT_EQ(textures, 0u) << "a failed layer draws nothing";
    }

    // The device and the display both work with this table, so it is declared ahead of the device
    // pointers and destroyed after them.
    const DK::CudaDriverTable cuda = cudatest::ScriptedDriver();
    // Whether the device shares with OpenGL; derived fixtures set it before
    // SetUp.
    bool sharing = true;
    boost::shared_ptr<DK::Device> real;
    boost::shared_ptr<DK::Device> device;
};

TEST_F(CudaUploadTest, ConversionsGetTheirParametersBlocksAndGridOnTheDevicesStream) {
    // 1920 divides evenly into blocks of 16 but 1080 does not: 1920 / 16 = 120 and 1080 / 16 =
    // 67.5, so the grid is 120x68 with a last row of half-filled blocks.
    const auto frame = Frame(kPixelFormat_GPU_BGRA_4444_16f, 1920, 1080);
    const std::string source = PointerOf(frame);
    // The conversions are called directly here, without mapping a buffer. No launch hook is
    // installed in this fixture, so the pointer is just a recognisable value for the log.
    const std::string destination = std::to_string(kMappedPointer);
    // Pitches reach the kernels in destination pixels, not bytes: 7680 / 4 = 1920 for the words,
    // 30720 / 16 = 1920 for four floats a pixel, and 7744 / 4 = 1936 for the padded bytes.
    // Eight-byte pointers sit at offsets divisible by 8, which is why the library's conversion,
    // with two integers between its pointers, has its destination at 16. The float conversion has
    // one more integer, the destination format, and so ends at 40 rather than 36.
    const struct {
        const char* what;
        GLenum format;
        GLenum type;
        std::int32_t rowBytes;
        std::vector<std::string> calls;
    } cases[] = {
        {"10-bit words: pitches in words, the half-float source format 0",
         GL_BGRA,
         GL_UNSIGNED_INT_10_10_10_2,
         7680,
         {"param 0 " + source, "param 8 " + destination, "param 16 1920", "param 20 1920",
          "param 24 0", "param 28 1920", "param 32 1080", "size 36", "block 16x16x1",
          "grid 120x68 stream 1"}},
        {"RGBX floats: the destination format follows the source's",
         GL_RGBA,
         GL_FLOAT,
         30720,
         {"param 0 " + source, "param 8 " + destination, "param 16 1920", "param 20 0",
          "param 24 1920", "param 28 1", "param 32 1920", "param 36 1080", "size 40",
          "block 16x16x1", "grid 120x68 stream 1"}},
        {"RGBX bytes: padded rows give a wider destination pitch",
         GL_RGBA,
         GL_UNSIGNED_BYTE,
         7744,
         {"param 0 " + source, "param 8 " + destination, "param 16 1920", "param 20 1936",
          "param 24 0", "param 28 1920", "param 32 1080", "size 36", "block 16x16x1",
          "grid 120x68 stream 1"}},
        {"8-bit BGRA: the device library's conversion, source before destination",
         GL_BGRA,
         GL_UNSIGNED_BYTE,
         7680,
         {"param 0 " + source, "param 8 1920", "param 12 0", "param 16 " + destination,
          "param 24 1920", "param 28 1920", "param 32 1080", "size 36", "block 16x16x1",
          "grid 120x68 stream 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Script::log.clear();
        EXPECT_EQ(LP::ConvertDeviceFrame(frame, reinterpret_cast<void*>(kMappedPointer), c.rowBytes,
                                         c.format, c.type, kRenderQuality_Low),
                  0);
        EXPECT_EQ(Script::log, c.calls);
    }
}

TEST_F(CudaUploadTest, FailingDriverCallsGiveTheirResults) {
    const auto frame = Frame(kPixelFormat_GPU_BGRA_4444_32f, 8, 8);
    // The number of calls follows from the 10-bit kernel's launch order: seven parameters, then
    // the size as call 8, the block shape as call 9 and the grid as call 10. The failing call is
    // itself logged, so a failing first parameter leaves one entry and a failing launch leaves all
    // ten.
    const struct {
        const char* failing;
        DK::CUresult failure;
        std::int32_t result;
        std::size_t calls;
    } cases[] = {
        {"param", 2, kOutOfMemory, 1}, {"param", 1, kFailure, 1},   {"size", 1, kFailure, 8},
        {"grid", 2, kOutOfMemory, 10}, {"grid", 700, kFailure, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + " answers " + std::to_string(c.failure));
        Script::log.clear();
        Script::failing = c.failing;
        Script::failure = c.failure;
        // Eight pixels of 4 bytes need 32 bytes, so rows of 64 bytes are padded to a pitch of 16
        // words.
        EXPECT_EQ(LP::ConvertDeviceFrame(frame, reinterpret_cast<void*>(kMappedPointer), 64,
                                         GL_BGRA, GL_UNSIGNED_INT_10_10_10_2, kRenderQuality_Low),
                  c.result);
        EXPECT_EQ(Script::log.size(), c.calls) << "nothing after the failing call";
    }
}

TEST_F(CudaUploadTest, SharedBuffersAreMappedOnTheDevicesStreamAroundTheConversion) {
    const auto frame = Frame(kPixelFormat_GPU_BGRA_4444_16f, 6, 4);
    // The upload type decides which conversion runs and how the texture is filled, so the
    // expectations below hold for a context that uploads bytes.
    ASSERT_EQ(mContext->GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_BYTE));
    // The same list serves both launch failures because the buffer is unmapped whether or not the
    // launch worked. A buffer left mapped could not be given back to OpenGL.
    const std::vector<std::string> converted = {"register", "map 1 stream 1", "pointer",
                                                "grid 1x1 stream 1", "unmap 1 stream 1"};
    const FailingCallCase cases[] = {
        {"the launch fails", "grid", 1, kFailure, converted},
        {"the launch runs out of memory", "grid", 2, kOutOfMemory, converted},
        {"the map fails: nothing to unmap", "map", 1, kFailure, {"register", "map 1 stream 1"}},
        {"no mapped pointer: unmapped at once",
         "pointer",
         1,
         kFailure,
         {"register", "map 1 stream 1", "pointer", "unmap 1 stream 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Unregistering does not show up in the log compared here, so it is checked through the
        // counters. One registration and one release are due in all four rows, including the one
        // where mapping failed.
        Script::registered = Script::unregistered = 0;
        ExpectFailingUpload(c, frame);
        EXPECT_EQ(Script::registered, 1);
        EXPECT_EQ(Script::unregistered, 1);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CudaUploadTest, WithoutASharedBufferTheDeviceMemoryIsPurgedForItsSizeAndThePoolAskedAgain) {
    const auto frame = Frame(kPixelFormat_GPU_BGRA_4444_16f, 6, 4);
    ASSERT_EQ(mContext->GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_BYTE));
    // Four rows of 64 bytes make 256, and the handler must be asked for exactly that number.
    const std::uint64_t bufferBytes = 64 * 4;  // 24 bytes a row, padded to 64
    DK::MemoryManager& memory = *device->GetMemoryManager();
    // The handler's return value stands for the memory it freed. A nonzero answer earns one more
    // registration, hence two attempts, while 0 ends the upload after the first; in neither
    // failing row does a texture come out.
    const struct {
        const char* what;
        std::uint64_t freed;
        bool retrySucceeds;
        std::int32_t result;
        long registrations;
        std::size_t textures;
    } cases[] = {
        {"the purge frees memory and the retry gets a buffer", bufferBytes, true, 0, 2, 1},
        {"the purge frees memory but the retry fails too", bufferBytes, false, kFailure, 2, 0},
        {"the purge frees nothing: no retry", 0, false, kFailure, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the manager's cache before the handler is added. Cached blocks could otherwise
        // count as freed memory and earn a retry in the row that expects none, and this purge
        // itself must not appear in asked.
        memory.Purge(~0ull);
        Script::log.clear();
        Script::registered = Script::unregistered = 0;
        Script::failing = "register";
        Script::failure = 2;
        // Declared before the handler that captures it by reference, so the handler is removed
        // first at the end of the row.
        std::vector<std::uint64_t> asked;
        ScopedPressureHandler handler(memory, [&](std::uint64_t bytes) {
            asked.push_back(bytes);
            // Clearing the failure from inside the handler makes the first registration fail and
            // the second succeed, with the purge in between.
            if (c.retrySucceeds) Script::failing.clear();
            return c.freed;
        });
        std::size_t textures = 0;
        EXPECT_EQ(Upload(frame, *mContext, textures), c.result);
        EXPECT_EQ(asked, std::vector<std::uint64_t>{bufferBytes}) << "one purge, for the buffer";
        // Attempts are counted from the log, because a failing registration is logged too.
        EXPECT_EQ(std::count(Script::log.begin(), Script::log.end(), "register"), c.registrations);
        EXPECT_EQ(textures, c.textures);
        EXPECT_EQ(Script::unregistered, Script::registered);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// On a depth-30 server a window's context uploads 10-bit words, which the
// display's own kernel writes into the mapped buffer.
TEST_F(CudaUploadTest, OnATenBitContextTheKernelWritesTheMappedBufferBeforeTheTextureUpload) {
    // The display connection is declared before the context on its window, so the context is
    // destroyed first.
    lptest::HostDisplay host;
    if (host.RootDepth() != 30) GTEST_SKIP() << "needs a depth-30 server";
    const Window window = host.CreateWindow(0, 0, 16, 16);
    LP::OpenGLContext tenBit(window, 0, nullptr, LP::kCapabilityShaders | 32u);
    ASSERT_TRUE(tenBit.IsValid());
    ASSERT_EQ(tenBit.GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_INT_10_10_10_2));
    // Upload creates and maps nothing on its own context: the GL calls go to the current one, so
    // the 10-bit context has to be current before it.
    tenBit.MakeCurrent();
    const auto frame = Frame(kPixelFormat_GPU_BGRA_4444_32f, 6, 4);
    std::size_t textures = 0;
    EXPECT_EQ(Upload(frame, tenBit, textures), 0);
    // The whole log is compared here, parameters included, to show that the launch lies between
    // map and unmap. Six source pixels are padded to a pitch of 8, and the destination's 6 * 4 =
    // 24 bytes are padded to 64, or 16 words. The source format is 1 for single floats, and 6x4
    // pixels fit in one block.
    const std::vector<std::string> calls = {"register",
                                            "map 1 stream 1",
                                            "pointer",
                                            "param 0 " + PointerOf(frame),
                                            "param 8 " + std::to_string(kMappedPointer),
                                            "param 16 8",
                                            "param 20 16",
                                            "param 24 1",
                                            "param 28 6",
                                            "param 32 4",
                                            "size 36",
                                            "block 16x16x1",
                                            "grid 1x1 stream 1",
                                            "unmap 1 stream 1"};
    EXPECT_EQ(Script::log, calls);
    EXPECT_EQ(textures, 1u);
    EXPECT_EQ(Script::registered, 1);
    EXPECT_EQ(Script::unregistered, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The frame display on the real GL with the scripted driver: the mapped
// pointer is the registered buffer mapped by GL, and the scripted 8-bit
// conversion runs the device library's OpenCL conversion of the launch's
// parameters into it.
class CudaFrameDisplayTest : public CudaUploadTest {
protected:
    static constexpr int kW = 40, kH = 24;
    static constexpr RGBA kClear = {10, 20, 30, 255};

    void SetUp() override {
        CudaUploadTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked for here before the hooks are installed.
        if (IsSkipped() || HasFatalFailure()) return;
        // Unbinding does not end the mapping, so the pointer stays valid until the unmap hook
        // runs. The binding has to go back to 0 because, with an unpack buffer bound, OpenGL reads
        // the pointer of a texture upload as an offset into that buffer.
        Script::mapBuffer = [](unsigned buffer) {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
            void* mapped = glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY);
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
            return static_cast<DK::CUdeviceptr>(reinterpret_cast<std::uintptr_t>(mapped));
        };
        // OpenGL may not source a texture upload from a buffer that is still mapped, so this has
        // to happen before the display fills its texture.
        Script::unmapBuffer = [](unsigned buffer) {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
            glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        };
        // An ASSERT in a hook leaves the hook, not the test: the launch goes on to report its
        // scripted result, and the test is marked failed.
        Script::onLaunch = [this](const std::string& kernel) {
            ASSERT_EQ(kernel, "DKConvertToBGRX8");
            ConvertIntoMappedBuffer();
        };
    }

    // The launched 8-bit conversion's parameters, run by the OpenCL device
    // from the source frame into destination (an OpenCL buffer).
    void ConvertOnOpenCL(cl_mem destination) {
        void* source = reinterpret_cast<void*>(
            static_cast<std::uintptr_t>(Script::Parameter<DK::CUdeviceptr>(0)));
        const std::int32_t sourcePitch = Script::Parameter<std::int32_t>(8);
        const PixelFormat format = Script::Parameter<std::int32_t>(12) == 0
                                       ? kPixelFormat_GPU_BGRA_4444_16f
                                       : kPixelFormat_GPU_BGRA_4444_32f;
        const std::int32_t destinationPitch = Script::Parameter<std::int32_t>(24);
        const std::int32_t width = Script::Parameter<std::int32_t>(28);
        const std::int32_t height = Script::Parameter<std::int32_t>(32);
        // The launch's pitches are in pixels but this conversion takes bytes, so both are
        // multiplied back: a destination pitch of 48 becomes 48 * 4 = 192 bytes.
        ASSERT_EQ(DK::PixelFormatConvert(
                      real, source, sourcePitch * DK::GetDevicePixelBytes(format), format,
                      destination, destinationPitch * 4, kPixelFormat_BGRX_4444_8u, width, height,
                      kRenderQuality_Low, true, nullptr),
                  0);
    }

    // The launched conversion into the mapped buffer, through an OpenCL
    // buffer of its size.
    void ConvertIntoMappedBuffer() {
        void* mapped = reinterpret_cast<void*>(
            static_cast<std::uintptr_t>(Script::Parameter<DK::CUdeviceptr>(16)));
        ASSERT_TRUE(mapped);
        // Pitch times 4 bytes times height, padding included: for the 40x24 frames, 48 * 4 * 24 =
        // 4608 bytes.
        const std::size_t bytes = static_cast<std::size_t>(Script::Parameter<std::int32_t>(24)) *
                                  4 * Script::Parameter<std::int32_t>(32);
        // The mapped pointer is host memory from OpenGL, not a cl_mem, so the OpenCL conversion
        // cannot write to it. It writes this temporary buffer, which is then read back into the
        // mapping.
        DK::DeviceMemoryPtr converted = real->GetMemoryManager()->Allocate(bytes);
        ASSERT_TRUE(converted);
        ConvertOnOpenCL(converted->handle);
        ASSERT_EQ(real->GetComputeContext()->ReadBuffer(converted->handle, mapped, bytes),
                  CL_SUCCESS);
    }

    // A frame of the CUDA device holding host in format: moved to the OpenCL
    // device, then copied byte for byte into the CUDA device's frame, which
    // lives in the same memory.
    ZL::InterfaceRef<FK::IVideoFrame> OnCudaDevice(const ZL::InterfaceRef<FK::IVideoFrame>& host,
                                                   PixelFormat format) {
        const auto uploaded = DK::UploadFrameImmediate(real, host, format, kRenderQuality_Low, {});
        const auto frame = Frame(format, kW, kH);
        // An empty frame reports the failure; callers assert on it before drawing.
        if (!uploaded || !frame) return {};
        const std::int32_t rowBytes =
            ZL::InterfaceRef<FK::IPixelBufferLayout>(frame)->GetRowBytes();
        // The copy below is one flat block of rowBytes * kH bytes, which keeps the pixels in place
        // only if both frames pad their rows alike.
        EXPECT_EQ(ZL::InterfaceRef<FK::IPixelBufferLayout>(uploaded)->GetRowBytes(), rowBytes);
        const auto from = static_cast<cl_mem>(
            ZL::InterfaceRef<FK::IGPUPixelBuffer>(uploaded)->GetDevicePointer());
        const auto to =
            static_cast<cl_mem>(ZL::InterfaceRef<FK::IGPUPixelBuffer>(frame)->GetDevicePointer());
        DK::ComputeContext& compute = *real->GetComputeContext();
        // The copy has to be finished before returning, since uploaded, which owns the source
        // memory, is released here and the frame is used straight away.
        if (compute.CopyBuffer(from, to, static_cast<std::size_t>(rowBytes) * kH, nullptr) !=
                CL_SUCCESS ||
            compute.Finish() != CL_SUCCESS)
            return {};
        return frame;
    }

    // The target's pixels after display drew frame 1:1.
    std::vector<RGBA> Drawn(LP::FrameDisplay& display,
                            const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
        // Both rectangles are given in fractions, 0 to 1, so the full frame covers the full
        // target. With both at kW x kH, one frame pixel lands on one target pixel.
        LP::FrameDrawRequest request;
        request.frame = frame;
        request.sourceRect = ZL::ParamRect<float>(0, 0, 1, 1);
        request.destRect = ZL::ParamRect<float>(0, 0, 1, 1);
        request.quality = kRenderQuality_Medium;
        std::vector<LP::FrameDrawRequest> batch = {request};
        // Starts out filled with kClear, so a draw that fails leaves that colour everywhere, and
        // the failure test can recognise it.
        lptest::Target target(kW, kH, kClear);
        display.DrawFrames(batch, target.Viewport());
        // Collected row by row: pixel (x, y) is at index y * kW + x.
        std::vector<RGBA> pixels;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) pixels.push_back(target.At(x, y));
        return pixels;
    }
};

TEST_F(CudaFrameDisplayTest,
       AFrameDrawnThroughTheMappedBufferReachesTheScreenAsTheHostPathDrawsIt) {
    ASSERT_EQ(mContext->GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_BYTE));
    const auto host = lptest::GradientPicture(kPixelFormat_BGRA_4444_8u, kW, kH);
    LP::FrameDisplay hostDisplay(nullptr, mContext);
    const std::vector<RGBA> reference = Drawn(hostDisplay, host);
    // Without this check, two targets that both stayed at the clear colour would compare equal and
    // the test would pass without any drawing.
    ASSERT_EQ(reference[1], (RGBA{252, 0, 5, 255})) << "the host path draws the picture";

    for (PixelFormat format : {kPixelFormat_GPU_BGRA_4444_16f, kPixelFormat_GPU_BGRA_4444_32f}) {
        SCOPED_TRACE(format.layout);
        const auto frame = OnCudaDevice(host, format);
        ASSERT_TRUE(frame);
        Script::log.clear();
        // A new display for each format has no buffer at hand yet, so the registration is expected
        // in both rounds.
        LP::FrameDisplay display(device, mContext);
        const std::vector<RGBA> drawn = Drawn(display, frame);
        // The 40x24 picture takes 3x2 blocks: 40 / 16 = 2.5 and 24 / 16 = 1.5, both rounded up.
        const std::vector<std::string> calls = {"register", "map 1 stream 1", "pointer",
                                                "grid 3x2 stream 1", "unmap 1 stream 1"};
        EXPECT_EQ(Sequence(), calls);
        // The picture has gone through floats and back to 8 bits, so a difference of one step is
        // accepted instead of asking for equal bytes.
        lptest::ExpectWithinOneStep(drawn, reference, kW);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The same frames on a CUDA device without OpenGL sharing: the scripted
// conversion writes the device buffer (memory of the OpenCL device), and
// the scripted copy reads it into the host memory of the staging buffer.
class CudaStagingTest : public CudaFrameDisplayTest {
protected:
    static constexpr std::size_t kBufferBytes = 192 * kH;  // 160 bytes a row, padded to 192

    // Set in the constructor because the base SetUp builds the device from it.
    CudaStagingTest() { sharing = false; }

    void SetUp() override {
        CudaFrameDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Replaces the base fixture's hook. Without sharing, the launch's destination is a device
        // buffer, which is a cl_mem here, so the conversion writes it directly and needs no
        // temporary buffer.
        Script::onLaunch = [this](const std::string& kernel) {
            ASSERT_EQ(kernel, "DKConvertToBGRX8");
            ConvertOnOpenCL(reinterpret_cast<cl_mem>(
                static_cast<std::uintptr_t>(Script::Parameter<DK::CUdeviceptr>(16))));
        };
        // Performs the scripted copy for real. Source is again a cl_mem in disguise, and host is
        // the staging memory that the texture is later filled from.
        Script::readDevice = [this](void* host, DK::CUdeviceptr source, std::size_t bytes) {
            ASSERT_EQ(
                real->GetComputeContext()->ReadBuffer(
                    reinterpret_cast<cl_mem>(static_cast<std::uintptr_t>(source)), host, bytes),
                CL_SUCCESS);
        };
    }

    // Frees every cached device and staging buffer; device buffers still
    // handed out stay counted.
    std::size_t DeviceBuffersAfterPurge() {
        // Staging memory belongs to the CUDA device's pinned manager, while device buffers belong
        // to the OpenCL device's manager that both devices share. Both caches have to be emptied,
        // or a returned but cached buffer would look like a leak.
        device->GetPinnedMemoryManager()->Purge(~0ull);
        real->GetMemoryManager()->Purge(~0ull);
        return real->GetMemoryManager()->GetLiveBufferCount();
    }
};

TEST_F(CudaStagingTest, AFrameStagedThroughHostMemoryReachesTheScreenAsTheHostPathDrawsIt) {
    ASSERT_EQ(mContext->GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_BYTE));
    const auto host = lptest::GradientPicture(kPixelFormat_BGRA_4444_8u, kW, kH);
    LP::FrameDisplay hostDisplay(nullptr, mContext);
    const std::vector<RGBA> reference = Drawn(hostDisplay, host);

    for (PixelFormat format : {kPixelFormat_GPU_BGRA_4444_16f, kPixelFormat_GPU_BGRA_4444_32f}) {
        SCOPED_TRACE(format.layout);
        const auto frame = OnCudaDevice(host, format);
        ASSERT_TRUE(frame);
        // Purging also has to come before the counters are zeroed: staging buffers left from the
        // previous format would otherwise be freed later and counted in this round, or be reused
        // so that no allocation is logged.
        const std::size_t liveBefore = DeviceBuffersAfterPurge();
        Script::log.clear();
        Script::hostAllocated = Script::hostFreed = 0;
        LP::FrameDisplay display(device, mContext);
        const std::vector<RGBA> drawn = Drawn(display, frame);
        // The order matters: the copy needs the finished conversion's buffer and the staging
        // memory as its target, and the host may not read that memory until the stream has been
        // waited for.
        const std::vector<std::string> calls = {
            "grid 3x2 stream 1", "host alloc " + std::to_string(kBufferBytes) + " flags 0",
            "copy " + std::to_string(kBufferBytes) + " to host stream 1", "synchronize stream 1"};
        EXPECT_EQ(Sequence(), calls) << "converted, staged, copied on the stream and waited for";
        lptest::ExpectWithinOneStep(drawn, reference, kW);
        // This purge is also what frees the cached staging buffer, so it has to precede the check
        // of hostFreed.
        EXPECT_EQ(DeviceBuffersAfterPurge(), liveBefore) << "the device buffer was given back";
        EXPECT_EQ(Script::hostAllocated, 1);
        EXPECT_EQ(Script::hostFreed, 1) << "the staging buffer was given back";
    }
    EXPECT_EQ(Script::registered, 0) << "nothing is shared with OpenGL";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CudaStagingTest, AFailingCopyOrNoStagingMemoryGivesItsCodeAndDrawsNothingOfTheBatch) {
    const auto host = lptest::GradientPicture(kPixelFormat_BGRA_4444_8u, kW, kH);
    const auto frame = OnCudaDevice(host, kPixelFormat_GPU_BGRA_4444_32f);
    ASSERT_TRUE(frame);
    LP::FrameDisplay display(device, mContext);
    // Kept as the picture that a recovered display has to reproduce. The check against untouched
    // shows that the two outcomes can be told apart.
    const std::vector<RGBA> good = Drawn(display, frame);
    const std::vector<RGBA> untouched(kW * kH, kClear);
    ASSERT_NE(good, untouched);
    // A failed copy is not followed by a wait on the stream. 4608 is kBufferBytes, 192 * 24, and
    // the staging allocation that fails shows no entry of its own, which leaves just the launch in
    // the last row.
    const FailingCallCase cases[] = {
        {"the copy runs out of memory",
         "copy",
         2,
         kOutOfMemory,
         {"grid 3x2 stream 1", "host alloc 4608 flags 0", "copy 4608 to host stream 1"}},
        {"the copy fails",
         "copy",
         700,
         kFailure,
         {"grid 3x2 stream 1", "host alloc 4608 flags 0", "copy 4608 to host stream 1"}},
        {"no staging memory", "hostalloc", 2, kOutOfMemory, {"grid 3x2 stream 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the caches makes the upload allocate its staging buffer afresh. With one still
        // cached, "host alloc" would be missing from the log and the allocation failure would
        // never be reached.
        const std::size_t liveBefore = DeviceBuffersAfterPurge();
        Script::hostAllocated = Script::hostFreed = 0;
        // Uses pools of its own and returns with the failure still set, so the draw on the next
        // line goes through the display under the same failure.
        ExpectFailingUpload(c, frame);
        EXPECT_EQ(Drawn(display, frame), untouched);
        // The same display is used again, which shows that a failed frame leaves nothing behind
        // that spoils the next one.
        Script::failing.clear();
        EXPECT_EQ(Drawn(display, frame), good) << "the next frame draws";
        EXPECT_EQ(DeviceBuffersAfterPurge(), liveBefore);
        EXPECT_EQ(Script::hostFreed, Script::hostAllocated);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The checkerboard kernel's CUDA launch drives the OpenCL kernel of the
// display's program with the launch's parameters; its frame then stages
// onto the screen.
TEST_F(CudaStagingTest, TheCheckerboardKernelsFrameStagesOntoTheScreenLightCellFirst) {
    // The constant is both the condition and the message: it is null where the kernel compiler can
    // run.
    if (lptest::kSanitizerDiesInTheKernelCompilersThreadLocals)
        GTEST_SKIP() << lptest::kSanitizerDiesInTheKernelCompilersThreadLocals;
    // Outlives both rounds, and the hook below reaches it by reference. That is sound because the
    // draws happen inside this test body and TearDown resets the script.
    LP::KernelCache openCLGrid(LP::kernels::kTransparencyGridName,
                               LP::kernels::kKernel_TransparencyGrid);
    // Two kernels are launched for a frame here: first the checkerboard that fills it, then the
    // 8-bit conversion when it is displayed. The hook has to serve both and tells them apart by
    // name.
    Script::onLaunch = [&](const std::string& kernel) {
        if (kernel == "DKConvertToBGRX8") {
            ConvertOnOpenCL(reinterpret_cast<cl_mem>(
                static_cast<std::uintptr_t>(Script::Parameter<DK::CUdeviceptr>(16))));
            return;
        }
        ASSERT_EQ(kernel, "TransparencyGridKernel");
        auto grid = static_cast<cl_kernel>(openCLGrid.Get(*real));
        ASSERT_TRUE(grid);
        const auto pixels = reinterpret_cast<cl_mem>(
            static_cast<std::uintptr_t>(Script::Parameter<DK::CUdeviceptr>(0)));
        DK::ComputeContext& compute = *real->GetComputeContext();
        const std::int32_t width = Script::Parameter<std::int32_t>(16);
        const std::int32_t height = Script::Parameter<std::int32_t>(20);
        // The offsets are those of the checkerboard launch: pixels at 0, pitch at 8, format at 12,
        // width at 16, height at 20 and cell size at 24. The OpenCL kernel takes them in the same
        // order.
        ASSERT_EQ(compute.SetKernelArguments(grid, pixels, Script::Parameter<std::int32_t>(8),
                                             Script::Parameter<std::int32_t>(12), width, height,
                                             Script::Parameter<std::int32_t>(24)),
                  CL_SUCCESS);
        ASSERT_EQ(compute.LaunchOver(grid, width, height), CL_SUCCESS);
        // Waits for the pixels, so that the conversion launched next reads a finished
        // checkerboard.
        ASSERT_EQ(compute.Finish(), CL_SUCCESS);
    };
    constexpr int kCell = 8;
    std::vector<RGBA> expected;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Cells alternate by the sum of their column and row: pixel (0, 0) gives 0 and is 255,
            // (8, 0) gives 1 and is 204, and (8, 8) gives 2 and is 255 again.
            const int v = (x / kCell + y / kCell) % 2 == 0 ? 255 : 204;
            expected.push_back({v, v, v, 255});
        }
    // Low quality makes a half-float frame and high quality a single-float one, so both source
    // formats pass through the kernel and the conversion.
    for (RenderQuality quality : {kRenderQuality_Low, kRenderQuality_High}) {
        SCOPED_TRACE(quality);
        ZL::InterfaceRef<FK::IVideoFrame> grid;
        ASSERT_EQ(LP::MakeCheckerboardFrame(device, {0, 0, kW, kH}, kCell, quality, grid), 0);
        LP::FrameDisplay display(device, mContext);
        lptest::ExpectWithinOneStep(Drawn(display, grid), expected, kW);
    }
}

}  // namespace
