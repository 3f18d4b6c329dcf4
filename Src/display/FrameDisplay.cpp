// The frame display: its shader table, format lists, pools and the batch
// loop that prepares, uploads and draws queued frames.
#include "display/FrameDisplay.h"

#include <algorithm>
#include <limits>

#include "DK/Device.h"
#include "DK/FrameKernels.h"
#include "ZL/Exception.h"
#include "convert/BandPool.h"
#include "devices/DeviceFormats.h"
#include "display/CheckerQuad.h"
#include "display/ConversionPath.h"
#include "display/ConversionPlan.h"
#include "display/ConversionThreads.h"
#include "display/CudaDisplayDriver.h"
#include "display/DeviceFrameUpload.h"
#include "display/DevicePixelFormats.h"
#include "display/DevicePreparation.h"
#include "display/FramePreparation.h"
#include "display/HostFrameTextures.h"
#include "display/PipelineResult.h"
#include "display/TexturedQuad.h"
#include "qrvmediatypes/PixelFormats.h"
#include "surface/OpenGLContext.h"
#include "system/GLX.h"

namespace LP {
namespace {

using qrvmediatypes::PixelFormat;

// Draws queued frames into a GL context and owns the shader tables, object pools and conversion
// state this takes. DrawFrames prepares the whole batch first, merges it into one layer when it
// holds device frames alone, and passes each layer to DrawLayer, which either uses the CPU
// conversion or uploads textures and draws a quad. ConvertAhead can hand over a request earlier,
// and PlanAhead decides whether it qualifies. The constructor makes the context current for
// itself; the drawing methods do not, so their caller must have done so.
constexpr std::uint64_t kEverything = std::numeric_limits<std::uint64_t>::max();

// Makes the display's context current for the scope and then the one that
// was current before.
class ScopedContext {
public:
    explicit ScopedContext(OpenGLContext& context)
        : mPrevious(lpsys::CurrentGLBinding()), mMade(context.MakeCurrent()) {}
    // Restores the earlier binding even when the display's context could not be made current.
    ~ScopedContext() { lpsys::MakeGLContextCurrent(mPrevious.drawable, mPrevious.context); }
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;

    // The display's context could be made current.
    bool IsCurrent() const { return mMade; }

private:
    // Declared before mMade because members are initialised in declaration order: the old binding
    // must be read before MakeCurrent replaces it.
    lpsys::GLBinding mPrevious;
    bool mMade;
};

// Holds the device's exclusive access for the scope; nothing without one.
class ScopedExclusiveAccess {
public:
    explicit ScopedExclusiveAccess(const boost::shared_ptr<DK::Device>& device) : mDevice(device) {
        if (mDevice) mDevice->AcquireExclusiveAccess();
    }
    ~ScopedExclusiveAccess() {
        if (mDevice) mDevice->ReleaseExclusiveAccess();
    }
    ScopedExclusiveAccess(const ScopedExclusiveAccess&) = delete;
    ScopedExclusiveAccess& operator=(const ScopedExclusiveAccess&) = delete;

private:
    // A shared reference, so the device outlives the scope that has to release its access.
    boost::shared_ptr<DK::Device> mDevice;
};

}  // namespace

FrameDisplay::FrameDisplay(const boost::shared_ptr<DK::Device>& device,
                           const boost::shared_ptr<OpenGLContext>& context)
    : mBufferPool(BufferPool::Create(BufferPoolManager(DisplayCudaDriver()))),
      mTexturePool(TexturePool::Create()),
      mPlaneTexturePool(PlaneTexturePool::Create()),
      mDevice(device),
      mContext(context) {
    {
        // Shaders can only be built in a current context. If that fails, the display is still
        // constructed, but without built shader tables.
        const ScopedContext current(*mContext);
        if (current.IsCurrent()) {
            mShaders = BuildShaderTables(mContext->GetCapabilities());
            mCPUConversion = UsesCPUConversion(*mContext);
            RecordFramePath(*mContext, mCPUConversion);
            // The conversion threads start with the first surface, not at its
            // first frame.
            if (mCPUConversion) {
                convert::BandPool::Shared();
                ConversionThreads::Shared();
            }
        }
    }
    mHostFormats = {qrvmediatypes::kPixelFormat_BGRA_4444_8u,
                    qrvmediatypes::kPixelFormat_BGRX_4444_8u};
    // A further host format is accepted for each conversion shader, so this runs after the tables
    // are built.
    for (const auto& entry : mShaders.conversions) mHostFormats.push_back(entry.first);
    mDeviceFormats = {qrvmediatypes::kPixelFormat_GPU_BGRA_4444_16f,
                      qrvmediatypes::kPixelFormat_GPU_BGRA_4444_32f,
                      qrvmediatypes::kPixelFormat_Any};
    // Created last because its callback reads mHostFormats, which must be complete by then.
    // Without CPU conversion mAhead stays null and ConvertAhead does nothing.
    if (mCPUConversion) {
        mAhead = std::make_unique<ConversionAhead>(
            [this](const FrameDrawRequest& request, ZL::ParamRect<CRect> viewport) {
                return PlanAhead(request, viewport);
            });
    }
}

void FrameDisplay::ConvertAhead(const FrameDrawRequest& request, ZL::ParamRect<CRect> viewport,
                                bool replacesWaiting) {
    if (mAhead) mAhead->Hand(request, viewport, replacesWaiting);
}

// Plans the conversion of a request that has not been drawn yet. An empty result means only that
// nothing is done ahead; the frame still takes the normal way through DrawFrames.
std::optional<ConversionPlan> FrameDisplay::PlanAhead(const FrameDrawRequest& request,
                                                      ZL::ParamRect<CRect> viewport) const {
    const ZL::InterfaceRef<FK::IVideoFrame>& frame = request.frame;
    if (!frame || request.vrContext || viewport.IsEmpty()) return std::nullopt;
    const PixelFormat format = frame->GetPixelFormat();
    if (IsDevicePixelFormat(format) || !IsCPUConvertible(format)) return std::nullopt;
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    const HostPreparation preparation = PlanHostPreparation(
        format, bounds.Width(), bounds.Height(), frame->GetFieldType(), request.fieldDisplay,
        request.quality, mHostFormats, mContext->GetMaxTextureSize());
    // If preparation would replace or deinterlace the frame, the drawn frame would differ from
    // this one and work done ahead would be for the wrong pixels.
    if (!preparation.keep || preparation.deinterlace) return std::nullopt;
    // Rows copied into whole pairs are the display thread's to copy.
    const LayerConversion conversion = PlanLayerConversion(request, viewport, *mContext, nullptr);
    if (conversion.failed) return std::nullopt;
    return conversion.plan;
}

FrameDisplay::~FrameDisplay() {
    // No pool can free this many bytes, so the request empties every cache slot. Objects still
    // handed out keep their pool alive and go back to it later.
    PurgeCachedMemory(kEverything);
}

// Asks the pools in turn, each only for what is still lacking: if 100 bytes are wanted and the
// buffers free 60, the textures are asked for 40. The result can exceed the request because whole
// objects are destroyed.
std::uint64_t FrameDisplay::PurgeCachedMemory(std::uint64_t bytes) {
    if (bytes == 0) return 0;
    std::uint64_t freed = mBufferPool->Purge(bytes);
    if (freed < bytes) freed += mTexturePool->Purge(bytes - freed);
    if (freed < bytes) freed += mPlaneTexturePool->Purge(bytes - freed);
    return freed;
}

std::vector<PixelFormat> FrameDisplay::GetSupportedPixelFormats() const {
    return mDevice ? mDeviceFormats : mHostFormats;
}

void FrameDisplay::RequireDrawable(const ZL::InterfaceRef<FK::IVideoFrame>& frame) const {
    if (frame && !IsDevicePixelFormat(frame->GetPixelFormat())) RequireHostFrameInterfaces(frame);
}

// Returns the frame to draw and may rewrite the request on the way. A null frame is an error on a
// display with a device; without one it gives an empty result, which makes DrawFrames stop before
// drawing.
ZL::InterfaceRef<FK::IVideoFrame> FrameDisplay::PrepareFrame(FrameDrawRequest& request, bool single,
                                                             ZL::ParamRect<CRect> viewport) const {
    if (!request.frame) {
        if (mDevice) throw ZL::NullInterfaceException();
        return {};
    }
    if (IsDevicePixelFormat(request.frame->GetPixelFormat()))
        return PrepareDeviceFrame(request, viewport, single, mDevice,
                                  mContext->GetMaxTextureSize());
    return PrepareHostFrame(request, viewport, mHostFormats, mContext->GetMaxTextureSize());
}

void FrameDisplay::DrawFrames(std::vector<FrameDrawRequest>& requests,
                              ZL::ParamRect<CRect> viewport) {
    // Declared first so that it is released last, after the prepared frames and layers are gone,
    // on every return path.
    ScopedExclusiveAccess access(mDevice);
    // Preparation changes frames and destination rectangles, so it works on a copy. If preparing
    // or compositing fails, the caller's requests are still unchanged and queued.
    std::vector<FrameDrawRequest> prepared = requests;
    // Device frames stay device frames and host frames host frames: a batch
    // of device frames alone is composed on the device, any other batch is
    // drawn frame by frame, each frame then drawn as it would be alone.
    const bool allDevice =
        std::all_of(prepared.begin(), prepared.end(), [](const FrameDrawRequest& request) {
            return request.frame && IsDevicePixelFormat(request.frame->GetPixelFormat());
        });
    for (FrameDrawRequest& request : prepared) {
        // Two device frames are both prepared as layers of one picture, while a device frame next
        // to a host frame is prepared as if it were alone.
        request.frame = PrepareFrame(request, prepared.size() == 1 || !allDevice, viewport);
        if (!request.frame) return;
    }
    std::vector<FrameDrawRequest> layers;
    for (const FrameDrawRequest& request : prepared) {
        if (layers.empty() || !allDevice) {
            // Blends each later frame, in queue order, into the first one, so three device frames
            // end as one layer. With a device, preparation has composed each of them into its own
            // viewport-sized frame, so the sizes match and no source frame is overwritten.
            layers.push_back(request);
        } else if (DK::Composite(request.frame, layers[0].frame, layers[0].frame, 1.0f,
                                 DK::kBlendMode_Normal) < 0) {
            return;
        }
    }
    // From here the requests count as consumed: a layer that fails to draw ends the loop, but the
    // batch is not queued again.
    requests.clear();
    for (const FrameDrawRequest& layer : layers) {
        if (!DrawLayer(layer, viewport)) break;
    }
}

bool FrameDisplay::DrawCheckerboard(ZL::ParamRect<CRect> viewport, ZL::ParamRect<CRect> rect,
                                    int cell, ZL::ParamColor<unsigned long> fore,
                                    ZL::ParamColor<unsigned long> back) {
    // Without a checker program nothing is drawn and the caller is told so.
    if (!mShaders.checker) return false;
    DrawCheckerQuad(*mShaders.checker, viewport, rect, cell, cell, fore, back);
    return true;
}

bool FrameDisplay::DrawLayer(const FrameDrawRequest& layer, ZL::ParamRect<CRect> viewport) {
    const TextureTargets targets{*mContext,
                                 mDevice,
                                 SourceOf(mTexturePool),
                                 SourceOf(mPlaneTexturePool),
                                 SourceOf(mBufferPool),
                                 &mPairRows};
    const qrvmediatypes::PixelFormat format = layer.frame->GetPixelFormat();
    // Formats the CPU can convert leave here, before any DrawState exists; the upload path below
    // serves the remaining host formats and device frames.
    if (mCPUConversion && IsCPUConvertible(format))
        return mConvertedLayers.Draw(layer, viewport, targets, mAhead.get());
    // Lives until the function returns, which keeps the textures bound while the quad is drawn and
    // gives them back to their pools afterwards.
    DrawState state;
    const std::int32_t result =
        IsDevicePixelFormat(layer.frame->GetPixelFormat())
            ? UploadDeviceFrameTexture(layer.frame, state, layer.quality, targets)
            : UploadHostFrameTextures(layer.frame, layer.fieldDisplay, state, targets);
    // A failed upload returns false and ends the batch, whereas a layer without textures returns
    // true so that the layers after it are still drawn.
    if (result < 0) return false;
    // A device frame on a display without a device has no texture to show.
    if (state.textures.empty()) return true;
    // Must come between upload and draw: device conversions may still be writing the texture, and
    // the quad would otherwise sample unfinished pixels.
    WaitForDeviceConversions(state, mDevice);
    DrawTexturedQuad(layer.frame, viewport, layer.sourceRect, layer.quality, state, layer.destRect,
                     mShaders, *mContext);
    return true;
}

FrameDisplayPtr MakeFrameDisplay(const boost::shared_ptr<DK::Device>& device,
                                 const boost::shared_ptr<OpenGLContext>& context) {
    return FrameDisplayPtr(new FrameDisplay(device, context));
}

}  // namespace LP
