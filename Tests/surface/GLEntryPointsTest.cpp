#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GL/glxew.h>

#include <cstdlib>

#include "support/HostDisplay.h"
#include "surface/GLEntryPoints.h"
#include "surface/OpenGLContext.h"
#include "system/XConnection.h"

namespace {

TEST(GLEntryPoints, AreLoadedForLaterContexts) {
    // A fresh process, in which nothing has loaded them yet.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            if (glCreateShader != nullptr || glXCreateContextAttribsARB != nullptr) std::exit(2);
            LP::InitializeGLEntryPoints();
            if (glCreateShader == nullptr || glXCreateContextAttribsARB == nullptr) std::exit(3);
            LP::OpenGLContext context(0, 0, nullptr, 0);
            const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
            std::exit(context.IsValid() && shader != 0 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GLEntryPoints, LeaveNoWindowContextOrConnectionBehind) {
    lptest::HostDisplay host;
    const auto before = host.Children(host.Root()).size();
    LP::InitializeGLEntryPoints();
    EXPECT_EQ(host.Children(host.Root()).size(), before);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    EXPECT_FALSE(lpsys::IsXConnectionOpen());
}

}  // namespace
