// The CUDA side of device-frame display against a scripted driver table:
// the display kernels' parameters, block shape and grid; the shared upload
// through a CUDA-registered unpack buffer (map, mapped pointer, convert,
// unmap, upload); failing driver calls give their results and no texture,
// and every registered buffer is unregistered. The frames live on this
// machine's OpenCL device, seen through a device that calls itself CUDA.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>
#include <vector>

#include "DK/GPUVideoFrame.h"
#include "display/CudaDisplayDriver.h"
#include "display/DeviceConversion.h"
#include "display/DeviceFrameUpload.h"
#include "display/FrameFamilies.h"
#include "display/FramePools.h"
#include "display/GLTestContext.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/DeviceFrames.h"
#include "support/FakeDevices.h"
#include "support/HostDisplay.h"
#include "surface/OpenGLContext.h"

namespace {

using namespace qrvmediatypes;

constexpr std::int32_t kFailure = static_cast<std::int32_t>(0xA00F0001u);
constexpr std::int32_t kOutOfMemory = static_cast<std::int32_t>(0xA00F0006u);

// What the scripted driver was asked, and the one call that fails; static
// because the table holds plain function pointers.
struct Driver {
    static inline std::vector<std::string> log;
    static inline std::string failing;
    static inline DK::CUresult failure = 0;
    static inline int registered = 0;
    static inline int unregistered = 0;

    static DK::CUresult Answer(const std::string& call) {
        return call == failing ? failure : DK::kCudaSuccess;
    }
    static void Reset() {
        log.clear();
        failing.clear();
        registered = unregistered = 0;
    }
};

const DK::CUdeviceptr kMappedPointer = 0xC0DA0000;

DK::CUresult GetFunction(DK::CUfunction* function, DK::CUmodule, const char*) {
    static int token;
    *function = reinterpret_cast<DK::CUfunction>(&token);
    return 0;
}

DK::CUresult SetParameter(DK::CUfunction, int offset, void* value, unsigned int bytes) {
    const unsigned long long number =
        bytes == 8 ? *static_cast<unsigned long long*>(value) : *static_cast<unsigned int*>(value);
    Driver::log.push_back("param " + std::to_string(offset) + " " + std::to_string(number));
    return Driver::Answer("param");
}

DK::CUresult SetParameterSize(DK::CUfunction, unsigned int bytes) {
    Driver::log.push_back("size " + std::to_string(bytes));
    return Driver::Answer("size");
}

DK::CUresult SetBlockShape(DK::CUfunction, int x, int y, int z) {
    Driver::log.push_back("block " + std::to_string(x) + "x" + std::to_string(y) + "x" +
                          std::to_string(z));
    return Driver::Answer("block");
}

DK::CUresult LaunchGrid(DK::CUfunction, int x, int y, DK::CUstream) {
    Driver::log.push_back("grid " + std::to_string(x) + "x" + std::to_string(y));
    return Driver::Answer("grid");
}

DK::CUresult RegisterBuffer(DK::CUgraphicsResource* resource, unsigned int, unsigned int) {
    static int token;
    *resource = reinterpret_cast<DK::CUgraphicsResource>(&token);
    ++Driver::registered;
    return 0;
}

DK::CUresult Unregister(DK::CUgraphicsResource) {
    ++Driver::unregistered;
    return 0;
}

DK::CUresult Map(unsigned int count, DK::CUgraphicsResource*, DK::CUstream) {
    Driver::log.push_back("map " + std::to_string(count));
    return Driver::Answer("map");
}

DK::CUresult MappedPointer(DK::CUdeviceptr* pointer, std::size_t*, DK::CUgraphicsResource) {
    Driver::log.push_back("pointer");
    *pointer = kMappedPointer;
    return Driver::Answer("pointer");
}

DK::CUresult Unmap(unsigned int count, DK::CUgraphicsResource*, DK::CUstream) {
    Driver::log.push_back("unmap " + std::to_string(count));
    return 0;
}

DK::CudaDriverTable ScriptedDriver() {
    DK::CudaDriverTable cuda;
    cuda.cuModuleGetFunction = GetFunction;
    cuda.cuParamSetv = SetParameter;
    cuda.cuParamSetSize = SetParameterSize;
    cuda.cuFuncSetBlockShape = SetBlockShape;
    cuda.cuLaunchGridAsync = LaunchGrid;
    cuda.cuGraphicsGLRegisterBuffer = RegisterBuffer;
    cuda.cuGraphicsUnregisterResource = Unregister;
    cuda.cuGraphicsMapResources = Map;
    cuda.cuGraphicsResourceGetMappedPointer = MappedPointer;
    cuda.cuGraphicsUnmapResources = Unmap;
    return cuda;
}

// This machine's OpenCL device as an NVIDIA CUDA device sharing with
// OpenGL whose "DisplayConversions" module always exists.
class CudaDevice : public DK::Device {
public:
    explicit CudaDevice(const boost::shared_ptr<DK::Device>& real)
        : DK::Device(CudaProperties()), mReal(real) {}

    void* FindModule(const std::string&) override { return &mModule; }
    DK::ComputeContext* GetComputeContext() override { return mReal->GetComputeContext(); }
    DK::MemoryManager* GetMemoryManager() override { return mReal->GetMemoryManager(); }

private:
    static DK::DeviceProperties CudaProperties() {
        DK::DeviceProperties p = dktest::CUDAGPU();
        p.supportsOpenGLSharing = true;
        return p;
    }

    boost::shared_ptr<DK::Device> mReal;
    int mModule = 0;
};

class CudaUploadTest : public lptest::GLContextTest<LP::kCapabilityShaders> {
protected:
    void SetUp() override {
        lptest::GLContextTest<LP::kCapabilityShaders>::SetUp();
        const auto real = devicetest::OpenCLDevice();
        if (!real) GTEST_SKIP() << "no OpenCL device";
        device = boost::make_shared<CudaDevice>(real);
        Driver::Reset();
        LP::SetDisplayCudaDriver(&cuda);
    }
    void TearDown() override {
        LP::SetDisplayCudaDriver(nullptr);
        lptest::GLContextTest<LP::kCapabilityShaders>::TearDown();
    }

    ZL::InterfaceRef<FK::IVideoFrame> Frame(PixelFormat format, int width, int height) {
        return devicetest::MakeFrame(device, format, width, height);
    }

    static std::string PointerOf(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
        return std::to_string(reinterpret_cast<std::uintptr_t>(
            ZL::InterfaceRef<FK::IGPUPixelBuffer>(frame)->GetDevicePointer()));
    }

    // Uploads frame into context's upload format through fresh pools, then
    // drops the pools with everything they made.
    std::int32_t Upload(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                        const LP::OpenGLContext& context, std::size_t& textures) {
        const auto buffers = LP::BufferPool::Create(LP::BufferPoolManager(cuda));
        const auto packed = LP::TexturePool::Create();
        const LP::TextureTargets targets{context, device, LP::SourceOf(packed),
                                         LP::SourceOf(packed), LP::SourceOf(buffers)};
        LP::DrawState state;
        const std::int32_t result =
            LP::UploadDeviceFrameTexture(frame, state, kRenderQuality_Low, targets);
        textures = state.textures.size();
        return result;
    }

    const DK::CudaDriverTable cuda = ScriptedDriver();
    boost::shared_ptr<DK::Device> device;
};

TEST_F(CudaUploadTest, DisplayKernelsGetTheirParametersBlocksAndGridFromTheDriverTable) {
    const auto frame = Frame(kPixelFormat_GPU_BGRA_4444_16f, 1920, 1080);
    const std::string source = PointerOf(frame);
    const std::string destination = std::to_string(kMappedPointer);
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
          "grid 120x68"}},
        {"RGBX floats: the destination format follows the source's",
         GL_RGBA,
         GL_FLOAT,
         30720,
         {"param 0 " + source, "param 8 " + destination, "param 16 1920", "param 20 0",
          "param 24 1920", "param 28 1", "param 32 1920", "param 36 1080", "size 40",
          "block 16x16x1", "grid 120x68"}},
        {"RGBX bytes: padded rows give a wider destination pitch",
         GL_RGBA,
         GL_UNSIGNED_BYTE,
         7744,
         {"param 0 " + source, "param 8 " + destination, "param 16 1920", "param 20 1936",
          "param 24 0", "param 28 1920", "param 32 1080", "size 36", "block 16x16x1",
          "grid 120x68"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Driver::log.clear();
        EXPECT_EQ(LP::ConvertDeviceFrame(frame, reinterpret_cast<void*>(kMappedPointer), c.rowBytes,
                                         c.format, c.type, kRenderQuality_Low),
                  0);
        EXPECT_EQ(Driver::log, c.calls);
    }
}

TEST_F(CudaUploadTest, FailingDriverCallsGiveTheirResults) {
    const auto frame = Frame(kPixelFormat_GPU_BGRA_4444_32f, 8, 8);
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
        Driver::log.clear();
        Driver::failing = c.failing;
        Driver::failure = c.failure;
        EXPECT_EQ(LP::ConvertDeviceFrame(frame, reinterpret_cast<void*>(kMappedPointer), 64,
                                         GL_BGRA, GL_UNSIGNED_INT_10_10_10_2, kRenderQuality_Low),
                  c.result);
        EXPECT_EQ(Driver::log.size(), c.calls) << "nothing after the failing call";
    }
    Driver::failing.clear();
    EXPECT_EQ(LP::ConvertDeviceFrame(frame, reinterpret_cast<void*>(kMappedPointer), 64, GL_BGRA,
                                     GL_UNSIGNED_BYTE, kRenderQuality_Low),
              kFailure)
        << "the device library converts on OpenCL only";
}

TEST_F(CudaUploadTest, SharedBuffersAreMappedAroundTheConversionAndAlwaysUnregistered) {
    const auto frame = Frame(kPixelFormat_GPU_BGRA_4444_16f, 6, 4);
    ASSERT_EQ(mContext->GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_BYTE));
    const struct {
        const char* what;
        const char* failing;
        std::vector<std::string> calls;
    } cases[] = {
        {"the 8-bit conversion has no CUDA kernel", "", {"map 1", "pointer", "unmap 1"}},
        {"the map fails: nothing to unmap", "map", {"map 1"}},
        {"no mapped pointer: unmapped at once", "pointer", {"map 1", "pointer", "unmap 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Driver::Reset();
        Driver::failing = c.failing;
        Driver::failure = 1;
        std::size_t textures = 0;
        EXPECT_EQ(Upload(frame, *mContext, textures), kFailure);
        EXPECT_EQ(Driver::log, c.calls);
        EXPECT_EQ(textures, 0u) << "a failed layer draws nothing";
        EXPECT_EQ(Driver::registered, 1);
        EXPECT_EQ(Driver::unregistered, 1);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// On a depth-30 server a window's context uploads 10-bit words, which the
// display's own kernel writes into the mapped buffer.
TEST_F(CudaUploadTest, OnATenBitContextTheKernelWritesTheMappedBufferBeforeTheTextureUpload) {
    lptest::HostDisplay host;
    if (host.RootDepth() != 30) GTEST_SKIP() << "needs a depth-30 server";
    const Window window = host.CreateWindow(0, 0, 16, 16);
    LP::OpenGLContext tenBit(window, 0, nullptr, LP::kCapabilityShaders | 32u);
    ASSERT_TRUE(tenBit.IsValid());
    ASSERT_EQ(tenBit.GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_INT_10_10_10_2));
    tenBit.MakeCurrent();
    const auto frame = Frame(kPixelFormat_GPU_BGRA_4444_32f, 6, 4);
    std::size_t textures = 0;
    EXPECT_EQ(Upload(frame, tenBit, textures), 0);
    const std::vector<std::string> calls = {"map 1",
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
                                            "grid 1x1",
                                            "unmap 1"};
    EXPECT_EQ(Driver::log, calls);
    EXPECT_EQ(textures, 1u);
    EXPECT_EQ(Driver::registered, 1);
    EXPECT_EQ(Driver::unregistered, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
