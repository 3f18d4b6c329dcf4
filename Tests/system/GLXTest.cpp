// GLX configs and contexts: standard and ten-bit configs, sharing, destruction and swap control.
#include "system/GLX.h"

// GoogleTest before the X headers, whose macros (None, Bool) it would meet.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/HostDisplay.h"
#include "support/HostVisuals.h"
#include "system/Windows.h"
#include "system/XConnection.h"

namespace {

// Exercises configs, contexts and swaps against a real X server through GLX. Most tests follow one
// chain: choose a config, open a window of that config's visual, create a context from the same
// config, make the pair current, then read plain GL state or GLX itself to check the result.
// Config, window and context must match, which is why the window is derived from the config. The
// current context is state of the calling thread, so several tests release it explicitly before
// their window goes away. Tests that depend on the server's depth or extensions skip themselves
// where it does not fit.
class GLXTest : public ::testing::Test {
protected:
    lpsys::OwnedWindow WindowFor(const lpsys::GLConfig& config) {
        lpsys::WindowOptions options;
        options.className = "LP::GLXTest";
        options.width = 32;
        options.height = 32;
        options.overrideRedirect = true;
        options.mapped = true;
        options.visualId = config.VisualId();
        return lpsys::OwnedWindow(options);
    }

    // Needs a current context. The value starts at -1 so that a query that writes nothing fails
    // the bit-count checks instead of passing by accident.
    static GLint Integer(GLenum name) {
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    }

    // Declared before mHost, so it is constructed first and released last, after the host's own
    // display.
    lpsys::XConnectionUse mConnection;
    lptest::HostDisplay mHost;
};

TEST_F(GLXTest, TheStandardConfigDrawsIntoAWindowOfItsVisual) {
    const auto config = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard);
    ASSERT_TRUE(config.has_value());
    lpsys::OwnedWindow window = WindowFor(*config);
    ASSERT_TRUE(window);
    EXPECT_EQ(lpsys::GetWindowVisualId(window.Get()), config->VisualId());
    lpsys::GLContext context(*config, nullptr);
    ASSERT_TRUE(context);
    ASSERT_TRUE(lpsys::MakeGLContextCurrent(window.Get(), context.Handle()));
    // Standard asks for at least 8 bits per channel, so a deeper config passes too; the ten-bit
    // test below compares for equality instead.
    EXPECT_GE(Integer(GL_RED_BITS), 8);
    EXPECT_GE(Integer(GL_GREEN_BITS), 8);
    EXPECT_GE(Integer(GL_BLUE_BITS), 8);
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_TRUE(doubleBuffered);

    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Read before the swap, because the content of the back buffer is undefined after it. Pure
    // green comes back exactly as 0, 255, 0 since both ends of the range convert without rounding.
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
    lpsys::SwapGLBuffers(window.Get());
    // Window 0 with a null context is the release call, and it has to report success as well.
    EXPECT_TRUE(lpsys::MakeGLContextCurrent(0, nullptr));
}

TEST_F(GLXTest, NoTenBitConfigOnAServerWithoutOne) {
    // Depth 30 is three channels of 10 bits. This test and the next split on the same condition,
    // so exactly one of them runs on a given server.
    if (mHost.RootDepth() == 30) GTEST_SKIP() << "the server has 10-bit window configs";
    EXPECT_FALSE(lpsys::ChooseGLConfig(lpsys::GLConfigKind::kTenBit).has_value());
}

TEST_F(GLXTest, TenBitConfigHasExactlyTenBitsOfColourAndTwoOfAlpha) {
    if (mHost.RootDepth() != 30) GTEST_SKIP() << "needs a depth-30 server";
    const auto config = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kTenBit);
    ASSERT_TRUE(config.has_value());
    lpsys::OwnedWindow window = WindowFor(*config);
    lpsys::GLContext context(*config, nullptr);
    ASSERT_TRUE(lpsys::MakeGLContextCurrent(window.Get(), context.Handle()));
    EXPECT_EQ(Integer(GL_RED_BITS), 10);
    EXPECT_EQ(Integer(GL_GREEN_BITS), 10);
    EXPECT_EQ(Integer(GL_BLUE_BITS), 10);
    // 10 + 10 + 10 colour bits and 2 alpha bits fill a 32-bit pixel; a config with 8 bits of alpha
    // would not do.
    EXPECT_EQ(Integer(GL_ALPHA_BITS), 2);
    lpsys::MakeGLContextCurrent(0, nullptr);
}

TEST_F(GLXTest, ASharedContextSeesTheTexturesOfItsShareContext) {
    const auto config = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard);
    ASSERT_TRUE(config.has_value());
    lpsys::OwnedWindow window = WindowFor(*config);
    lpsys::GLContext first(*config, nullptr);
    ASSERT_TRUE(lpsys::MakeGLContextCurrent(window.Get(), first.Handle()));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // Generating a name does not create a texture; the first bind does. Without it glIsTexture
    // would be false in the shared context too.
    glBindTexture(GL_TEXTURE_2D, texture);

    lpsys::GLContext shared(*config, first.Handle());
    // The control case: same config and window but no share context, so that seeing the texture
    // can only come from sharing.
    lpsys::GLContext separate(*config, nullptr);
    ASSERT_TRUE(shared);
    ASSERT_TRUE(separate);
    ASSERT_TRUE(lpsys::MakeGLContextCurrent(window.Get(), shared.Handle()));
    EXPECT_TRUE(glIsTexture(texture));
    ASSERT_TRUE(lpsys::MakeGLContextCurrent(window.Get(), separate.Handle()));
    EXPECT_FALSE(glIsTexture(texture));
    lpsys::MakeGLContextCurrent(0, nullptr);
}

// The inner scope ends while its context is still current, so only the destructor can have
// released it by the time GLX is asked again. The window outlives the context, which keeps the
// drawable valid throughout.
TEST_F(GLXTest, DestroyingTheCurrentContextReleasesItFirst) {
    const auto config = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard);
    lpsys::OwnedWindow window = WindowFor(*config);
    {
        lpsys::GLContext context(*config, nullptr);
        ASSERT_TRUE(lpsys::MakeGLContextCurrent(window.Get(), context.Handle()));
        EXPECT_NE(glXGetCurrentContext(), nullptr);
    }
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
}

TEST_F(GLXTest, AMissingOrMismatchedWindowFailsWithoutEndingTheProcess) {
    const auto config = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard);
    lpsys::GLContext context(*config, nullptr);
    // Creating and destroying a real window gives an id that was valid once and names nothing now.
    const Window destroyed = mHost.CreateWindow(0, 0, 8, 8);
    mHost.Destroy(destroyed);
    EXPECT_FALSE(lpsys::MakeGLContextCurrent(destroyed, context.Handle()));
    // The swap returns nothing to check; the point is that its X error does not reach Xlib's
    // default handler, which would exit the process.
    lpsys::SwapGLBuffers(destroyed);

    // A window of another visual fails only at the swap, asynchronously.
    const auto visual = lptest::FindVisualWithoutDoubleBufferedConfig(mHost);
    ASSERT_TRUE(visual.has_value());
    const auto mismatched = mHost.CreateWindowOfVisual(*visual, 8, 8);
    ASSERT_TRUE(mismatched.has_value());
    // Confirms the premise: with equal visuals the steps below would be an ordinary swap and prove
    // nothing.
    ASSERT_NE(lpsys::GetWindowVisualId(*mismatched), config->VisualId());
    // The result is ignored on purpose, since a mismatch may show up only at the swap.
    lpsys::MakeGLContextCurrent(*mismatched, context.Handle());
    lpsys::SwapGLBuffers(*mismatched);
    // X errors arrive asynchronously. Syncing here brings any outstanding one in while the window
    // and context still exist, not at some later call.
    lpsys::SyncX();
    lpsys::MakeGLContextCurrent(0, nullptr);
    mHost.Destroy(*mismatched);
    EXPECT_TRUE(lpsys::IsXConnectionOpen());
}

// A compositing manager announces itself by owning the selection _NET_WM_CM_Sn, where n is the
// screen number, so S0 stands for screen 0. The test plays that role itself and expects no
// compositor to be running when it starts.
TEST_F(GLXTest, ACompositorIsTheOwnerOfTheScreensSelection) {
    const Atom selection = mHost.GetAtom("_NET_WM_CM_S0");
    EXPECT_FALSE(lpsys::IsCompositorRunning());
    const Window owner = mHost.CreateWindow(0, 0, 1, 1, false);
    XSetSelectionOwner(mHost.Get(), selection, owner, CurrentTime);
    // XSetSelectionOwner is only queued in this connection's buffer; the sync makes the server
    // handle it before the query that follows.
    XSync(mHost.Get(), False);
    EXPECT_TRUE(lpsys::IsCompositorRunning());
    // Setting the owner to None gives the selection up again, and the answer must follow without
    // being cached.
    XSetSelectionOwner(mHost.Get(), selection, None, CurrentTime);
    XSync(mHost.Get(), False);
    EXPECT_FALSE(lpsys::IsCompositorRunning());
    mHost.Destroy(owner);
}

// A plain substring search, so a fragment works as a name: "_swap_control" matches the EXT, MESA
// and SGI variants alike. A null list contains nothing.
bool Lists(const char* extensions, const char* name) {
    return extensions && std::strstr(extensions, name) != nullptr;
}

TEST_F(GLXTest, SwapControlOnlyWhenTheDisplayListsIt) {
    const int screen = DefaultScreen(mHost.Get());
    const char* display = glXQueryExtensionsString(mHost.Get(), screen);
    const char* client = glXGetClientString(mHost.Get(), GLX_EXTENSIONS);
    // Runs only when the client library names the extension and the display does not. Code that
    // trusted the client string alone would then report swap control that this display cannot
    // provide.
    if (Lists(display, "_swap_control") || !Lists(client, "GLX_EXT_swap_control")) {
        GTEST_SKIP() << "only for a server whose client library alone lists swap control";
    }
    EXPECT_EQ(lpsys::GetSwapControl(), lpsys::SwapControl::kNone);
    const auto config = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard);
    lpsys::OwnedWindow window = WindowFor(*config);
    EXPECT_FALSE(lpsys::SetSwapInterval(window.Get(), 1));
}

TEST(SoftwareRasterizer, IsRequestedOnlyBeforeTheFirstGLXCall) {
    // A fresh process, so that no GLX call came before.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child reports through its exit code: 0 only if the request was accepted and the variable
    // now reads exactly "1".
    EXPECT_EXIT(
        {
            unsetenv("LIBGL_ALWAYS_SOFTWARE");
            const bool requested = lpsys::RequestSoftwareRasterizer();
            const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");
            std::exit(requested && value && std::strcmp(value, "1") == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Choosing a config makes a GLX call, after which the request must be refused and the
    // environment left untouched. Exit code 0 needs both.
    EXPECT_EXIT(
        {
            unsetenv("LIBGL_ALWAYS_SOFTWARE");
            lpsys::XConnectionUse connection;
            lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard);
            const bool requested = lpsys::RequestSoftwareRasterizer();
            std::exit(!requested && !std::getenv("LIBGL_ALWAYS_SOFTWARE") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
