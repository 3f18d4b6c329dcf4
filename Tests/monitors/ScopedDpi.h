// Sets Xft.dpi in the root window's resource database for the object's
// life, through a host connection, and puts the previous text back.
#pragma once

#include <optional>
#include <string>

#include "support/HostDisplay.h"

namespace lptest {

// Keeps a reference to the host connection, which must outlive it. Objects that overlap must end
// in reverse order, or an older text is put back too early.
class ScopedDpi {
public:
    // The old text is read in the initialiser list, before the body replaces the whole property;
    // mHost must stay declared before mPrevious for that.
    ScopedDpi(HostDisplay& host, int dpi) : mHost(host), mPrevious(ReadResources()) {
        mHost.SetText(mHost.Root(), XA_RESOURCE_MANAGER, "Xft.dpi:\t" + std::to_string(dpi) + "\n");
    }
    ~ScopedDpi() {
        // A property that was absent is deleted again, not left behind as empty text.
        if (mPrevious)
            mHost.SetText(mHost.Root(), XA_RESOURCE_MANAGER, *mPrevious);
        else
            XDeleteProperty(mHost.Get(), mHost.Root(), XA_RESOURCE_MANAGER);
        // Waits until the server has handled the change, so that other connections see it.
        XSync(mHost.Get(), False);
    }
    ScopedDpi(const ScopedDpi&) = delete;
    ScopedDpi& operator=(const ScopedDpi&) = delete;

private:
    std::optional<std::string> ReadResources() {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        std::optional<std::string> text;
        if (XGetWindowProperty(mHost.Get(), mHost.Root(), XA_RESOURCE_MANAGER, 0, 1 << 20, False,
                               XA_STRING, &type, &format, &count, &remaining, &data) == Success &&
            data && format == 8)
            text = std::string(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
        return text;
    }

    HostDisplay& mHost;
    std::optional<std::string> mPrevious;
};

}  // namespace lptest
