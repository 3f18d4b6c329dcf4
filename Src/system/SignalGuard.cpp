// Implements system/SignalGuard.h.
#include "system/SignalGuard.h"

#include <setjmp.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>
#include <vector>

#include "qrvcore/utility/Exceptions.h"

namespace lpsys {
namespace {

constexpr std::array<int, 4> kGuardedSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

struct GuardFrame {
    sigjmp_buf jump;
    const SignalFilter* filter = nullptr;
    GuardFrame* enclosing = nullptr;
    // Inner guards skipped by a jump to this frame; their handler
    // installations are released when execution lands here.
    volatile int abandonedFrames = 0;
    // The releases registered before this guard began (see ReleaseOnFault).
    std::size_t releaseMark = 0;
};

thread_local GuardFrame* tInnermostFrame = nullptr;

struct RegisteredRelease {
    std::uint64_t id;
    std::function<void()> release;
};

// The thread's registered releases, oldest first; kept on the heap, so they
// outlive the frames that a jump abandons.
thread_local std::vector<RegisteredRelease> tReleases;
thread_local std::uint64_t tLastReleaseId = 0;

// Runs, newest first, the releases registered since mark: their owners'
// frames were abandoned by a jump.
void RunReleasesSince(std::size_t mark) {
    if (mark >= tReleases.size()) return;
    std::vector<RegisteredRelease> abandoned(std::make_move_iterator(tReleases.begin() + mark),
                                             std::make_move_iterator(tReleases.end()));
    tReleases.resize(mark);
    for (auto release = abandoned.rbegin(); release != abandoned.rend(); ++release) {
        if (release->release) release->release();
    }
}

std::mutex gInstallMutex;
int gInstallCount = 0;
std::array<struct sigaction, kGuardedSignals.size()> gPreviousActions;

const struct sigaction* PreviousActionFor(int signalNumber) {
    for (size_t i = 0; i < kGuardedSignals.size(); ++i) {
        if (kGuardedSignals[i] == signalNumber) return &gPreviousActions[i];
    }
    return nullptr;
}

void PassToPreviousHandler(int signalNumber, siginfo_t* info, void* context) {
    const struct sigaction* previous = PreviousActionFor(signalNumber);
    if (previous && (previous->sa_flags & SA_SIGINFO) && previous->sa_sigaction) {
        previous->sa_sigaction(signalNumber, info, context);
        return;
    }
    if (previous && !(previous->sa_flags & SA_SIGINFO) && previous->sa_handler != SIG_DFL &&
        previous->sa_handler != SIG_IGN) {
        previous->sa_handler(signalNumber);
        return;
    }
    // The default action: the signal stays blocked until this handler
    // returns, then ends the process.
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    raise(signalNumber);
}

void HandleFaultSignal(int signalNumber, siginfo_t* info, void* context) {
    int skipped = 0;
    for (GuardFrame* frame = tInnermostFrame; frame; frame = frame->enclosing, ++skipped) {
        if ((*frame->filter)(signalNumber)) {
            frame->abandonedFrames = skipped;
            tInnermostFrame = frame;
            siglongjmp(frame->jump, 1);
        }
    }
    PassToPreviousHandler(signalNumber, info, context);
}

void AcquireHandlers() {
    std::lock_guard<std::mutex> lock(gInstallMutex);
    if (gInstallCount++ > 0) return;
    struct sigaction action = {};
    action.sa_sigaction = HandleFaultSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kGuardedSignals.size(); ++i) {
        sigaction(kGuardedSignals[i], &action, &gPreviousActions[i]);
    }
}

void ReleaseHandlers() {
    std::lock_guard<std::mutex> lock(gInstallMutex);
    if (--gInstallCount > 0) return;
    for (size_t i = 0; i < kGuardedSignals.size(); ++i) {
        sigaction(kGuardedSignals[i], &gPreviousActions[i], nullptr);
    }
}

// Leaves the frame on every way out of the guard, exceptions included.
class FrameExit {
public:
    explicit FrameExit(GuardFrame& frame) : mFrame(frame) {}
    ~FrameExit() {
        tInnermostFrame = mFrame.enclosing;
        // No guard is left to run what was registered: objects that outlive
        // the guard release themselves, and none stays registered.
        if (!tInnermostFrame) tReleases.clear();
        ReleaseHandlers();
    }
    FrameExit(const FrameExit&) = delete;
    FrameExit& operator=(const FrameExit&) = delete;

private:
    GuardFrame& mFrame;
};

}  // namespace

GuardOutcome RunWithSignalGuard(const std::function<void()>& body, const SignalFilter& filter) {
    GuardFrame frame;
    frame.filter = &filter;
    frame.enclosing = tInnermostFrame;
    frame.releaseMark = tReleases.size();
    AcquireHandlers();
    tInnermostFrame = &frame;
    FrameExit exit(frame);
    if (sigsetjmp(frame.jump, 1) != 0) {
        for (int i = 0; i < frame.abandonedFrames; ++i) ReleaseHandlers();
        RunReleasesSince(frame.releaseMark);
        return GuardOutcome::kCaught;
    }
    body();
    return GuardOutcome::kCompleted;
}

ReleaseOnFault::ReleaseOnFault(std::function<void()> release) {
    if (!tInnermostFrame || !release) return;
    mId = ++tLastReleaseId;
    tReleases.push_back(RegisteredRelease{mId, std::move(release)});
}

ReleaseOnFault::~ReleaseOnFault() {
    Withdraw();
}

ReleaseOnFault::ReleaseOnFault(ReleaseOnFault&& other) noexcept
    : mId(std::exchange(other.mId, 0)) {}

ReleaseOnFault& ReleaseOnFault::operator=(ReleaseOnFault&& other) noexcept {
    if (this != &other) {
        Withdraw();
        mId = std::exchange(other.mId, 0);
    }
    return *this;
}

void ReleaseOnFault::Withdraw() {
    if (mId == 0) return;
    const auto found =
        std::find_if(tReleases.rbegin(), tReleases.rend(),
                     [this](const RegisteredRelease& entry) { return entry.id == mId; });
    if (found != tReleases.rend()) tReleases.erase(std::next(found).base());
    mId = 0;
}

unsigned FaultCodeOfSignal(int signalNumber) {
    using namespace qrvcore::utility::exceptions;
    switch (signalNumber) {
        case SIGSEGV:
            return kFaultAccessViolation;
        case SIGBUS:
            return kFaultInPageError;
        case SIGILL:
            return kFaultIllegalInstruction;
        case SIGFPE:
            return kFaultArithmetic;
        default:
            return kFaultUnknown;
    }
}

}  // namespace lpsys
