// GL tests on a context of their own: one connection to the test server
// for the suite, a fresh context per test, and a readable target texture.
#pragma once

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <memory>
#include <vector>

#include <boost/make_shared.hpp>

#include "ZL/Param.h"
#include "surface/GLEntryPoints.h"
#include "surface/OpenGLContext.h"
#include "system/XConnection.h"

namespace lptest {

using RGBA = std::array<int, 4>;

// Fails the test unless the red, green and blue of every pixel of actual
// lie within one 8-bit step of expected's; pictures are width pixels wide.
inline void ExpectWithinOneStep(const std::vector<RGBA>& actual, const std::vector<RGBA>& expected,
                                int width) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(actual[i][c], expected[i][c], 1)
                << "pixel " << i % width << "," << i / width << " channel "
                << "RGB"[c];
}

// A fixture whose tests run with a current context created with
// Capabilities.
template <unsigned Capabilities>
class GLContextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Connection() = std::make_unique<lpsys::XConnectionUse>();
        LP::InitializeGLEntryPoints();
    }
    static void TearDownTestSuite() { Connection().reset(); }

    void SetUp() override {
        ASSERT_TRUE(Connection()->IsOpen());
        mContext = boost::make_shared<LP::OpenGLContext>(0, 0, nullptr, Capabilities);
        ASSERT_TRUE(mContext->IsValid());
    }
    void TearDown() override { mContext.reset(); }

    // Makes the fixture's context anew, sharing objects with share (such as
    // a device's offscreen context, where the device's pooled textures are
    // made). The new context is current.
    void ShareObjectsWith(lpsys::GLContextHandle share) {
        mContext.reset();
        mContext = boost::make_shared<LP::OpenGLContext>(0, 0, share, Capabilities);
        ASSERT_TRUE(mContext->IsValid());
    }

    static std::unique_ptr<lpsys::XConnectionUse>& Connection() {
        static std::unique_ptr<lpsys::XConnectionUse> connection;
        return connection;
    }

    boost::shared_ptr<LP::OpenGLContext> mContext;
};

// A framebuffer of its own, cleared to background, bound while the object
// lives, so that the window's framebuffer plays no part.
class Target {
public:
    Target(int width, int height, RGBA background) : mWidth(width), mHeight(height) {
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &mFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTexture, 0);
        glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f,
                     background[3] / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~Target() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &mFramebuffer);
        glDeleteTextures(1, &mTexture);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    ZL::ParamRect<CRect> Viewport() const { return {0, 0, mWidth, mHeight}; }
    // Pixel (x, y) counted from the top left, read on first use.
    RGBA At(int x, int y) {
        if (mPixels.empty()) {
            mPixels.resize(static_cast<size_t>(4 * mWidth * mHeight));
            glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, mPixels.data());
        }
        const unsigned char* p = &mPixels[4 * ((mHeight - 1 - y) * mWidth + x)];
        return {p[0], p[1], p[2], p[3]};
    }

private:
    int mWidth, mHeight;
    GLuint mTexture = 0, mFramebuffer = 0;
    std::vector<unsigned char> mPixels;
};

}  // namespace lptest
