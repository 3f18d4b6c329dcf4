// The progress and summary lines of the player.
#pragma once

#include <string>

#include "Player.h"

namespace play {

// "decoded N  submitted N  drawn N  F fps" for the progress display.
std::string ProgressLine(const PlayCounts& counts, double framesPerSecond);

// "decoded=N submitted=N drawn=N dropped=N last_submitted=K last_drawn=K
// fps=F cpu_ms_per_frame=C" at the end: dropped are the pictures skipped for
// coming late, fps pictures drawn per second of playing, CPU milliseconds
// per picture drawn.
std::string SummaryLine(const PlayCounts& counts, double seconds, double cpuSeconds);

}  // namespace play
