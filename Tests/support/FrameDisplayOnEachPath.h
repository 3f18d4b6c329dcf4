// A fixture for read-back tests of the frame display: each test runs once
// on each drawing path of host frames, with a display made on a fresh
// context for that path. The CPU path skips on a context that renders on
// a GPU, where no display converts on the CPU.
#pragma once

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>

#include "display/FrameDisplay.h"
#include "programs/CapabilityBits.h"
#include "support/DrawPath.h"
#include "support/GLTestContext.h"

namespace lptest {

class FrameDisplayOnEachPath : public GLContextTest<LP::kCapabilityShaders>,
                               public ::testing::WithParamInterface<DrawPath> {
protected:
    FrameDisplayOnEachPath() : mPath(GetParam()) {}

    void SetUp() override {
        GLContextTest<LP::kCapabilityShaders>::SetUp();
        const bool cpu = ConvertsOnTheCPU(GetParam());
        if (cpu && !mContext->RendersInSoftware()) GTEST_SKIP() << "the context renders on a GPU";
        mDisplay = std::make_unique<LP::FrameDisplay>(nullptr, mContext);
        ASSERT_EQ(mDisplay->ConvertsOnTheCPU(), cpu);
    }
    void TearDown() override {
        mDisplay.reset();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        GLContextTest<LP::kCapabilityShaders>::TearDown();
    }

    ScopedDrawPath mPath;
    std::unique_ptr<LP::FrameDisplay> mDisplay;
};

}  // namespace lptest
