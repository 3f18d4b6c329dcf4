// The pool managers on the real GL: textures of the key's size and format,
// buffers of the key's size, and the CUDA registration of buffers for
// devices that share with OpenGL (through a scripted driver table).
#include <gtest/gtest.h>

#include "DK/Device.h"
#include "display/BufferPoolManager.h"
#include "display/TexturePoolManager.h"
#include "support/FakeDevices.h"
#include "support/GLTestContext.h"

namespace {

using PoolManagersTest = lptest::GLContextTest<0>;

// What the scripted driver was asked; static because the table holds plain
// function pointers.
struct CudaCalls {
    static inline int registered = 0;
    static inline int unregistered = 0;
    static inline unsigned lastFlags = 0;
    // Handed back by RegisterBuffer only, so a row can script a refusal with any nonzero value;
    // UnregisterResource reports success whatever this holds.
    static inline DK::CUresult answer = 0;
};

// Counts the call before answering, so a refused registration still shows in the counter. The
// handle is written even when the answer is an error, which means a manager has to go by the
// returned code and not by whether the handle was filled in.
DK::CUresult RegisterBuffer(DK::CUgraphicsResource* resource, unsigned int, unsigned int flags) {
    ++CudaCalls::registered;
    CudaCalls::lastFlags = flags;
    // Only the address matters: it makes a handle that is not null and stays valid for the whole
    // run.
    static int token;
    *resource = reinterpret_cast<DK::CUgraphicsResource>(&token);
    return CudaCalls::answer;
}

DK::CUresult UnregisterResource(DK::CUgraphicsResource) {
    ++CudaCalls::unregistered;
    return 0;
}

TEST_F(PoolManagersTest, TexturesHaveTheKeysSizeAndClampAtTheirEdges) {
    LP::TexturePoolManager manager;
    // Width and height differ so that a swap of the two would show in the queries below.
    const LP::TextureKey key{nullptr, 96, 40, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE};
    const auto texture = manager.Create(key);
    ASSERT_TRUE(texture);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    GLint width = 0, height = 0, wrap = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 40);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    // GL_LUMINANCE8 takes one byte a pixel, so the size is 96 * 40 = 3840 bytes without any row
    // padding.
    EXPECT_EQ(manager.Size(key), 96u * 40u);
    // Copied first, so the check after Destroy doesn't depend on what Destroy leaves in the
    // texture.
    const GLuint name = texture->name;
    manager.Destroy(*texture);
    // glIsTexture is true only for a name that has been bound and not deleted. This one was bound
    // above, so false here means that Destroy deleted it.
    EXPECT_FALSE(glIsTexture(name));
}

// GL_CLAMP_TO_EDGE entered OpenGL with 1.2. A version string that is older, has no number or is
// null has to fall back to GL_CLAMP, which every earlier version accepts.
TEST_F(PoolManagersTest, EdgeClampNeedsVersionOnePointTwo) {
    EXPECT_EQ(LP::EdgeClampModeFor("4.5 (Compatibility Profile) Mesa 22.3.6"), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(LP::EdgeClampModeFor("1.2 Mesa"), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(LP::EdgeClampModeFor("1.1 Microsoft"), GL_CLAMP);
    EXPECT_EQ(LP::EdgeClampModeFor("unknown"), GL_CLAMP);
    EXPECT_EQ(LP::EdgeClampModeFor(nullptr), GL_CLAMP);
}

TEST_F(PoolManagersTest, BuffersOfSharingCudaDevicesAreRegisteredAndUnregistered) {
    DK::CudaDriverTable cuda;
    cuda.cuGraphicsGLRegisterBuffer = RegisterBuffer;
    cuda.cuGraphicsUnregisterResource = UnregisterResource;
    LP::BufferPoolManager manager(cuda);
    DK::DeviceProperties sharing = dktest::CUDAGPU();
    sharing.supportsOpenGLSharing = true;
    const auto cudaDevice = boost::make_shared<DK::Device>(sharing);
    const auto openCLDevice = boost::make_shared<DK::Device>(dktest::OpenCLGPU());

    // The last column counts attempts, not successes: the refused row expects one registration
    // although no buffer comes out of it.
    const struct {
        const char* name;
        boost::shared_ptr<DK::Device> device;
        DK::CUresult answer;
        bool made;
        int registrations;
    } cases[] = {
        {"no device", nullptr, 0, true, 0},
        {"an OpenCL device", openCLDevice, 0, true, 0},
        {"a CUDA device sharing with OpenGL", cudaDevice, 0, true, 1},
        {"a registration the driver refuses", cudaDevice, 999, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters are static and would otherwise carry over from the row before.
        CudaCalls::registered = CudaCalls::unregistered = 0;
        CudaCalls::answer = c.answer;
        const LP::BufferKey key{c.device, 4096};
        auto buffer = manager.Create(key);
        EXPECT_EQ(static_cast<bool>(buffer), c.made);
        EXPECT_EQ(CudaCalls::registered, c.registrations);
        // lastFlags is not reset between rows, so it is read only when this row made a
        // registration of its own.
        if (c.registrations) {
            EXPECT_EQ(CudaCalls::lastFlags, 2u) << "write-discard";
        }
        if (!buffer) {
            EXPECT_EQ(CudaCalls::unregistered, 0) << "nothing was registered";
            continue;
        }
        EXPECT_TRUE(glIsBuffer(buffer->name));
        manager.Destroy(*buffer);
        // Destroy has to undo exactly what Create did: one unregistration for the sharing CUDA
        // device, none for the rows that never registered.
        EXPECT_EQ(CudaCalls::unregistered, c.registrations);
    }
    // Frames past 2 GiB keep their size (the pool counts it, nothing is made).
    const std::uint64_t large = std::uint64_t{5} << 30;
    // 5 << 30 is 5368709120, which needs more than 32 bits; cut to 32 bits it would come out as
    // 1073741824.
    EXPECT_EQ(manager.Size(LP::BufferKey{cudaDevice, large}), large);
}

}  // namespace
