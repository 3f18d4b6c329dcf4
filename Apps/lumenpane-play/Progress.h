// The progress and summary lines of the player.
#pragma once

#include <optional>
#include <string>

#include "Player.h"
#include "ProcessClock.h"

namespace play {

// "decoded N  submitted N  drawn N  F fps" for the progress display.
std::string ProgressLine(const PlayCounts& counts, double framesPerSecond);

// The span the summary's rates cover: pictures drawn in seconds of wall
// time and cpuSeconds of the process's CPU time.
struct PlaySpan {
    std::int64_t pictures = 0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
};

// The span of playing from start to end with counts: from the first
// picture on the screen (firstShown) when a later one was drawn, which
// leaves the start-up out, else from start.
PlaySpan SpanOfPlaying(const PlayCounts& counts, const ProcessTimes& start,
                       const std::optional<ProcessTimes>& firstShown, const ProcessTimes& end);

// "decoded=N submitted=N drawn=N dropped=N last_submitted=K last_drawn=K
// fps=F cpu_ms_per_frame=C first_picture_ms=M" at the end: dropped are the
// pictures skipped for coming late, fps pictures drawn per second of span,
// CPU milliseconds per picture drawn in it, M the milliseconds from start
// to the first picture on the screen (0 when none was).
std::string SummaryLine(const PlayCounts& counts, const PlaySpan& span, double firstPictureSeconds);

}  // namespace play
