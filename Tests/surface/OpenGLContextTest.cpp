// GoogleTest and GLEW before the X headers.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GL/glx.h>

#include <cstdio>
#include <string>
#include <vector>

#include "monitors/MonitorTable.h"
#include "qrvcore/debug/DebugDatabase.h"
#include "support/HostDisplay.h"
#include "support/HostVisuals.h"
#include "surface/OpenGLContext.h"
#include "system/Windows.h"
#include "system/XConnection.h"

namespace {

// Makes OpenGL contexts against a live X server and checks which window a context draws into, what
// it reports about itself and what is left once it is destroyed. The fixture holds the library's X
// connection and a second one for the host, through which tests create and resize windows and read
// pixels back as another client would. The server orders requests only within one connection, so a
// change made on one is synced before the other looks at its effect. Contexts sit in inner blocks
// where a later check needs them gone.
constexpr unsigned kShaderAndOpenCLMask = 2 | 4 | 8 | 32;
// Nonzero on purpose: 0 asks the context to make a window of its own, so the failure path needs an
// id with no window behind it.
constexpr HWND kBogusWindow = 0x7fffff01;

// Clears to orange and checks the back buffer, then swaps and checks what
// the server shows in the drawable.
void ExpectClearReadsBack(LP::OpenGLContext& context, lptest::HostDisplay& host) {
    // A failed ASSERT returns only from this helper; the calling test carries on after it.
    ASSERT_TRUE(context.MakeCurrent());
    // Green at 0.5 falls between two byte values (0.5 * 255 = 127.5), hence the tolerance of 1
    // below; 1.0 and 0.0 convert exactly.
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char back[4] = {};
    // Read before the swap, which leaves the back buffer undefined. GL counts rows from the bottom
    // and X from the top, but after a uniform clear the point 2, 2 serves for both.
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(back[0], 255);
    EXPECT_NEAR(back[1], 128, 1);
    EXPECT_EQ(back[2], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    context.SwapBuffers();
    glFinish();
    // The swap's picture reaches the server on the library's connection; the
    // host reads on its own, which the server may serve first.
    lpsys::SyncX();
    // The drawable is asked for, not the window, because the context may be drawing into a child
    // of the host's window.
    const auto shown = host.ReadPixel(context.GetDeviceContext(), 2, 2);
    EXPECT_EQ(shown.red, 255);
    EXPECT_NEAR(shown.green, 128, 1);
    EXPECT_EQ(shown.blue, 0);
}

class OpenGLContextTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The database is shared by the whole process, so an entry left behind would change the
        // upload type in later tests. Removing it here also covers a test that an ASSERT ended
        // early.
        qrvcore::debug::DebugDatabase::Instance().RemoveEntry("LP.Disable10BitSupport");
    }

    // Declared first and so destroyed last: the library's connection outlives the host's.
    lpsys::XConnectionUse mConnection;
    lptest::HostDisplay mHost;
};

TEST_F(OpenGLContextTest, DrawsIntoAHostWindowOfTheDefaultVisual) {
    const Window window = mHost.CreateWindow(0, 0, 64, 48);
    LP::OpenGLContext context(window, 0, nullptr, kShaderAndOpenCLMask);
    ASSERT_TRUE(context.IsValid());
    // No MakeCurrent call came before this, so construction alone makes the context current.
    EXPECT_EQ(glXGetCurrentContext(), context.GetRenderingContext());
    EXPECT_EQ(context.GetWindow(), window);
    EXPECT_EQ(context.GetDeviceContext(), window);
    EXPECT_TRUE(mHost.Children(window).empty());
    EXPECT_EQ(context.GetCapabilities(), kShaderAndOpenCLMask);
    EXPECT_EQ(context.GetUploadFormat(), static_cast<unsigned>(GL_BGRA));
    ExpectClearReadsBack(context, mHost);
    mHost.Destroy(window);
}

TEST_F(OpenGLContextTest, AHostWindowOfAnotherVisualGetsAChildWindowThatFollowsIt) {
    // No double-buffered config exists for this visual, so the context cannot draw into the window
    // itself and has to put a child of another visual inside it.
    const auto visual = lptest::FindVisualWithoutDoubleBufferedConfig(mHost);
    ASSERT_TRUE(visual.has_value());
    const auto window = mHost.CreateWindowOfVisual(*visual, 80, 60);
    ASSERT_TRUE(window.has_value());
    // Kept outside the block so that the id can still be looked up after the context is destroyed.
    HWND child = 0;
    {
        LP::OpenGLContext context(*window, 0, nullptr, kShaderAndOpenCLMask);
        ASSERT_TRUE(context.IsValid());
        child = context.GetDeviceContext();
        ASSERT_NE(child, *window);
        EXPECT_EQ(mHost.Children(*window), std::vector<Window>{child});
        EXPECT_NE(lpsys::GetWindowVisualId(child), lpsys::GetWindowVisualId(*window));
        EXPECT_TRUE(lpsys::IsWindowViewable(child));
        EXPECT_EQ(lpsys::GetWindowClientRect(child), lpsys::GetWindowClientRect(*window));

        // Input passes through the child to the host's window.
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(mHost.Get(), child, &attributes));
        // all_event_masks joins the selections of all clients, so 0 means that nobody takes input
        // on the child; with an empty do_not_propagate_mask as well, pointer and key events go on
        // to the parent.
        EXPECT_EQ(attributes.all_event_masks, 0);
        EXPECT_EQ(attributes.do_not_propagate_mask, 0);

        ExpectClearReadsBack(context, mHost);

        XResizeWindow(mHost.Get(), *window, 120, 90);
        // The server must have handled the resize before UpdateWindow asks for the new size on the
        // other connection.
        XSync(mHost.Get(), False);
        context.UpdateWindow();
        const auto size = lpsys::GetWindowClientSize(child);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, 120u);
        EXPECT_EQ(size->height, 90u);
        ExpectClearReadsBack(context, mHost);
    }
    EXPECT_TRUE(mHost.Children(*window).empty());
    EXPECT_FALSE(lpsys::IsWindow(child));
    mHost.Destroy(*window);
}

TEST_F(OpenGLContextTest, WithoutAWindowItMakesAnUnmappedOneAndReportsTheRenderer) {
    HWND own = 0;
    {
        LP::OpenGLContext context(0, 1, nullptr, kShaderAndOpenCLMask);
        ASSERT_TRUE(context.IsValid());
        own = context.GetWindow();
        ASSERT_NE(own, 0u);
        EXPECT_EQ(context.GetDeviceContext(), own);
        EXPECT_FALSE(lpsys::IsWindowViewable(own));
        const auto size = lpsys::GetWindowClientSize(own);
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, 8u);
        EXPECT_EQ(size->height, 8u);
        char className[64];
        // The format is %p followed by a literal 1, the monitor index passed above, so the class
        // name is unique among living contexts.
        std::snprintf(className, sizeof className, "OpenGL%p1", static_cast<void*>(&context));
        EXPECT_EQ(mHost.GetClass(own), std::string(className) + "/" + className);
        EXPECT_EQ(mHost.GetName(own), "Monitor");

        ASSERT_NE(glGetString(GL_VENDOR), nullptr);
        ASSERT_NE(glGetString(GL_RENDERER), nullptr);
        ASSERT_NE(glGetString(GL_VERSION), nullptr);
        // A core profile context answers null to this query, so the check below also requires a
        // context that still has the single extension string.
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        ASSERT_NE(extensions, nullptr);
        GLint maxTextureSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
        EXPECT_EQ(
            context.SupportsNonPowerOfTwo(),
            std::string(extensions).find("GL_ARB_texture_non_power_of_two") != std::string::npos);
        if (context.SupportsNonPowerOfTwo()) {
            EXPECT_EQ(context.GetMaxTextureSize(), static_cast<unsigned>(maxTextureSize));
            // Neither 720 nor 480 is a power of two, so an unchanged rectangle shows that no
            // rounding took place.
            const ZL::ParamRect<CRect> rect(0, 0, 720, 480);
            EXPECT_EQ(context.GetTextureRect(rect), rect);
        }
        EXPECT_EQ(context.GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_BYTE));
    }
    EXPECT_FALSE(lpsys::IsWindow(own));
}

// A table of 33 monitors, the last one away from the origin.
class MonitorTableScope {
public:
    MonitorTableScope() {
        // Only entries 1 and 32 get a rectangle, the two the test ends up on; the others keep
        // their default.
        std::vector<LP::MonitorEntry> table(33);
        table[1].rect = ZL::ParamRect<CRect>(100, 50, 1380, 770);
        table[32].rect = ZL::ParamRect<CRect>(1000, 500, 1640, 980);
        Swap(table);
    }
    // Leaves an empty table, not the one found at construction, so these scopes must not be
    // nested.
    ~MonitorTableScope() {
        std::vector<LP::MonitorEntry> empty;
        Swap(empty);
    }

private:
    static void Swap(std::vector<LP::MonitorEntry>& table) {
        // The lock is held for the swap alone, so contexts can be made while the scope is alive.
        qrvcore::threads::ScopedLock lock(LP::MonitorLock());
        LP::SwapMonitorTable(table);
    }
};

TEST_F(OpenGLContextTest, TheOwnWindowSitsAtItsMonitorAndTheIndexStopsAt32) {
    MonitorTableScope monitors;
    LP::OpenGLContext first(0, 1, nullptr, 0);
    EXPECT_EQ(first.GetMonitorIndex(), 1);
    // The 8 x 8 window starts at the monitor's corner: 100 + 8 = 108 and 50 + 8 = 58.
    EXPECT_EQ(lpsys::GetWindowClientRect(first.GetWindow()), (lpsys::Rect{100, 50, 108, 58}));

    // Index 40 lies past the table's end and is cut to 32, the last of the 33 entries; the
    // position and the class name both follow the cut index.
    LP::OpenGLContext far(0, 40, nullptr, 0);
    EXPECT_EQ(far.GetMonitorIndex(), 32);
    EXPECT_EQ(lpsys::GetWindowClientRect(far.GetWindow()), (lpsys::Rect{1000, 500, 1008, 508}));
    char className[64];
    std::snprintf(className, sizeof className, "OpenGL%p32", static_cast<void*>(&far));
    EXPECT_EQ(mHost.GetClass(far.GetWindow()), std::string(className) + "/" + className);
}

TEST_F(OpenGLContextTest, AMissingWindowGivesAnInvalidContextWithTheDefaults) {
    LP::OpenGLContext context(kBogusWindow, 0, nullptr, kShaderAndOpenCLMask);
    EXPECT_FALSE(context.IsValid());
    EXPECT_FALSE(context.MakeCurrent());
    // Neither call returns anything to check; they only have to come back without a context to
    // work on.
    context.SwapBuffers();
    context.UpdateWindow();
    EXPECT_EQ(context.GetRenderingContext(), nullptr);
    EXPECT_EQ(context.GetDeviceContext(), 0u);
    EXPECT_FALSE(context.SupportsNonPowerOfTwo());
    EXPECT_EQ(context.GetMaxTextureSize(), 2048u);
    EXPECT_EQ(context.GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_BYTE));
    // Without non-power-of-two textures every edge is rounded up.
    EXPECT_EQ(context.GetTextureRect(ZL::ParamRect<CRect>(0, 3, 720, 480)),
              (ZL::ParamRect<CRect>(0, 4, 1024, 512)));
}

TEST_F(OpenGLContextTest, ASharedContextSeesTheTexturesOfItsShareContext) {
    LP::OpenGLContext owner(0, 0, nullptr, kShaderAndOpenCLMask);
    ASSERT_TRUE(owner.IsValid());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; glIsTexture answers true once the name has been bound.
    glBindTexture(GL_TEXTURE_2D, texture);

    const Window window = mHost.CreateWindow(0, 0, 32, 32);
    {
        LP::OpenGLContext shared(window, 0, owner.GetRenderingContext(), kShaderAndOpenCLMask);
        ASSERT_TRUE(shared.IsValid());
        EXPECT_TRUE(glIsTexture(texture));
        // Constructing this context makes it current in place of the shared one, so the same query
        // now asks a context with no textures of its own.
        LP::OpenGLContext separate(window, 0, nullptr, kShaderAndOpenCLMask);
        ASSERT_TRUE(separate.IsValid());
        EXPECT_FALSE(glIsTexture(texture));
    }
    mHost.Destroy(window);
}

TEST_F(OpenGLContextTest, TenBitUnavailableLeavesBytes) {
    // This test and the next split on the root depth, so one of them is skipped on any server.
    if (mHost.RootDepth() == 30) GTEST_SKIP() << "the server has 10-bit window configs";
    const Window window = mHost.CreateWindow(0, 0, 32, 32);
    LP::OpenGLContext context(window, 0, nullptr, kShaderAndOpenCLMask);
    ASSERT_TRUE(context.IsValid());
    EXPECT_EQ(context.GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_BYTE));
    mHost.Destroy(window);
}

TEST_F(OpenGLContextTest, TenBitConfigOnTheHostWindowChangesTheUploadType) {
    if (mHost.RootDepth() != 30) GTEST_SKIP() << "needs a depth-30 server";
    const Window window = mHost.CreateWindow(0, 0, 64, 48);
    LP::OpenGLContext context(window, 0, nullptr, kShaderAndOpenCLMask);
    ASSERT_TRUE(context.IsValid());
    EXPECT_EQ(context.GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_INT_10_10_10_2));
    GLint redBits = 0;
    GLint alphaBits = 0;
    // Asked of the current framebuffer, so this checks the chosen config itself and not just the
    // reported upload type.
    glGetIntegerv(GL_RED_BITS, &redBits);
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    EXPECT_EQ(redBits, 10);
    EXPECT_EQ(alphaBits, 2);
    ExpectClearReadsBack(context, mHost);
    mHost.Destroy(window);
}

TEST_F(OpenGLContextTest, TenBitIsNotTriedForCpuOnlyTheSwitchOrAnOwnWindow) {
    if (mHost.RootDepth() != 30) GTEST_SKIP() << "needs a depth-30 server";
    const Window window = mHost.CreateWindow(0, 0, 32, 32);
    {
        // A mask of 1 has no bit in common with kShaderAndOpenCLMask, though the window alone
        // would allow ten bits.
        LP::OpenGLContext cpuOnly(window, 0, nullptr, 1);
        ASSERT_TRUE(cpuOnly.IsValid());
        EXPECT_EQ(cpuOnly.GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_BYTE));
    }
    {
        LP::OpenGLContext own(0, 0, nullptr, kShaderAndOpenCLMask);
        ASSERT_TRUE(own.IsValid());
        EXPECT_EQ(own.GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_BYTE));
    }
    // The entry is compared with its case: "TRUE" leaves ten bits on, and only "true" below turns
    // them off. It is set before the context is made.
    qrvcore::debug::DebugDatabase::Instance().SetEntry("LP.Disable10BitSupport", "TRUE");
    {
        LP::OpenGLContext notExactlyTrue(window, 0, nullptr, kShaderAndOpenCLMask);
        EXPECT_EQ(notExactlyTrue.GetUploadType(),
                  static_cast<unsigned>(GL_UNSIGNED_INT_10_10_10_2));
    }
    qrvcore::debug::DebugDatabase::Instance().SetEntry("LP.Disable10BitSupport", "true");
    {
        LP::OpenGLContext disabled(window, 0, nullptr, kShaderAndOpenCLMask);
        ASSERT_TRUE(disabled.IsValid());
        EXPECT_EQ(disabled.GetUploadType(), static_cast<unsigned>(GL_UNSIGNED_BYTE));
        ExpectClearReadsBack(disabled, mHost);
    }
    mHost.Destroy(window);
}

}  // namespace
