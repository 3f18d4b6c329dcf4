// Progress: the player's progress and summary texts.
#include "Progress.h"

#include <cstdio>

namespace play {

// Turns the player's counts and clock readings into one-line texts. SpanOfPlaying first settles
// which stretch of playing counts and how many pictures fall in it; SummaryLine then divides that
// PlaySpan into rates, while ProgressLine takes a rate already worked out. The functions keep no
// state between calls.
std::string ProgressLine(const PlayCounts& counts, double framesPerSecond) {
    char text[160];
    std::snprintf(text, sizeof text, "decoded %lld  submitted %lld  drawn %lld  %.1f fps",
                  static_cast<long long>(counts.decoded), static_cast<long long>(counts.submitted),
                  static_cast<long long>(counts.drawn), framesPerSecond);
    return text;
}

PlaySpan SpanOfPlaying(const PlayCounts& counts, const ProcessTimes& start,
                       const std::optional<ProcessTimes>& firstShown, const ProcessTimes& end) {
    // One drawn picture leaves no interval after the first showing, so a rate from there needs at
    // least two.
    const bool fromFirst = firstShown && counts.drawn >= 2;
    const ProcessTimes& from = fromFirst ? *firstShown : start;
    // The picture at the starting moment is not counted: 101 drawn, with the last 4 s after the
    // first, give 100 / 4 = 25 fps.
    return {fromFirst ? counts.drawn - 1 : counts.drawn,
            std::chrono::duration<double>(end.wall - from.wall).count(),
            end.cpuSeconds - from.cpuSeconds};
}

std::string SummaryLine(const PlayCounts& counts, const PlaySpan& span,
                        double firstPictureSeconds) {
    // An empty span gives 0 rather than a division by zero; the next line guards its own divisor
    // likewise.
    const double fps = span.seconds > 0.0 ? span.pictures / span.seconds : 0.0;
    const double cpuPerFrame = span.pictures > 0 ? span.cpuSeconds * 1000.0 / span.pictures : 0.0;
    char text[288];
    std::snprintf(text, sizeof text,
                  "decoded=%lld submitted=%lld drawn=%lld dropped=%lld last_submitted=%lld "
                  "last_drawn=%lld fps=%.2f cpu_ms_per_frame=%.2f first_picture_ms=%.1f",
                  static_cast<long long>(counts.decoded), static_cast<long long>(counts.submitted),
                  static_cast<long long>(counts.drawn), static_cast<long long>(counts.dropped),
                  static_cast<long long>(counts.lastSubmitted),
                  static_cast<long long>(counts.lastDrawn), fps, cpuPerFrame,
                  firstPictureSeconds * 1000.0);
    return text;
}

}  // namespace play
