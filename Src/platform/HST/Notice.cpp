// Implements HST/Notice.h.
#include "HST/Notice.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "qrvcore/utility/UTF.h"

namespace HST {

namespace {

// Delivers a notice to the handler the host has installed, or to standard error when there is
// none. The handler is shared state guarded by gHandlerMutex: SetNoticeHandler replaces it, and
// ShowNotice calls a copy.
std::mutex gHandlerMutex;
NoticeHandler gHandler;

// Returns a copy made under the lock, so replacing the handler on another thread does not disturb
// a notice in progress.
NoticeHandler CurrentHandler() {
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    return gHandler;
}

void WriteToStandardError(const std::u16string& text, const std::u16string& caption) {
    // Joined into one string so that the whole notice goes out in a single fwrite.
    const std::string line =
        qrvcore::utility::UTF16to8(caption) + ": " + qrvcore::utility::UTF16to8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void SetNoticeHandler(NoticeHandler handler) {
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    gHandler = std::move(handler);
}

void ShowNotice(const std::u16string& text, const std::u16string& caption) {
    // Called outside the lock: the handler may block until the user answers.
    const NoticeHandler handler = CurrentHandler();
    if (handler)
        handler(text, caption);
    else
        WriteToStandardError(text, caption);
}

}  // namespace HST
