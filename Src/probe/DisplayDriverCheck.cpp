// Implements probe/DisplayDriverCheck.h.
#include "probe/DisplayDriverCheck.h"

#include <GL/glew.h>

#include <boost/bind/bind.hpp>

#include "HST/Notice.h"
#include "ZL/Messaging.h"
#include "ZL/RegistryKey.h"
#include "ZL/Strings.h"
#include "qrvcore/config/Localizer.h"
#include "qrvui/ui/UI_NodeManager.h"
#include "surface/OpenGLContext.h"

namespace LP {
namespace {

// Detects the system's generic OpenGL driver and shows the user a notice about it at intervals.
// CheckDisplayDriver reads the GL strings while its context exists and posts copies of them to
// CheckForDefaultDriver on the main thread. That call compares vendor and renderer, then reads the
// registry switch, updates the stored start count and decides on the notice. The registry is
// touched only after both texts match.
constexpr const char* kGenericVendor = "Microsoft Corporation";
constexpr const char* kGenericRenderer = "GDI Generic";
constexpr const char16_t* kShowMessageValue = u"ShowDriverUpdateMsg";
constexpr const char16_t* kMessageCountValue = u"DriverUpdateMsgCount";
constexpr const char16_t* kNoticeCaption = u"Halvard Clip Shelf";
constexpr const char* kNoticeTextKey =
    "$$$/QX/DisplayDrivers/MSDefaultDriverFoundMsg=We have detected generic Microsoft's display "
    "driver on "
    "this machine. To get a better and faster playback performance, please update your display "
    "driver.";
constexpr const char* kDriverDetailsKey =
    "$$$/QX/DisplayDrivers/GraphicsDriverTitle=Display driver details :";
constexpr std::uint32_t kNoticeInterval = 5;

std::string GLText(GLenum name) {
    const char* text = CurrentGLString(name);
    // A std::string must not be built from a null pointer. The empty text also never equals the
    // generic vendor, so a failed query ends the check early.
    return text ? text : std::string();
}

bool OpenDriverKey(ZL::RegistryKey& key) {
    return key.Open(ZL::kRegistryRootCurrentUser, ZL::GetRegistryBaseKey(),
                    ZL::kRegistryAccessAll) == 0;
}

// False only when "ShowDriverUpdateMsg" reads 0; a missing value is written
// as 1. A key that does not open leaves the notice on.
bool IsNoticeEnabled() {
    ZL::RegistryKey key;
    if (!OpenDriverKey(key)) return true;
    std::uint32_t show = 0;
    if (key.GetUInt32Value(kShowMessageValue, show) != 0) {
        // From here on the value exists, and setting it to 0 turns the notice off.
        key.SetUInt32Value(kShowMessageValue, 1);
        return true;
    }
    return show != 0;
}

bool HasModalWindow() {
    const auto manager = qrvui::ui::UI_NodeManager::Get(false);
    return manager && manager->HasModalWindow();
}

// The stored start count after this start; 0 when the key does not open or
// holds no count yet. Modal starts keep the count.
std::uint32_t CountStart(bool modal) {
    ZL::RegistryKey key;
    if (!OpenDriverKey(key)) return 0;
    std::uint32_t count = 0;
    std::uint32_t stored = 0;
    // A missing value leaves count at 0, so the first start passes the interval test. After that 0
    // becomes 1, and a stored 4 becomes 5, which passes again; in a modal start the 4 stays 4.
    if (key.GetUInt32Value(kMessageCountValue, stored) == 0) count = modal ? stored : stored + 1;
    key.SetUInt32Value(kMessageCountValue, count);
    return count;
}

void ShowDefaultDriverNotice(const std::string& vendor, const std::string& renderer,
                             const std::string& version) {
    auto& localizer = qrvcore::config::Localizer::Get();
    std::u16string text = localizer.Localize(kNoticeTextKey);
    text += u"\n\n";
    text += localizer.Localize(kDriverDetailsKey);
    text +=
        ZL::MakeString(vendor) + u" - " + ZL::MakeString(renderer) + u" " + ZL::MakeString(version);
    HST::ShowNotice(text, kNoticeCaption);
}

}  // namespace

void CheckDisplayDriver(std::uint32_t mask) {
    OpenGLContext context(0, 0, nullptr, mask);
    // The GLText calls run here, before the post, while context is still alive. The bound call
    // carries its own strings and needs no GL context later.
    ZL::AsyncCallFromMainThread(boost::bind(&CheckForDefaultDriver, GLText(GL_VENDOR),
                                            GLText(GL_RENDERER), GLText(GL_VERSION),
                                            GLText(GL_SHADING_LANGUAGE_VERSION)));
}

void CheckForDefaultDriver(std::string vendor, std::string renderer, std::string version,
                           std::string glslVersion) {
    if (vendor != kGenericVendor || renderer != kGenericRenderer) return;
    if (!IsNoticeEnabled()) return;
    const bool modal = HasModalWindow();
    const std::uint32_t count = CountStart(modal);
    // The modal test is needed beside the count: a stored 5 read in a modal start stays 5 and
    // would pass the interval test by itself.
    if (count % kNoticeInterval == 0 && !modal) ShowDefaultDriverNotice(vendor, renderer, version);
}

}  // namespace LP
