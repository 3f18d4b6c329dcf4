// Runs a call with the synchronous fault signals (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE) caught on the calling thread, so that a fault inside a driver can
// be turned into an ordinary failure.
#pragma once

#include <functional>

namespace lpsys {

// Given the number of the signal that arrived, answers whether the guard
// handles it. A declined signal goes to the next enclosing guard of the
// thread, and finally to the handler that was installed before any guard
// (the default action: the process ends by that signal).
using SignalFilter = std::function<bool(int signalNumber)>;

enum class GuardOutcome { kCompleted, kCaught };

// Runs body. When a fault signal arrives on this thread while body runs and
// filter accepts it, execution resumes here and the result is kCaught. The
// frames of body are abandoned without unwinding: objects they own are not
// destroyed, so guarded code keeps its owning objects outside the guard.
// Guards nest; the innermost one is asked first. The process's previous
// handlers are back in place once the last guard of any thread has returned.
GuardOutcome RunWithSignalGuard(const std::function<void()>& body, const SignalFilter& filter);

// The fault code (qrvcore::utility::exceptions::FaultCode) that a fault
// signal stands for; kFaultUnknown for any other signal.
unsigned FaultCodeOfSignal(int signalNumber);

}  // namespace lpsys
