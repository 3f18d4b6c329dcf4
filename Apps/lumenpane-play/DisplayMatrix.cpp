// DisplayMatrix: quarter turns and mirrors from a display matrix.
#include "DisplayMatrix.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>

namespace play {

DisplayTurn DisplayTurnOf(const std::array<std::int32_t, 9>& matrix) {
    // A negative determinant is a mirror of the displayed picture: its x
    // column negated gives the turn alone. FFmpeg's angle is
    // counterclockwise.
    const double determinant =
        static_cast<double>(matrix[0]) * matrix[4] - static_cast<double>(matrix[1]) * matrix[3];
    DisplayTurn turn;
    std::array<std::int32_t, 9> unmirrored = matrix;
    if (determinant < 0) {
        turn.mirrored = true;
        for (const int x : {0, 3, 6}) unmirrored[x] = -unmirrored[x];
    }
    const double angle = av_display_rotation_get(unmirrored.data());
    if (!std::isfinite(angle)) return turn;
    const long quarters = std::lround(-angle / 90.0);
    turn.clockwise = static_cast<int>(((quarters % 4) + 4) % 4) * 90;
    return turn;
}

}  // namespace play
