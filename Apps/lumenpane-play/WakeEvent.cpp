// WakeEvent: an eventfd counter.
#include "WakeEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace play {

WakeEvent::WakeEvent() : mDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent() {
    if (mDescriptor >= 0) close(mDescriptor);
}

void WakeEvent::Ring() const {
    const std::uint64_t one = 1;
    if (mDescriptor < 0) return;
    // The descriptor does not block, so a full counter makes the write fail instead of stalling
    // the caller, and it is readable then anyway.
    [[maybe_unused]] const ssize_t written = write(mDescriptor, &one, sizeof one);
}

}  // namespace play
