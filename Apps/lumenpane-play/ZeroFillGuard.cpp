// ZeroFillGuard: a SIGBUS handler that maps zeroed pages over lost ones.
#include "ZeroFillGuard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace play {
namespace {

constexpr int kSlots = 64;
// The guarded ranges, [start, end); a free slot's start is 0. Read by the
// handler without a lock, so each range's end is set before its start.
std::atomic<std::uintptr_t> gStarts[kSlots];
std::atomic<std::uintptr_t> gEnds[kSlots];
std::atomic<std::uintptr_t> gPageMask{0};
std::mutex gSlotsMutex;
struct sigaction gPrevious {};

bool IsGuarded(std::uintptr_t address) {
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::uintptr_t start = gStarts[slot].load(std::memory_order_acquire);
        if (start != 0 && address >= start && address < gEnds[slot].load()) return true;
    }
    return false;
}

void OnBusFault(int signal, siginfo_t* info, void*) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (signal == SIGBUS && IsGuarded(address)) {
        // The faulting read runs again on the zeroed page.
        void* page = reinterpret_cast<void*>(address & gPageMask.load());
        if (mmap(page, ~gPageMask.load() + 1, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
            return;
    }
    // Not a lost page of ours: as the signal would have done without us.
    sigaction(SIGBUS, &gPrevious, nullptr);
    raise(SIGBUS);
}

void InstallHandler() {
    gPageMask = ~(static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)) - 1);
    struct sigaction action {};
    action.sa_sigaction = OnBusFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &gPrevious);
}

}  // namespace

ZeroFillGuard::ZeroFillGuard(std::uint8_t* start, std::size_t length) {
    static std::once_flag installed;
    std::call_once(installed, InstallHandler);
    std::lock_guard<std::mutex> lock(gSlotsMutex);
    for (int slot = 0; slot < kSlots; ++slot) {
        if (gStarts[slot].load() != 0) continue;
        gEnds[slot].store(reinterpret_cast<std::uintptr_t>(start + length));
        gStarts[slot].store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_release);
        mSlot = slot;
        return;
    }
}

ZeroFillGuard::~ZeroFillGuard() {
    if (mSlot < 0) return;
    std::lock_guard<std::mutex> lock(gSlotsMutex);
    gStarts[mSlot].store(0, std::memory_order_release);
}

}  // namespace play
