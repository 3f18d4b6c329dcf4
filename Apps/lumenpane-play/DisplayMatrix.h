// How a stream's display matrix shows its pictures: a turn by quarters and
// a mirror.
#pragma once

#include <array>
#include <cstdint>

namespace play {

struct DisplayTurn {
    // Degrees clockwise: 0, 90, 180 or 270.
    int clockwise = 0;
    // The turned picture is then mirrored left to right.
    bool mirrored = false;
};

// The turn and mirror of matrix, FFmpeg's display matrix (a, b, u, c, d, v,
// x, y, w; 16.16, w 2.30), to the nearest quarter; as stored when the
// matrix gives no angle.
DisplayTurn DisplayTurnOf(const std::array<std::int32_t, 9>& matrix);

}  // namespace play
