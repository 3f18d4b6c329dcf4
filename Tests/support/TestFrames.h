// Video frames for tests of code that queues and passes frames on without
// reading their pixels. Each counts the frames alive, so tests see when a
// frame is released.
#pragma once

#include <atomic>
#include <cstdint>

#include "FK/IVideoFrame.h"
#include "ZL/InterfaceRef.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/ProgressiveFrame.h"

namespace lptest {

class TestFrame : public ProgressiveFrame<> {
public:
    // A frame tagged with id, so tests can tell frames apart.
    static ZL::InterfaceRef<FK::IVideoFrame> Make(int id) {
        return ZL::InterfaceRef<FK::IVideoFrame>(new TestFrame(id));
    }
    // The id of a frame made by Make, -1 for a null frame.
    static int IdOf(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
        return frame ? static_cast<TestFrame*>(frame.get())->mId : -1;
    }
    static int Alive() { return Counter().load(); }

    ZL::ParamRect<CRect> GetBounds() const override { return {0, 0, 16, 16}; }
    qrvmediatypes::PixelAspectRatio GetPixelAspectRatio() const override { return {}; }
    qrvmediatypes::PixelFormat GetPixelFormat() const override {
        return qrvmediatypes::kPixelFormat_BGRA_4444_8u;
    }
    std::int32_t CreateSimilarFrame(ZL::InterfaceRef<FK::IVideoFrame>& outFrame) override {
        outFrame = Make(mId);
        return 0;
    }

private:
    explicit TestFrame(int id) : mId(id) { ++Counter(); }
    ~TestFrame() override { --Counter(); }
    static std::atomic<int>& Counter() {
        static std::atomic<int> alive{0};
        return alive;
    }

    const int mId;
};

}  // namespace lptest
