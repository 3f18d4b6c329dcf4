// Catches the X errors of the requests made on the calling thread while the
// trap lives. The trap holds the connection's lock, so no other thread's
// requests fall between its first and last request; do not wait for another
// thread while a trap lives.
#pragma once

#include "system/SignalGuard.h"

namespace lpsys {

class XErrorTrap {
public:
    XErrorTrap();
    // Waits for the trapped requests, so their errors never reach anyone.
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the requests made so far and answers whether any of them
    // failed. Also true when the connection is not open or the server is
    // gone.
    bool Failed();
    // The X error code of the first failed request, 0 when none failed.
    int FirstErrorCode();

private:
    void Collect();

    void* mDisplay = nullptr;
    unsigned long mFirstSerial = 0;
    XErrorTrap* mOuter = nullptr;
    int mFirstErrorCode = 0;
    // Gives the connection's lock back when a fault abandons the trap.
    ReleaseOnFault mRelease;
    friend struct XErrorTrapAccess;
};

}  // namespace lpsys
