// Implements surface/OpenGLContext.h.
#include "surface/OpenGLContext.h"

#include <GL/glew.h>

#include <cstdio>
#include <utility>

#include "monitors/MonitorTable.h"
#include "qrvcore/debug/DebugDatabase.h"
#include "surface/GLDecisions.h"
#include "surface/GLEntryPoints.h"

namespace LP {
namespace {

// Builds a GL context in stages: load the entry points, find a drawable and a matching config,
// create the rendering context, make it current, then set the swap interval and read the driver's
// limits. The drawable is the creator's window, a child laid over it when the visuals differ, or a
// small window the context owns. A stage that fails leaves the drawable or the rendering context
// empty, and MakeCurrent and SwapBuffers test for both before they touch GLX.
constexpr char kDisableTenBitSwitch[] = "LP.Disable10BitSupport";
constexpr char kForceVsyncSwitch[] = "LP.ForceEnableVsync";
constexpr unsigned kOwnWindowEdge = 8;
constexpr char kOwnWindowTitle[] = "Monitor";
constexpr char kChildWindowClass[] = "LP::OpenGLChildWindow";

bool IsSwitchSet(const char* key) {
    return qrvcore::debug::DebugDatabase::Instance().IsSet(key);
}

}  // namespace

const char* CurrentGLString(unsigned int name) {
    return reinterpret_cast<const char*>(glGetString(name));
}

OpenGLContext::OpenGLContext(HWND window, int monitorIndex, lpsys::GLContextHandle share,
                             unsigned capabilities)
    : mWindow(window),
      mMonitorIndex(ContextMonitorIndex(monitorIndex)),
      mCapabilities(capabilities),
      mMaxTextureSize(kDefaultMaxTextureSize) {
    // Every context's users find the extension entry points loaded, on
    // whichever thread the context is made.
    InitializeGLEntryPoints();
    // Without a config the rendering context stays empty, so MakeCurrent below fails and the
    // constructor ends with the default limits.
    if (auto config = PrepareDrawable()) mRenderingContext = lpsys::GLContext(*config, share);
    if (!MakeCurrent()) return;
    // From here on the new context is current, which the glGet calls in ReadLimits depend on.
    SetSwapInterval();
    ReadLimits();
}

// Members go in reverse order of declaration: the rendering context first, then the child window
// and the context's own window, and the X connection last.
OpenGLContext::~OpenGLContext() = default;

std::optional<lpsys::GLConfig> OpenGLContext::PrepareDrawable() {
    const bool windowFromCreator = mWindow != 0;
    if (!windowFromCreator) {
        auto config = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard);
        // The own window is created with this config's visual, so it is the drawable itself and
        // never needs a child.
        if (config) CreateOwnWindow(*config);
        return mDrawable ? config : std::nullopt;
    }
    // A window whose visual cannot be read gets no drawable, and the context stays invalid.
    const auto visualId = lpsys::GetWindowVisualId(mWindow);
    if (!visualId) return std::nullopt;
    if (ShouldTryTenBitConfig(mCapabilities, windowFromCreator,
                              IsSwitchSet(kDisableTenBitSwitch))) {
        auto config = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kTenBit, *visualId);
        if (config && AttachDrawable(*config)) {
            // Set only once a drawable of the 10-bit config is attached; otherwise the upload type
            // stays at unsigned bytes for the standard config tried next.
            mUploadType = kGLUnsignedInt10_10_10_2;
            return config;
        }
    }
    // Reached when the 10-bit config was not tried, not found or could not be attached. A failed
    // attach changes no member, so this attempt starts afresh.
    auto config = lpsys::ChooseGLConfig(lpsys::GLConfigKind::kStandard, *visualId);
    if (config && AttachDrawable(*config)) return config;
    return std::nullopt;
}

void OpenGLContext::CreateOwnWindow(const lpsys::GLConfig& config) {
    const std::optional<MonitorEntry> entry = MonitorTableEntry(mMonitorIndex);
    // A monitor index without a table entry gives a default rectangle as the position.
    const ZL::ParamRect<CRect> monitor = entry ? entry->rect : ZL::ParamRect<CRect>();
    char className[64];
    // The object's address keeps the class names of contexts alive at the same time apart.
    std::snprintf(className, sizeof className, "OpenGL%p%d", static_cast<const void*>(this),
                  mMonitorIndex);
    lpsys::WindowOptions options;
    options.className = className;
    options.title = kOwnWindowTitle;
    options.x = monitor.left;
    options.y = monitor.top;
    options.width = kOwnWindowEdge;
    options.height = kOwnWindowEdge;
    options.visualId = config.VisualId();
    mOwnWindow = lpsys::OwnedWindow(options);
    mWindow = mOwnWindow.Get();
    mDrawable = mWindow;
}

// An X window's visual is fixed when it is made: a window of another visual
// gets a child window of the config's visual that covers it and leaves its
// input to the window.
bool OpenGLContext::AttachDrawable(const lpsys::GLConfig& config) {
    const auto visualId = lpsys::GetWindowVisualId(mWindow);
    if (!visualId) return false;
    // With equal visuals GL can draw into the window directly and no child is needed.
    if (*visualId == config.VisualId()) {
        mDrawable = mWindow;
        return true;
    }
    // The child is made in the window's present size; UpdateWindow has to be called to follow
    // later changes.
    const auto size = lpsys::GetWindowClientSize(mWindow);
    if (!size) return false;
    lpsys::WindowOptions options;
    options.className = kChildWindowClass;
    options.parent = mWindow;
    options.width = size->width;
    options.height = size->height;
    options.takesFocus = false;
    options.mapped = true;
    options.visualId = config.VisualId();
    lpsys::OwnedWindow child(options);
    if (!child) return false;
    // Stored only after its creation succeeded, so a failure above leaves the members as they
    // were.
    mChildWindow = std::move(child);
    mDrawable = mChildWindow.Get();
    return true;
}

void OpenGLContext::SetSwapInterval() {
    const auto interval =
        ChooseSwapInterval(lpsys::GetSwapControl() != lpsys::SwapControl::kNone,
                           lpsys::IsCompositorRunning(), IsSwitchSet(kForceVsyncSwitch));
    // An empty choice leaves the driver's own interval untouched, whereas 0 is set explicitly and
    // turns the wait off.
    if (interval) lpsys::SetSwapInterval(mDrawable, *interval);
}

void OpenGLContext::ReadLimits() {
    // Must come before the texture size, which is reduced according to this flag.
    mNonPowerOfTwo = SupportsNonPowerOfTwoTextures(
        CurrentGLString(GL_EXTENSIONS), CurrentGLString(GL_VENDOR), CurrentGLString(GL_VERSION));
    mSoftwareRenderer = IsSoftwareRenderer(CurrentGLString(GL_RENDERER));
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    // size stays 0 when the query writes nothing; the default limit is then kept.
    if (size > 0)
        mMaxTextureSize = UsableMaxTextureSize(static_cast<unsigned>(size), mNonPowerOfTwo);
}

bool OpenGLContext::MakeCurrent() {
    return IsValid() && lpsys::MakeGLContextCurrent(mDrawable, mRenderingContext.Handle());
}

void OpenGLContext::SwapBuffers() {
    if (IsValid()) lpsys::SwapGLBuffers(mDrawable);
}

void OpenGLContext::UpdateWindow() {
    // Only a child window has to be resized; a drawable that is the window itself already has its
    // size.
    if (!mChildWindow) return;
    if (const auto size = lpsys::GetWindowClientSize(mWindow)) {
        lpsys::MoveResizeWindow(mChildWindow.Get(),
                                lpsys::Rect{0, 0, static_cast<std::int32_t>(size->width),
                                            static_cast<std::int32_t>(size->height)});
    }
}

bool OpenGLContext::IsValid() const {
    return mDrawable != 0 && mRenderingContext;
}

ZL::ParamRect<CRect> OpenGLContext::GetTextureRect(ZL::ParamRect<CRect> rect) const {
    if (mNonPowerOfTwo) return rect;
    // Each edge is rounded by itself, so (0, 0, 1920, 1080) becomes (0, 0, 2048, 2048).
    return ZL::ParamRect<CRect>(RoundUpToPowerOfTwo(rect.left), RoundUpToPowerOfTwo(rect.top),
                                RoundUpToPowerOfTwo(rect.right), RoundUpToPowerOfTwo(rect.bottom));
}

}  // namespace LP
