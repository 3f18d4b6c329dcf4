// A fixture for tests that draw through the started library into host
// windows of the test server: the probe is scripted to a shader mask, so
// Initialize starts the display thread without running the probe.
#pragma once

#include <initializer_list>

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "FK/PlatformWindowManager.h"
#include "api/Lumenpane.h"
#include "probe/CapabilityMask.h"
#include "support/ExecutorControl.h"
#include "support/HostDisplay.h"
#include "surface/OpenGLSurface.h"
#include "system/XConnection.h"

namespace lptest {

using Colour = ZL::ParamColor<unsigned long>;
using Rect = ZL::ParamRect<CRect>;

class StartedLibrary : public ::testing::Test {
protected:
    static constexpr unsigned kShaderMask = 2 | 4 | 8;

    // The mask the scripted probe answers.
    virtual unsigned CapabilityMask() const { return kShaderMask; }

    void SetUp() override {
        LP::ResetCapabilityMaskCache();
        LP::SetCardProbeRunner([mask = CapabilityMask()](std::uint16_t) { return mask; });
        ASSERT_TRUE(LP::Initialize());
    }
    void TearDown() override {
        LP::Terminate();
        for (Window window : mRegistered) FK::PlatformWindowManager::RemoveDependency(window);
        EXPECT_EQ(LP::OpenGLSurface::AliveCount(), 0) << "surfaces outlived the library";
        LP::SetCardProbeRunner(LP::CardProbeRunner());
        LP::ResetCapabilityMaskCache();
    }

    // A mapped host window that may carry surfaces, x pixels from the
    // screen's left edge.
    Window MakeWindow(unsigned width = 64, unsigned height = 48, int x = 0) {
        const Window window = mHost.CreateWindow(x, 0, width, height);
        FK::PlatformWindowManager::Register(window);
        mRegistered.push_back(window);
        return window;
    }

    // Waits until the display thread has run everything posted so far, GL
    // has finished drawing it and the server has shown it: the pictures go
    // on the library's connection, and the host reads on its own.
    static void Settle(const ZL::InterfaceRef<ISurface>& surface) {
        RunOn(surface->GetExecutor(), [] {
            glFinish();
            lpsys::SyncX();
        });
    }

    void ExpectShown(Window window, int x, int y, Colour colour) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
        const auto shown = mHost.ReadPixel(window, x, y);
        EXPECT_EQ(shown.red, colour.Red());
        EXPECT_EQ(shown.green, colour.Green());
        EXPECT_EQ(shown.blue, colour.Blue());
    }

    struct ShownPixel {
        int x;
        int y;
        Colour colour;
    };
    // ExpectShown for each pixel of the list.
    void ExpectShown(Window window, std::initializer_list<ShownPixel> pixels) {
        for (const ShownPixel& pixel : pixels) ExpectShown(window, pixel.x, pixel.y, pixel.colour);
    }

    // The colours of window's top-left width x height pixels, row by row.
    std::vector<HostDisplay::Colour> Shown(Window window, int width, int height) {
        std::vector<HostDisplay::Colour> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(mHost.ReadPixel(window, x, y));
        return pixels;
    }

    // Fails the test unless every red, green and blue of actual lies within
    // one step of expected's; both are Shown pictures width pixels wide.
    static void ExpectWithinOneStep(const std::vector<HostDisplay::Colour>& actual,
                                    const std::vector<HostDisplay::Colour>& expected, int width) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "pixel " << i % width << "," << i / width);
            ASSERT_NEAR(actual[i].red, expected[i].red, 1);
            ASSERT_NEAR(actual[i].green, expected[i].green, 1);
            ASSERT_NEAR(actual[i].blue, expected[i].blue, 1);
        }
    }

    HostDisplay mHost;
    // Unregistered at the end, so that a later test's window of the same
    // id starts unknown.
    std::vector<Window> mRegistered;
};

}  // namespace lptest
