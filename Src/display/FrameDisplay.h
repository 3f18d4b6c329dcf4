// The frame display of a surface: the batch of queued frames turned into
// pixels.
#pragma once

#include <memory>
#include <optional>

#include "ZL/Allocator.h"
#include "display/ConversionAhead.h"
#include "display/ConvertedLayer.h"
#include "display/FramePools.h"
#include "display/ShaderTable.h"
#include "surface/BaseFrameDisplay.h"

namespace LP {

class FrameDisplay : public BaseFrameDisplay, public ZL::Allocated<FrameDisplay> {
public:
    // For device (may be empty) and the surface's context, on the display
    // thread: compiles the conversion programs the context's capability
    // mask admits, with the context current, and makes the previously
    // current context current again. When the context cannot be made
    // current nothing is compiled: only BGRA and BGRX are listed. Host
    // frames are converted on the CPU when UsesCPUConversion says so,
    // which the usage log records; the conversion threads (the band pool's
    // and those that convert ahead) are started then.
    FrameDisplay(const boost::shared_ptr<DK::Device>& device,
                 const boost::shared_ptr<OpenGLContext>& context);
    // Purges every pool; needs a context sharing the display's objects
    // current.
    ~FrameDisplay() override;

    // On the CPU path, converts request's host frame on the shared
    // conversion threads when it is drawn as it is (neither prepared nor a
    // 360-degree view): the newest request wins, one already converting
    // finishes, and one replaced while waiting is cancelled.
    void ConvertAhead(const FrameDrawRequest& request, ZL::ParamRect<CRect> viewport,
                      bool replacesWaiting) override;
    // Purges the buffer pool, then the texture pool, then the plane
    // texture pool, each only for what is still missing.
    std::uint64_t PurgeCachedMemory(std::uint64_t bytes) override;
    // The device formats with a device, else the host formats: BGRA and
    // BGRX, then every format of the shader table.
    std::vector<qrvmediatypes::PixelFormat> GetSupportedPixelFormats() const override;
    // Host frames need their pixels and, unless planar 4:2:0, their row
    // bytes; device frames are checked when they are drawn.
    void RequireDrawable(const ZL::InterfaceRef<FK::IVideoFrame>& frame) const override;
    // Prepares every frame of the batch (nothing is drawn when one fails),
    // then draws each as a layer over the ones before, under the device's
    // exclusive access; a batch of device frames only is composited on the
    // device into one layer.
    void DrawFrames(std::vector<FrameDrawRequest>& requests,
                    ZL::ParamRect<CRect> viewport) override;
    // With the checkerboard program compiled with the others.
    bool DrawCheckerboard(ZL::ParamRect<CRect> viewport, ZL::ParamRect<CRect> rect, int cell,
                          ZL::ParamColor<unsigned long> fore,
                          ZL::ParamColor<unsigned long> back) override;

    // Host frames are converted on the CPU and blitted.
    bool ConvertsOnTheCPU() const { return mCPUConversion; }

    // Layers drawn from rows converted ahead, for tests and measurements.
    std::uint64_t LayersConvertedAhead() const { return mAhead ? mAhead->RowsTaken() : 0; }

    // The pools, for measurements.
    const TexturePool& GetTexturePool() const { return *mTexturePool; }
    const PlaneTexturePool& GetPlaneTexturePool() const { return *mPlaneTexturePool; }
    const BufferPool& GetBufferPool() const { return *mBufferPool; }

private:
    // The frame to draw for the request; null when it cannot be prepared
    // (the batch is then not drawn). A null frame raises
    // ZL::NullInterfaceException on a display with a device. Host frames
    // take the host path on every display, so a host frame shows the same
    // picture whether or not the surface has a device.
    ZL::InterfaceRef<FK::IVideoFrame> PrepareFrame(FrameDrawRequest& request, bool single,
                                                   ZL::ParamRect<CRect> viewport) const;
    // False when the layer's textures could not be had: later layers are
    // not drawn.
    bool DrawLayer(const FrameDrawRequest& layer, ZL::ParamRect<CRect> viewport);
    // The conversion of request into viewport when its frame is drawn as
    // it is on the CPU path; none otherwise.
    std::optional<ConversionPlan> PlanAhead(const FrameDrawRequest& request,
                                            ZL::ParamRect<CRect> viewport) const;

    boost::shared_ptr<BufferPool> mBufferPool;
    boost::shared_ptr<TexturePool> mTexturePool;
    boost::shared_ptr<PlaneTexturePool> mPlaneTexturePool;
    boost::shared_ptr<DK::Device> mDevice;
    boost::shared_ptr<OpenGLContext> mContext;
    ShaderTables mShaders;
    // Packed 4:2:2 rows copied into whole pairs (TextureTargets::pairRows).
    std::vector<unsigned char> mPairRows;
    std::vector<qrvmediatypes::PixelFormat> mDeviceFormats;
    std::vector<qrvmediatypes::PixelFormat> mHostFormats;
    bool mCPUConversion = false;
    ConvertedLayerDrawer mConvertedLayers;
    // Last, so that its thread ends before what it plans with goes.
    std::unique_ptr<ConversionAhead> mAhead;
};

// A FrameDisplay behind the surface's seam.
FrameDisplayPtr MakeFrameDisplay(const boost::shared_ptr<DK::Device>& device,
                                 const boost::shared_ptr<OpenGLContext>& context);

}  // namespace LP
