// The OpenCL-sharing upload on a device double that reports OpenGL
// sharing, with the sharing calls counted through their seam: glFinish
// unless the device has "cl_khr_gl_event", acquire, copy into the image,
// release, and clFinish unless GL waits on the release event.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <string>
#include <vector>

#include "DK/GPUVideoFrame.h"
#include "DK/MemoryManager.h"
#include "DK/OpenCLLibrary.h"
#include "display/DeviceFrameUpload.h"
#include "programs/FrameFamilies.h"
#include "qrvcore/debug/DebugDatabase.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/DeviceFrames.h"
#include "support/GLTestContext.h"
#include "surface/OpenGLContext.h"

namespace {

using namespace qrvmediatypes;

// This machine's device as one that shares objects with OpenGL.
class SharingDevice : public DK::Device {
public:
    // The base is constructed before mReal, so the properties are read through the parameter and
    // not through the member.
    SharingDevice(const boost::shared_ptr<DK::Device>& real, bool glEvents)
        : DK::Device(SharingProperties(*real, glEvents)), mReal(real) {}

    // This and the two getters below forward to the real device, so context, queue and memory are
    // genuine OpenCL objects and only the reported properties differ.
    void* GetContextHandle() const override { return mReal->GetContextHandle(); }
    DK::ComputeContext* GetComputeContext() override { return mReal->GetComputeContext(); }
    DK::MemoryManager* GetMemoryManager() override { return mReal->GetMemoryManager(); }

private:
    // Static because it runs while the base class is still being constructed. It edits a copy, so
    // the real device's own properties stay as they are.
    static DK::DeviceProperties SharingProperties(const DK::Device& real, bool glEvents) {
        DK::DeviceProperties p = real.GetProperties();
        p.supportsOpenGLSharing = true;
        if (glEvents)
            p.openCLExtensions.insert(qrvcore::utility::ImmutableString(u"cl_khr_gl_event"));
        return p;
    }

    // Keeps the real device alive as long as this one, since the pointers handed out above belong
    // to it.
    boost::shared_ptr<DK::Device> mReal;
};

class SharedUploadTest : public lptest::GLContextTest<LP::kCapabilityShaders> {
protected:
    // The base comes first because it provides the GL context. Without an OpenCL device the skip
    // returns before any call is replaced; TearDown still runs then, and its resets have to cope
    // with nothing having been set.
    void SetUp() override {
        lptest::GLContextTest<LP::kCapabilityShaders>::SetUp();
        real = devicetest::OpenCLDevice();
        if (!real) GTEST_SKIP() << "no OpenCL device";
        LP::SharedUploadCalls calls;
        calls.glFinish = [this] {
            log.push_back("glFinish");
        };
        // Compares the image with kImage, so the log also proves that the image acquired is the
        // one attached to the pooled texture.
        calls.acquire = [this](cl_command_queue, cl_mem image) {
            log.push_back(image == kImage ? "acquire" : "acquire another image");
            return CL_SUCCESS;
        };
        // A non-null event pointer is how the upload asks for a release event, and the log text
        // tells the two forms apart. The event is a real one, because later OpenCL calls on it
        // need a valid object.
        calls.release = [this](cl_command_queue queue, cl_mem, cl_event* event) {
            log.push_back(event ? "release with event" : "release");
            if (event) *event = RealEvent(queue);
            return CL_SUCCESS;
        };
        calls.finish = [this](cl_command_queue) {
            log.push_back("clFinish");
            return CL_SUCCESS;
        };
        // Copies nothing and reports success with 0; the logged size shows that the frame's width
        // and height arrive in the right order.
        calls.copyToImage = [this](const boost::shared_ptr<DK::Device>&, void*, std::int32_t,
                                   PixelFormat, cl_mem, std::int32_t width, std::int32_t height) {
            log.push_back("copy " + std::to_string(width) + "x" + std::to_string(height));
            return 0;
        };
        // Logs whether an event was passed at all, so a wait on a null event would not match the
        // expected log.
        calls.waitForEvent = [this](cl_context, cl_event event) {
            log.push_back(event ? "GL sync" : "GL sync without event");
            return true;
        };
        LP::SetSharedUploadCalls(calls);
    }
    void TearDown() override {
        // The installed functions capture this fixture, so they must be gone before it is
        // destroyed. The extensions query and the database entry also outlive a test and would
        // change the result of the next one.
        LP::SetSharedUploadCalls({});
        LP::SetGLExtensionsQuery({});
        qrvcore::debug::DebugDatabase::Instance().RemoveEntry(kDisableCLEventKey);
        // Last, because the base ends the GL test environment that its SetUp began.
        lptest::GLContextTest<LP::kCapabilityShaders>::TearDown();
    }

    // A pooled texture as sharing devices get them: with an OpenCL image.
    LP::TextureSource SharedTextures() {
        // The image is captured by value, so the returned source holds no pointer to the fixture.
        return [image = kImage](const LP::TextureKey& key) {
            // The custom deleter frees the GL texture before the struct that holds its name. It
            // needs the GL context to be current when the last reference goes.
            auto texture = boost::shared_ptr<LP::Texture>(new LP::Texture, [](LP::Texture* t) {
                glDeleteTextures(1, &t->name);
                delete t;
            });
            glGenTextures(1, &texture->name);
            glBindTexture(GL_TEXTURE_2D, texture->name);
            // Null pixels allocate storage of the key's size and format without filling it; the
            // scripted copy never writes to it.
            glTexImage2D(GL_TEXTURE_2D, 0, key.internalFormat, key.width, key.height, 0, key.format,
                         key.type, nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
            texture->image = image;
            return texture;
        };
    }

    // The event of a small finished write, as a release would give one.
    cl_event RealEvent(cl_command_queue queue) {
        // Allocated on first use and then shared by all events of a test, as the content of the
        // buffer is of no interest.
        if (!eventTarget) eventTarget = real->GetMemoryManager()->Allocate(sizeof(cl_uint));
        const cl_uint word = 0;
        cl_event event = nullptr;
        // The write is blocking, so the local word may go out of scope and the event is already
        // complete when it is returned. Its one reference passes to the caller.
        EXPECT_EQ(DK::LoadOpenCL()->EnqueueWriteBuffer(queue, eventTarget->handle, CL_TRUE, 0,
                                                       sizeof word, &word, 0, nullptr, &event),
                  CL_SUCCESS);
        return event;
    }

    static constexpr const char* kDisableCLEventKey = "LP.disable_GL_ARB_cl_event";
    // A made-up handle that must never reach the OpenCL library. It doesn't, as acquire, copy and
    // release are all replaced by functions that at most compare it.
    const cl_mem kImage = reinterpret_cast<cl_mem>(0x1000);
    DK::DeviceMemoryPtr eventTarget;
    boost::shared_ptr<DK::Device> real;
    std::vector<std::string> log;
};

TEST_F(SharedUploadTest, GLAndCLAreOrderedByFinishesOrByTheReleaseEvent) {
    // Each row removes waiting from the one before: events on the device make glFinish needless,
    // and a release event that GL can wait on makes clFinish needless too.
    const struct {
        const char* what;
        bool glEvents;
        bool useCLEventSync;
        std::vector<std::string> calls;
    } cases[] = {
        {"no GL events on the device, no CL event sync in GL",
         false,
         false,
         {"glFinish", "acquire", "copy 6x4", "release", "clFinish"}},
        {"GL events on the device", true, false, {"acquire", "copy 6x4", "release", "clFinish"}},
        {"GL waits on the release event",
         true,
         true,
         {"acquire", "copy 6x4", "release with event"}},
    };
    // Made once on the real device and used by every row; its 6 by 4 pixels are where "copy 6x4"
    // in the expected logs comes from.
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    ASSERT_EQ(DK::CreateGPUVideoFrame(frame, real, kPixelFormat_GPU_BGRA_4444_16f, 6, 4,
                                      kPixelAspectRatio_Square, kFieldType_Progressive,
                                      ZL::ParamPoint<CPoint>(0, 0), 0, 0, nullptr, nullptr),
              0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        const auto device = boost::make_shared<SharingDevice>(real, c.glEvents);
        // The same texture source serves both slots, so whichever one the upload picks yields a
        // texture carrying kImage.
        const LP::TextureTargets targets{*mContext, device, SharedTextures(), SharedTextures(), {}};
        LP::DrawState state;
        state.useCLEventSync = c.useCLEventSync;
        ASSERT_EQ(LP::UploadDeviceFrameTexture(frame, state, kRenderQuality_Low, targets), 0);
        // The whole sequence is compared, so an extra, missing or reordered call fails the row.
        EXPECT_EQ(log, c.calls);
        ASSERT_EQ(state.textures.size(), 1u);
        // With event sync the release event stays in the state for a later wait; without it,
        // clFinish has already done the waiting and nothing is kept.
        EXPECT_EQ(state.events.size(), c.useCLEventSync ? 1u : 0u);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SharedUploadTest, TheSwitchEndsEverySharedUploadWithAFinishInsteadOfAGLSync) {
    // Two uploads share one state, so each expected log holds the upload sequence twice. The two
    // GL syncs stand together at the end because they come from WaitForDeviceConversions, not from
    // the uploads.
    const struct {
        const char* what;
        const char* switchValue;  // null: not set
        std::vector<std::string> calls;
    } cases[] = {
        {"switch not set: GL waits on each release event",
         nullptr,
         {"acquire", "copy 6x4", "release with event", "acquire", "copy 6x4", "release with event",
          "GL sync", "GL sync"}},
        {"switch set to true: a clFinish after each upload, no GL sync",
         "true",
         {"acquire", "copy 6x4", "release", "clFinish", "acquire", "copy 6x4", "release",
          "clFinish"}},
        {"switch set to something else than true",
         "yes",
         {"acquire", "copy 6x4", "release with event", "acquire", "copy 6x4", "release with event",
          "GL sync", "GL sync"}},
    };
    // Fixes the extension list, so the outcome doesn't depend on whether this machine's GL offers
    // GL_ARB_cl_event.
    LP::SetGLExtensionsQuery([] { return "GL_ARB_sync GL_ARB_cl_event GL_EXT_bgra"; });
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    ASSERT_EQ(DK::CreateGPUVideoFrame(frame, real, kPixelFormat_GPU_BGRA_4444_16f, 6, 4,
                                      kPixelAspectRatio_Square, kFieldType_Progressive,
                                      ZL::ParamPoint<CPoint>(0, 0), 0, 0, nullptr, nullptr),
              0);
    // Reports GL events for every row, which is why glFinish appears in none of the expected logs.
    const auto device = boost::make_shared<SharingDevice>(real, true);
    const LP::TextureTargets targets{*mContext, device, SharedTextures(), SharedTextures(), {}};
    auto& database = qrvcore::debug::DebugDatabase::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        if (c.switchValue) {
            database.SetEntry(kDisableCLEventKey, c.switchValue);
        } else {
            // A null value means a missing entry, which is not the same as an empty one, so the
            // entry is removed instead of set.
            database.RemoveEntry(kDisableCLEventKey);
        }
        // A fresh state for each row, so no event or texture of an earlier row is waited on or
        // counted here.
        LP::DrawState state;
        for (int upload = 0; upload < 2; ++upload)
            ASSERT_EQ(LP::UploadDeviceFrameTexture(frame, state, kRenderQuality_Low, targets), 0);
        // With the switch on there are no stored events, so this adds nothing to the log;
        // otherwise it adds one GL sync for each upload.
        LP::WaitForDeviceConversions(state, device);
        EXPECT_EQ(log, c.calls);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
