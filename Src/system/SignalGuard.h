// Runs a call with the synchronous fault signals (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE) caught on the calling thread, so that a fault inside a driver can
// be turned into an ordinary failure.
#pragma once

#include <cstdint>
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
// destroyed, so guarded code keeps its owning objects outside the guard, or
// has them register a ReleaseOnFault, which the guard runs before it
// returns kCaught.
// Guards nest; the innermost one is asked first. The process's previous
// handlers are back in place once the last guard of any thread has returned.
GuardOutcome RunWithSignalGuard(const std::function<void()>& body, const SignalFilter& filter);

// A release that the calling thread's innermost signal guard runs when a
// fault abandons the frames of the object holding it (innermost
// registration first), so that no lock, connection, context or device that
// the abandoned code owned stays taken. The release must hold copies of
// what it needs, never pointers into its owner: the owner's frame is gone
// when it runs. Without a guard on the thread nothing is registered. The
// owner's normal way out (destroying the object) withdraws it; moving the
// object moves the registration.
class ReleaseOnFault {
public:
    ReleaseOnFault() = default;
    explicit ReleaseOnFault(std::function<void()> release);
    ~ReleaseOnFault();
    ReleaseOnFault(ReleaseOnFault&& other) noexcept;
    ReleaseOnFault& operator=(ReleaseOnFault&& other) noexcept;
    ReleaseOnFault(const ReleaseOnFault&) = delete;
    ReleaseOnFault& operator=(const ReleaseOnFault&) = delete;

private:
    void Withdraw();

    std::uint64_t mId = 0;  // 0: nothing registered
};

// The fault code (qrvcore::utility::exceptions::FaultCode) that a fault
// signal stands for; kFaultUnknown for any other signal.
unsigned FaultCodeOfSignal(int signalNumber);

// Holds mutex (anything with lock and unlock) for the object's life, and
// gives it back also when a fault abandons the holder's frames under a
// signal guard: a lock taken by guarded code never stays taken.
template <typename Mutex>
class FaultSafeLock {
public:
    explicit FaultSafeLock(Mutex& mutex) : mMutex(mutex) {
        mMutex.lock();
        mRelease = ReleaseOnFault([&mutex] { mutex.unlock(); });
    }
    ~FaultSafeLock() {
        mRelease = ReleaseOnFault();
        mMutex.unlock();
    }
    FaultSafeLock(const FaultSafeLock&) = delete;
    FaultSafeLock& operator=(const FaultSafeLock&) = delete;

private:
    Mutex& mMutex;
    ReleaseOnFault mRelease;
};

}  // namespace lpsys
