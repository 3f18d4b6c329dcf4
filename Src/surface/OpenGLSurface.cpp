// The OpenGL surface: creation, the drawing pass with its flush rule, fills
// and the release of its GL objects.
#include "surface/OpenGLSurface.h"

#include <GL/glew.h>

#include <atomic>
#include <boost/make_shared.hpp>
#include <limits>
#include <utility>

#include "DK/Device.h"
#include "FK/FrameInterfaces.h"
#include "FK/PlatformWindowManager.h"
#include "monitors/WindowUtilities.h"
#include "surface/OpenGLContext.h"
#include "surface/QuadState.h"
#include "surface/SurfaceDecisions.h"
#include "surface/TexturedFont.h"
#include "surface/TexturedFontDebugText.h"
#include "system/Windows.h"

namespace LP {
namespace {

// Draws video frames and overlays into one window through a GL context and a frame display
// supplied by the creator's setup. A pass runs from BeginDrawing, which takes exclusive access to
// the device, to EndDrawing, which gives it back and swaps buffers. Frames are only queued; a
// flush draws them as one batch before an overlay is painted or the pass ends, so the overlay lies
// on top. The lock guards the display size, scale factor, formats and frame display where other
// threads may ask for them. Releasing the resources drops the context, and the drawing operations
// then return early.
constexpr std::uint64_t kPurgeEverything = std::numeric_limits<std::uint64_t>::max();

// Atomic because surfaces may be made and destroyed on different threads.
std::atomic<std::int32_t> gAliveSurfaces{0};

// The state every surface context keeps: no tests, no blending, no
// lighting, flat shading, colour writes only.
void SetFixedGLState() {
    for (GLenum capability : {GL_ALPHA_TEST, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_DITHER,
                              GL_CULL_FACE, GL_BLEND, GL_LIGHTING})
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glShadeModel(GL_FLAT);
    glStencilMask(0);
}

// Frames of another GPU device are drawn only when they may cross devices.
bool MayDrawOnDevice(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                     const boost::shared_ptr<DK::Device>& device) {
    const auto gpuFrame = ZL::QueryRef<FK::IGPUVideoFrame>(frame);
    // Frames without the GPU interface belong to no device and may be drawn by any surface.
    if (!gpuFrame) return true;
    const auto frameDevice = gpuFrame->GetDevice();
    if (!frameDevice || frameDevice == device) return true;
    return static_cast<bool>(ZL::QueryRef<FK::ICrossDeviceFrame>(frame));
}

void ClearTo(ZL::ParamColor<unsigned long> colour) {
    // Channels of 0 to 255 become 0.0 to 1.0, so 51 gives 0.2. Alpha is fixed at 1, which makes
    // the fill opaque whatever the colour holds.
    glClearColor(colour.Red() / 255.0f, colour.Green() / 255.0f, colour.Blue() / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// An untextured quad in colour, GL units one to one on display's pixels.
void FillQuad(ZL::ParamRect<CRect> display, ZL::ParamColor<unsigned long> colour,
              const GLQuad& quad) {
    QuadDescription description;
    // The projection spans as many units as the viewport has pixels, so the integer vertices below
    // name pixel edges.
    description.projectionWidth = display.Width();
    description.projectionHeight = display.Height();
    description.viewport = {display.left, display.top, display.Width(), display.Height()};
    const ScopedQuadState state(description);
    glColor4f(colour.Red() / 255.0f, colour.Green() / 255.0f, colour.Blue() / 255.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2i(quad.left, quad.bottom);
    glVertex2i(quad.left, quad.top);
    glVertex2i(quad.right, quad.top);
    glVertex2i(quad.right, quad.bottom);
    glEnd();
}

void Fill(ZL::ParamRect<CRect> display, ZL::ParamColor<unsigned long> colour,
          ZL::ParamRect<CRect> rect) {
    // A plan that is neither a clear nor a quad draws nothing.
    const FillPlan plan = PlanFill(display, rect);
    if (plan.kind == FillPlan::kClear)
        ClearTo(colour);
    else if (plan.kind == FillPlan::kQuad)
        FillQuad(display, colour, plan.quad);
}

// An OpenCL device's offscreen context, whose objects (the pooled textures
// of its frames) the surface's context must see; null for other devices.
lpsys::GLContextHandle ShareContextOf(const boost::shared_ptr<DK::Device>& device) {
    if (!device || device->GetFramework() != DK::kDeviceFramework_OpenCL) return nullptr;
    // Exclusive access is held only while the handle is read and ends with the return.
    DK::ScopedExclusiveAccess access(*device);
    return device->GetOffscreenOpenGLContextHandle();
}

}  // namespace

ZL::InterfaceRef<ISurface> OpenGLSurface::Create(HWND window,
                                                 const boost::shared_ptr<DK::Device>& device,
                                                 const OpenGLSurfaceSetup& setup) {
    // The hold on the window is taken before anything is built on it; ReleaseResources gives it
    // back. A refused window yields an empty reference and no surface.
    if (!FK::PlatformWindowManager::AddDependency(window)) return {};
    ZL::InterfaceRef<OpenGLSurface> surface(new OpenGLSurface(window, device, setup.executor));
    surface->CreateResources(setup);
    return ZL::InterfaceRef<ISurface>(surface);
}

OpenGLSurface::OpenGLSurface(HWND window, const boost::shared_ptr<DK::Device>& device,
                             qrvcore::threads::AsyncThreadedExecutorPtr executor)
    : mWindow(window), mDevice(device), mExecutor(std::move(executor)) {
    ++gAliveSurfaces;
}

OpenGLSurface::~OpenGLSurface() {
    // Does nothing when the resources were already released explicitly, because the context is
    // then empty.
    ReleaseResources();
    --gAliveSurfaces;
}

std::int32_t OpenGLSurface::AliveCount() {
    return gAliveSurfaces.load();
}

void OpenGLSurface::CreateResources(const OpenGLSurfaceSetup& setup) {
    // Sharing is settled when the context is created, so the device's handle has to be fetched
    // before it.
    mContext =
        boost::make_shared<OpenGLContext>(mWindow, 0, ShareContextOf(mDevice), setup.capabilities);
    // GL work goes only to this context, never to one left current.
    const bool current = mContext->MakeCurrent();
    // Making the font needs a current context. Without one the surface has no font, and
    // DrawDebugText paints no text.
    if (current) mFont = CreateBuiltInFont();
    FrameDisplayPtr display;
    // Both the factory and its result may be empty. The surface then reports no formats and shows
    // no frames, but fills still work.
    if (setup.makeFrameDisplay) display = setup.makeFrameDisplay(mDevice, mContext);
    if (display) {
        qrvcore::threads::ScopedLock guard(mLock, "OpenGLSurface::CreateResources");
        mSupportedFormats = display->GetSupportedPixelFormats();
        mFrameDisplay = display;
    }
    // Set after the font and the frame display are made, so state they change on the way does not
    // outlast these settings.
    if (current) SetFixedGLState();
    UpdateWindow();
}

std::int32_t OpenGLSurface::QueryInterface(const ZL::ZLGUID& id, void** out) {
    if (id == kInterfaceID) {
        *out = static_cast<ISurface*>(this);
        return ZL::kResultOK;
    }
    return QueryListedInterface(id, out);
}

ZL::InterfaceRef<ZLUnknown> OpenGLSurface::GetUnknownRef() {
    return ZL::InterfaceRef<ZLUnknown>(GetUnknown());
}

qrvcore::threads::AsyncThreadedExecutorPtr OpenGLSurface::GetExecutor() {
    return mExecutor;
}

ZL::ParamRect<CRect> OpenGLSurface::GetDisplaySize() {
    qrvcore::threads::ScopedLock guard(mLock, "OpenGLSurface::GetDisplaySize");
    return mDisplayRect;
}

float OpenGLSurface::GetDisplayScaleFactor() {
    qrvcore::threads::ScopedLock guard(mLock, "OpenGLSurface::GetDisplayScaleFactor");
    return mScaleFactor;
}

std::vector<qrvmediatypes::PixelFormat> OpenGLSurface::GetSupportedPixelFormats() {
    qrvcore::threads::ScopedLock guard(mLock, "OpenGLSurface::GetSupportedPixelFormats");
    return mSupportedFormats;
}

boost::shared_ptr<DK::Device> OpenGLSurface::GetDevice() {
    return mDevice;
}

void OpenGLSurface::UpdateWindow() {
    if (!mContext) return;
    mContext->MakeCurrent();
    mContext->UpdateWindow();
    // The window is measured before the lock is taken, so other threads wait only while the
    // results are stored.
    const ZL::ParamRect<CRect> view = WindowRect(mWindow);
    const float factor = ViewScaleFactor(mWindow);
    qrvcore::threads::ScopedLock guard(mLock, "OpenGLSurface::UpdateWindow");
    // Only the size of the view is taken over; its position is dropped and the rectangle's own
    // top-left corner stays.
    mDisplayRect.right = mDisplayRect.left + view.Width();
    mDisplayRect.bottom = mDisplayRect.top + view.Height();
    mScaleFactor = factor;
}

bool OpenGLSurface::IsDisplayThread() {
    return mExecutor && mExecutor->IsExecutorThread();
}

std::uint64_t OpenGLSurface::PurgeCachedMemory(std::uint64_t bytes) {
    if (!mContext) return 0;
    // The frame display may delete GL objects while purging, which acts on whichever context is
    // current.
    mContext->MakeCurrent();
    return mFrameDisplay ? mFrameDisplay->PurgeCachedMemory(bytes) : 0;
}

void OpenGLSurface::BeginDrawing() {
    if (!mContext) return;
    mContext->MakeCurrent();
    // The flag keeps a second BeginDrawing without an EndDrawing from acquiring the device twice,
    // as there will be only one release.
    if (mDevice && !mHoldsPassAccess) {
        mDevice->AcquireExclusiveAccess();
        mHoldsPassAccess = true;
    }
}

void OpenGLSurface::ReleasePassAccess() {
    // The flag is cleared in the same step as it is tested, so each acquire is matched by at most
    // one release.
    if (!std::exchange(mHoldsPassAccess, false)) return;
    mDevice->ReleaseExclusiveAccess();
}

bool OpenGLSurface::CanDraw() const {
    return mContext && mContext->IsValid();
}

void OpenGLSurface::DrawVideoFrame(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                   ZL::ParamRect<float> sourceRect, FieldDisplay fieldDisplay,
                                   qrvmediatypes::RenderQuality quality,
                                   ZL::ParamRect<float> destRect,
                                   ZL::ParamColor<unsigned long> colour,
                                   const boost::shared_ptr<SV::VRDrawContext>& vrContext) {
    if (!CanDraw() || !MayDrawOnDevice(frame, mDevice)) return;
    // Called before the queue is touched: if it raises, the queue is unchanged.
    if (mFrameDisplay) mFrameDisplay->RequireDrawable(frame);
    // While the window has no area only the newest pass's frames wait.
    if (std::exchange(mRequestsFromEarlierPass, false)) mRequests.clear();
    mRequests.push_back(
        FrameDrawRequest{frame, vrContext, sourceRect, fieldDisplay, quality, destRect, colour});
}

void OpenGLSurface::ConvertAhead(const FrameDrawRequest& request, bool replacesWaiting) {
    // ReleaseResources takes the frame display away under this same lock, so it cannot vanish
    // during the hand-over.
    qrvcore::threads::ScopedLock guard(mLock, "OpenGLSurface::ConvertAhead");
    if (mFrameDisplay && !mDisplayRect.IsEmpty())
        mFrameDisplay->ConvertAhead(request, mDisplayRect, replacesWaiting);
}

void OpenGLSurface::Flush() {
    if (!CanDraw() || mRequests.empty() || !mFrameDisplay) return;
    if (mDisplayRect.IsEmpty()) {
        // Frames for a window that is gone can never be shown.
        if (!lpsys::IsWindow(mWindow)) mRequests.clear();
        // The window exists but has no area, for example before it is laid out; the queue is kept
        // for a later flush.
        return;
    }
    // A batch that raised is dropped, so that it cannot raise again.
    try {
        // The requests are passed as they stand in the queue, since the display replaces their
        // frames with prepared ones.
        mFrameDisplay->DrawFrames(mRequests, mDisplayRect);
    } catch (...) {
        mRequests.clear();
        throw;
    }
    mRequests.clear();
}

void OpenGLSurface::DrawFilledRectangle(ZL::ParamColor<unsigned long> colour,
                                        ZL::ParamRect<CRect> rect) {
    if (!CanDraw()) return;
    // One copy of the size serves both the test and the fill, so the two agree even if
    // UpdateWindow runs in between.
    const ZL::ParamRect<CRect> display = GetDisplaySize();
    if (display.IsEmpty()) return;
    // Queued frames must reach the back buffer first, or the later flush would paint them over
    // this fill.
    Flush();
    Fill(display, colour, rect);
}

void OpenGLSurface::DrawDebugText(const std::string& text, ZL::ParamRect<CRect> rect) {
    if (!CanDraw()) return;
    const ZL::ParamRect<CRect> display = GetDisplaySize();
    if (display.IsEmpty()) return;
    // Flushed even when there is no font, so the frames do not depend on the text.
    Flush();
    if (mFont) DrawDebugTextInArea(DebugTextArea(display, rect), display.Height(), text, *mFont);
}

bool OpenGLSurface::DrawCheckerboard(ZL::ParamRect<CRect> rect, int cell,
                                     ZL::ParamColor<unsigned long> fore,
                                     ZL::ParamColor<unsigned long> back) {
    // True here means nothing is left to do; false is kept for a missing checkerboard, so a
    // surface that cannot draw does not look like one without the program.
    if (!CanDraw()) return true;
    const ZL::ParamRect<CRect> display = GetDisplaySize();
    if (display.IsEmpty()) return true;
    Flush();
    return mFrameDisplay && mFrameDisplay->DrawCheckerboard(display, rect, cell, fore, back);
}

void OpenGLSurface::EndDrawing() {
    try {
        Flush();
    } catch (...) {
        // The device must be given back on this path too, or it would stay locked after the pass.
        // The exception also skips the buffer swap.
        ReleasePassAccess();
        throw;
    }
    // Given back before the swap, which may wait for vertical sync, so others can use the device
    // meanwhile.
    ReleasePassAccess();
    // Frames are left over when the flush could not draw them. If A waits from this pass and the
    // next one queues B, DrawVideoFrame drops A first.
    mRequestsFromEarlierPass = !mRequests.empty();
    if (CanDraw()) mContext->SwapBuffers();
}

void OpenGLSurface::ReleaseResources() {
    // A repeated call ends here, so the window's dependency is removed only once.
    if (!mContext) return;
    const boost::shared_ptr<DK::Device> device = mDevice;
    // Held across the whole teardown, because the objects freed below may be shared with the
    // device's context.
    if (device) device->AcquireExclusiveAccess();
    // Comes first because it needs the frame display and also makes the context current for the
    // deletions that follow.
    PurgeCachedMemory(kPurgeEverything);
    mRequests.clear();
    mFont.reset();
    // Taken under the lock that hand-overs hold, destroyed after it.
    FrameDisplayPtr display;
    {
        qrvcore::threads::ScopedLock guard(mLock, "OpenGLSurface::ReleaseResources");
        mSupportedFormats.clear();
        display.swap(mFrameDisplay);
    }
    // Destroyed while the context still exists, since its GL objects can only be freed there.
    display.reset();
    mContext.reset();
    // The hold on the window goes after the surface has let go of the context that draws into it.
    FK::PlatformWindowManager::RemoveDependency(mWindow);
    if (device) device->ReleaseExclusiveAccess();
}

}  // namespace LP
