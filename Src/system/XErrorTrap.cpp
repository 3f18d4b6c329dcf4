// Implements system/XErrorTrap.h.
#include "system/XErrorTrap.h"

#include <X11/Xlib.h>

#include "system/XDisplay.h"

namespace lpsys {
namespace {

// The innermost trap of the calling thread. While a trap lives its thread
// holds the display lock, so the errors of its requests are read by that
// thread, which is where the error handler runs.
thread_local XErrorTrap* tInnermostTrap = nullptr;

}  // namespace

struct XErrorTrapAccess {
    static void Record(XErrorTrap& trap, const XErrorEvent& error) {
        if (error.serial >= trap.mFirstSerial && trap.mFirstErrorCode == 0) {
            trap.mFirstErrorCode = error.error_code;
        }
    }
};

XErrorTrap::XErrorTrap() {
    Display* display = detail::GetDisplay();
    if (!display) return;
    XLockDisplay(display);
    mDisplay = display;
    mFirstSerial = NextRequest(display);
    mOuter = tInnermostTrap;
    tInnermostTrap = this;
    mRelease = ReleaseOnFault([display, outer = mOuter] {
        tInnermostTrap = outer;
        XUnlockDisplay(display);
    });
}

XErrorTrap::~XErrorTrap() {
    if (!mDisplay) return;
    Collect();
    tInnermostTrap = mOuter;
    XUnlockDisplay(static_cast<Display*>(mDisplay));
}

bool XErrorTrap::Failed() {
    if (!mDisplay) return true;
    Collect();
    return mFirstErrorCode != 0 || detail::IsConnectionLost();
}

int XErrorTrap::FirstErrorCode() {
    if (mDisplay) Collect();
    return mFirstErrorCode;
}

void XErrorTrap::Collect() {
    XSync(static_cast<Display*>(mDisplay), False);
}

namespace detail {

void RecordXError(const XErrorEvent& error) {
    if (tInnermostTrap) XErrorTrapAccess::Record(*tInnermostTrap, error);
}

}  // namespace detail
}  // namespace lpsys
