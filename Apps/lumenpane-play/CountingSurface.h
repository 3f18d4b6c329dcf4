// A surface the player puts between itself and the library's surface: every
// operation passes through, and the player's frames that reach a drawing
// pass are counted. That is how the player knows what was drawn when the
// library coalesces requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <Lumenpane/Lumenpane.h>

#include "HostFrame.h"

namespace play {

struct DrawCounter {
    std::atomic<std::int64_t> drawn{0};
    std::atomic<std::int64_t> lastDrawn{-1};
};

// surface seen through a counting wrapper, or null when surface is null or
// lacks the drawing interface. The wrapper shares the counter, so a task
// that draws after the player has gone still counts into live memory.
ZL::InterfaceRef<ISurface> CountDrawing(const ZL::InterfaceRef<ISurface>& surface,
                                        const std::shared_ptr<DrawCounter>& counter);

}  // namespace play
