// Device frames into one texture of the context's upload format: staging
// through host memory for devices without OpenGL sharing, a shared OpenCL
// image or a CUDA-registered unpack buffer for devices with it, and the
// ordering of that work before the quad is drawn.
#pragma once

#include <cstdint>

#include <boost/function.hpp>

#include "DK/Device.h"
#include "DK/OpenCL.h"
#include "FK/IVideoFrame.h"
#include "display/DrawState.h"
#include "display/HostFrameTextures.h"
#include "qrvmediatypes/RenderQuality.h"

namespace LP {

// Appends the frame's texture to state, filled with its pixels in the
// context's upload format and type. Without a display device: 0 and no
// texture. Results: 0, kPipelineFailure or kPipelineDeviceOutOfMemory.
std::int32_t UploadDeviceFrameTexture(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                      DrawState& state, qrvmediatypes::RenderQuality quality,
                                      const TextureTargets& targets);

// For an OpenCL device with state.useCLEventSync: makes GL wait for each
// event of state (through a GL sync object), or finishes the device's
// queue when the sync object cannot be made. Nothing otherwise.
void WaitForDeviceConversions(const DrawState& state, const boost::shared_ptr<DK::Device>& device);

// The OpenCL/OpenGL calls of the shared path, replaceable by tests on
// machines whose devices share nothing with OpenGL.
struct SharedUploadCalls {
    boost::function<void()> glFinish;
    boost::function<cl_int(cl_command_queue, cl_mem)> acquire;
    // event may be null.
    boost::function<cl_int(cl_command_queue, cl_mem, cl_event*)> release;
    boost::function<cl_int(cl_command_queue)> finish;
    boost::function<std::int32_t(const boost::shared_ptr<DK::Device>&, void* source,
                                 std::int32_t rowBytes, qrvmediatypes::PixelFormat format,
                                 cl_mem image, std::int32_t width, std::int32_t height)>
        copyToImage;
    // Makes GL wait for event through a GL sync object made from it; false
    // when none could be made.
    boost::function<bool(cl_context, cl_event)> waitForEvent;
};

// Test seam: the calls the shared path makes; empty calls restore the real
// ones.
void SetSharedUploadCalls(SharedUploadCalls calls);

}  // namespace LP
