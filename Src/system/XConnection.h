// The library's own connection to the X server named by DISPLAY.
//
// The connection is counted: the first StartXConnection opens it (calling
// XInitThreads first), installs the error handler that turns the library's X
// errors into failed calls, and starts the event thread; the last
// StopXConnection stops the event thread and closes the connection, so that
// nothing of it outlives the last stop. Calls of the other lpsys headers made
// while the connection is closed do nothing and answer their failure value.
//
// The last stop waits for a window procedure that is running (see
// EventThread.h): call it holding no lock that a procedure takes. Starts and
// stops made on the event thread itself are not counted; the connection is
// open for as long as a procedure runs.
#pragma once

#include <cstdint>

#include "qrvcore/Types.h"
#include "system/SignalGuard.h"

namespace lpsys {

// True when the connection is open after the call. Pair every call with
// StopXConnection, including one that returned false.
bool StartXConnection();
void StopXConnection();

bool IsXConnectionOpen();

// Changes every time the connection is opened; 0 while it is closed. Objects
// that hold X resources remember it so that they never touch a later
// connection with the ids of an earlier one.
std::uint64_t XConnectionGeneration();

// Flushes and waits until the server has processed every request.
void SyncX();

// Holds one start of the connection for its lifetime (also when a fault
// abandons its owner under a signal guard).
class XConnectionUse {
public:
    XConnectionUse() : mOpen(StartXConnection()), mRelease([] { StopXConnection(); }) {}
    ~XConnectionUse() { StopXConnection(); }
    XConnectionUse(const XConnectionUse&) = delete;
    XConnectionUse& operator=(const XConnectionUse&) = delete;

    bool IsOpen() const { return mOpen; }

private:
    bool mOpen;
    ReleaseOnFault mRelease;
};

}  // namespace lpsys
