// The hidden OpenGL context: an unmapped window of the standard config,
// sharing with contexts of either config, destroyed before the connection
// it holds, and empty without a server.
#include "system/OffscreenGLContext.h"

// GoogleTest before the X headers, whose macros (None, Bool) it would meet.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <optional>

#include "support/HostDisplay.h"
#include "support/ScopedEnvironment.h"
#include "system/Windows.h"

namespace {

constexpr char kClass[] = "LP::OffscreenGLContextTest";

TEST(OffscreenGLContext, IsAnUnmappedWindowOfTheStandardConfigAndLeavesNothingCurrent) {
    // Declared before the offscreen context so that it is released after it, and so the window and
    // config queries below have a connection.
    lpsys::XConnectionUse connection;
    const lpsys::OffscreenGLContext offscreen(kClass);
    ASSERT_TRUE(offscreen);
    ASSERT_NE(offscreen.Handle(), nullptr);
    ASSERT_NE(offscreen.Drawable(), 0u);
    EXPECT_TRUE(lpsys::IsWindow(offscreen.Drawable()));
    EXPECT_FALSE(lpsys::IsWindowViewable(offscreen.Drawable()));
    const auto standard = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard);
    ASSERT_TRUE(standard.has_value());
    EXPECT_EQ(lpsys::GetWindowVisualId(offscreen.Drawable()), standard->VisualId());
    // Creating the context must not leave it current on the calling thread.
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    lptest::HostDisplay host;
    // The class name serves as both the instance and the class part, which GetClass joins with a
    // slash.
    EXPECT_EQ(host.GetClass(offscreen.Drawable()), std::string(kClass) + "/" + kClass);
}

// Textures made in the offscreen context are seen by contexts made to share
// with it, of the standard config and, where the server has one, of the
// ten-bit config.
TEST(OffscreenGLContext, ContextsOfEitherConfigSeeItsTextures) {
    lpsys::XConnectionUse connection;
    const lpsys::OffscreenGLContext offscreen(kClass);
    ASSERT_TRUE(offscreen);
    ASSERT_TRUE(lpsys::MakeGLContextCurrent(offscreen.Drawable(), offscreen.Handle()));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; the first bind creates the texture object. Without it
    // glIsTexture would be false in the sharing contexts too.
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Pushes the creation out before another context looks for the texture.
    glFlush();

    lptest::HostDisplay host;
    for (lpsys::GLConfigKind kind :
         {lpsys::GLConfigKind::kStandard, lpsys::GLConfigKind::kTenBit}) {
        const auto config = lpsys::ChooseGLConfig(kind);
        // Only the ten-bit config may be missing, and only where the root depth is not 30.
        if (!config) {
            EXPECT_EQ(kind, lpsys::GLConfigKind::kTenBit) << "every server has a standard config";
            EXPECT_NE(host.RootDepth(), 30) << "a depth-30 server has a ten-bit config";
            continue;
        }
        SCOPED_TRACE(kind == lpsys::GLConfigKind::kStandard ? "standard" : "ten-bit");
        lpsys::WindowOptions options;
        options.className = kClass;
        options.visualId = config->VisualId();
        const lpsys::OwnedWindow window(options);
        const lpsys::GLContext shared(*config, offscreen.Handle());
        // The control: made without a share context, it must not know the texture name, which
        // shows that the shared context's answer comes from sharing.
        const lpsys::GLContext separate(*config, nullptr);
        ASSERT_TRUE(shared);
        ASSERT_TRUE(lpsys::MakeGLContextCurrent(window.Get(), shared.Handle()));
        EXPECT_TRUE(glIsTexture(texture));
        ASSERT_TRUE(lpsys::MakeGLContextCurrent(window.Get(), separate.Handle()));
        EXPECT_FALSE(glIsTexture(texture));
    }
    // Leaves the thread without a current context before the offscreen one is destroyed, as other
    // tests here expect to find none.
    lpsys::MakeGLContextCurrent(0, nullptr);
}

TEST(OffscreenGLContext, DestructionReleasesItDestroysItsWindowAndGivesTheConnectionBack) {
    // A use still held elsewhere would keep the connection open and defeat the check after the
    // block.
    ASSERT_FALSE(lpsys::IsXConnectionOpen()) << "no other test holds the connection";
    HWND drawable = 0;
    {
        const lpsys::OffscreenGLContext offscreen(kClass);
        ASSERT_TRUE(offscreen);
        EXPECT_TRUE(lpsys::IsXConnectionOpen()) << "the object holds the connection it needs";
        drawable = offscreen.Drawable();
        // Made current on purpose, so the destructor has something to release; otherwise the check
        // for no current context would prove nothing.
        ASSERT_TRUE(lpsys::MakeGLContextCurrent(drawable, offscreen.Handle()));
    }
    EXPECT_EQ(glXGetCurrentContext(), nullptr) << "released before it was destroyed";
    EXPECT_FALSE(lpsys::IsXConnectionOpen());
    lptest::HostDisplay host;
    // Looks through a separate host display, since the library's connection is closed by now.
    for (Window window : host.Children(host.Root())) EXPECT_NE(window, drawable);
}

TEST(OffscreenGLContext, IsEmptyWithoutAServer) {
    // An already open connection would not be affected by the changed DISPLAY, so it must be
    // closed at the start.
    ASSERT_FALSE(lpsys::IsXConnectionOpen()) << "no other test holds the connection";
    const lptest::ScopedEnvironment noServer("DISPLAY", ":9999");
    const lpsys::OffscreenGLContext offscreen(kClass);
    EXPECT_FALSE(offscreen);
    EXPECT_EQ(offscreen.Handle(), nullptr);
    EXPECT_EQ(offscreen.Drawable(), 0u);
    // The failed start must not leave a use of the connection behind.
    EXPECT_FALSE(lpsys::IsXConnectionOpen());
}

}  // namespace
