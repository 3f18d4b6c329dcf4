// Address ranges whose lost pages read as zeros: a file cut short under its
// mapping makes reads of the pages past its new end fault (SIGBUS); in a
// guarded range the fault is answered with a zeroed page instead, and the
// read goes on. Faults elsewhere end the process as they would without it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace play {

class ZeroFillGuard {
public:
    // Guards the length bytes from start (page-aligned) while the object
    // lives, when one of the few places for ranges is free (IsGuarding).
    // The first guard installs the process's SIGBUS handler.
    ZeroFillGuard(std::uint8_t* start, std::size_t length);
    ~ZeroFillGuard();
    ZeroFillGuard(const ZeroFillGuard&) = delete;
    ZeroFillGuard& operator=(const ZeroFillGuard&) = delete;

    bool IsGuarding() const { return mSlot >= 0; }

private:
    int mSlot = -1;
};

}  // namespace play
