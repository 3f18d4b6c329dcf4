// The device's offscreen context on the real GL: textures made and filled
// there, or made there by the texture pool and filled in the surface's
// context, are drawn by surface contexts of either config; the scope gives
// back the binding it found.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <vector>

#include "display/OffscreenContext.h"
#include "display/TexturePoolManager.h"
#include "programs/FrameFamilies.h"
#include "support/DeviceFrames.h"
#include "support/GLTestContext.h"
#include "support/HostDisplay.h"
#include "surface/OpenGLContext.h"

namespace {

using lptest::RGBA;

// Unequal sides, so that swapped axes cannot pass. PatternAt stays within a byte only for small
// sizes: at (5, 3) it gives 210, 185, 40.
constexpr int kW = 6, kH = 4;

class OffscreenContextTest : public lptest::GLContextTest<LP::kCapabilityShaders> {
protected:
    // The base fixture is set up first, then the surface context is made to share objects with the
    // device's offscreen one; without sharing, a texture name from one context would mean nothing
    // in the other. A skip or a failed assertion here keeps the test body from running, so tests
    // may use both handles unchecked.
    void SetUp() override {
        lptest::GLContextTest<LP::kCapabilityShaders>::SetUp();
        device = devicetest::OpenCLDevice();
        if (!device) GTEST_SKIP() << "no OpenCL device";
        offscreen = device->GetOffscreenOpenGLContextHandle();
        ASSERT_NE(offscreen, nullptr);
        ShareObjectsWith(offscreen);
    }

    boost::shared_ptr<DK::Device> device;
    lpsys::GLContextHandle offscreen = nullptr;
};

// Every pixel differs in every channel.
RGBA PatternAt(int x, int y) {
    // Red depends on the column alone and green on the row alone, so a shifted or flipped image
    // shows up in the comparison.
    return {10 + 40 * x, 5 + 60 * y, 250 - 30 * x - 20 * y, 255};
}

// Rows follow each other without padding, four bytes a pixel: pixel (1, 2) starts at byte (2 * 6 +
// 1) * 4 = 52 with 50, 125, 180, 255.
std::vector<unsigned char> PatternBytes() {
    std::vector<unsigned char> bytes;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int value : PatternAt(x, y)) bytes.push_back(static_cast<unsigned char>(value));
    return bytes;
}

// Needs a current context and leaves the caller to delete the texture. The minifying filter must
// be set because the GL default reads mipmaps, and with level 0 alone the texture would be
// incomplete.
GLuint PatternTexture() {
    const std::vector<unsigned char> bytes = PatternBytes();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Draws the texture 1:1 into a target of its size in the current context
// and answers the target's pixels, row 0 the texture's first row.
std::vector<RGBA> Sampled(GLuint texture) {
    lptest::Target target(kW, kH, {0, 0, 0, 0});
    // Viewport and identity matrices make the quad from -1 to 1 cover the target exactly, one
    // texel to a pixel.
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Texture row 0 at the top, where Target counts its row 0.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, 1);
    glTexCoord2f(0, 0);
    glVertex2f(-1, 1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    std::vector<RGBA> pixels;
    // Row by row, the same order as Pattern(), so the two vectors compare element by element.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) pixels.push_back(target.At(x, y));
    return pixels;
}

std::vector<RGBA> Pattern() {
    std::vector<RGBA> pixels;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) pixels.push_back(PatternAt(x, y));
    return pixels;
}

TEST_F(OffscreenContextTest, ATextureFilledOffscreenIsSampledInSurfaceContextsOfEitherDepth) {
    GLuint texture = 0;
    {
        LP::ScopedOffscreenContext scope(*device);
        ASSERT_EQ(lpsys::CurrentGLBinding().context, offscreen);
        texture = PatternTexture();
    }
    // The scope has closed, so the drawing below happens in the surface's context, not in the one
    // that filled the texture.
    ASSERT_EQ(lpsys::CurrentGLBinding().context, mContext->GetRenderingContext());
    EXPECT_EQ(Sampled(texture), Pattern());

    lptest::HostDisplay host;
    if (host.RootDepth() == 30) {
        SCOPED_TRACE("a ten-bit context of a host window");
        const Window window = host.CreateWindow(0, 0, kW, kH);
        {
            // The inner block ends the context's life before its window is destroyed.
            LP::OpenGLContext tenBit(window, 0, offscreen, LP::kCapabilityShaders);
            ASSERT_TRUE(tenBit.IsValid());
            ASSERT_EQ(tenBit.GetUploadType(), LP::kGLUnsignedInt10_10_10_2);
            EXPECT_EQ(Sampled(texture), Pattern());
        }
        host.Destroy(window);
        // The ten-bit context is gone; deleting the texture needs a current context that shares
        // it.
        mContext->MakeCurrent();
    }
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OffscreenContextTest, APooledTextureMadeOffscreenIsFilledAndDrawnInTheSurfaceContext) {
    LP::TexturePoolManager manager;
    const LP::TextureKey key{device, kW, kH, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    const auto texture = manager.Create(key);
    ASSERT_TRUE(texture);
    // Create has to hand the surface's context back, or the upload below would not test filling in
    // that context.
    ASSERT_EQ(lpsys::CurrentGLBinding().context, mContext->GetRenderingContext());
    const std::vector<unsigned char> bytes = PatternBytes();
    glBindTexture(GL_TEXTURE_2D, texture->name);
    // This call only fills existing storage, so the pool must already have allocated kW by kH
    // texels.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(Sampled(texture->name), Pattern());
    manager.Destroy(*texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OffscreenContextTest, TheScopeGivesBackTheBindingItFoundNoneIncluded) {
    const struct {
        const char* what;
        bool surfaceCurrent;
    } cases[] = {{"the surface's context current", true}, {"nothing current", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.surfaceCurrent)
            ASSERT_TRUE(mContext->MakeCurrent());
        else
            ASSERT_TRUE(lpsys::MakeGLContextCurrent(0, nullptr));
        const lpsys::GLBinding before = lpsys::CurrentGLBinding();
        {
            // Nested scopes show that each one restores what it found: the end of the inner one
            // must leave the offscreen context current, and only the end of the outer one brings
            // back the binding saved in before.
            LP::ScopedOffscreenContext outer(*device);
            {
                LP::ScopedOffscreenContext inner(*device);
                EXPECT_EQ(lpsys::CurrentGLBinding().context, offscreen);
            }
            EXPECT_EQ(lpsys::CurrentGLBinding().context, offscreen);
            EXPECT_EQ(lpsys::CurrentGLBinding().drawable, device->GetOffscreenOpenGLDeviceHandle());
        }
        EXPECT_EQ(lpsys::CurrentGLBinding().context, before.context);
        EXPECT_EQ(lpsys::CurrentGLBinding().drawable, before.drawable);
    }
    // The last case left nothing current, so the surface's context is restored before the fixture
    // is torn down.
    mContext->MakeCurrent();
}

}  // namespace
