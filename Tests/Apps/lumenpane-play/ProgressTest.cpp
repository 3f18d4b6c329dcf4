// Tests of the span the summary's rates cover: from the first picture on
// the screen once a later one was drawn, so that start-up is left out.
#include "Progress.h"

#include <gtest/gtest.h>

namespace play {
namespace {

// The cast is needed because a duration in double seconds does not convert implicitly to a clock
// that counts whole ticks. It cuts off any fraction of a tick.
ProcessTimes At(double seconds, double cpuSeconds) {
    return {std::chrono::steady_clock::time_point(
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(seconds))),
            cpuSeconds};
}

TEST(ProgressTest, TheSpanStartsAtTheFirstPictureOnTheScreenWhenAnotherFollowedIt) {
    // With a later picture drawn, the span runs from firstShown: 12.0 - 10.5 = 1.5 s, 3.5 - 1.5 =
    // 2.0 s of CPU and 101 - 1 = 100 pictures. Otherwise it runs from start: 2.0 s and 2.5 s.
    const ProcessTimes start = At(10.0, 1.0), end = At(12.0, 3.5);
    const struct {
        const char* name;
        std::int64_t drawn;
        std::optional<ProcessTimes> firstShown;
        PlaySpan span;
    } kCases[] = {
        {"pictures after the first", 101, At(10.5, 1.5), {100, 1.5, 2.0}},
        {"the first picture alone", 1, At(10.5, 1.5), {1, 2.0, 2.5}},
        {"no picture on the screen", 0, std::nullopt, {0, 2.0, 2.5}},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        PlayCounts counts;
        counts.drawn = testCase.drawn;
        const PlaySpan span = SpanOfPlaying(counts, start, testCase.firstShown, end);
        EXPECT_EQ(span.pictures, testCase.span.pictures);
        // Looser than the CPU check because these seconds went through clock ticks.
        EXPECT_NEAR(span.seconds, testCase.span.seconds, 1e-6);
        EXPECT_NEAR(span.cpuSeconds, testCase.span.cpuSeconds, 1e-9);
    }
}

TEST(ProgressTest, TheSummaryLineGivesTheSpansRatesAndTheTimeToTheFirstPicture) {
    PlayCounts counts;
    counts.decoded = counts.submitted = counts.drawn = 101;
    counts.lastSubmitted = counts.lastDrawn = 100;
    // The rates use the span's 100 pictures, not the 101 drawn: 100 / 0.5 s = 200 fps, and 0.25 s
    // / 100 = 2.5 ms each.
    EXPECT_EQ(SummaryLine(counts, {100, 0.5, 0.25}, 0.0184),
              "decoded=101 submitted=101 drawn=101 dropped=0 last_submitted=100 last_drawn=100 "
              "fps=200.00 cpu_ms_per_frame=2.50 first_picture_ms=18.4");
}

}  // namespace
}  // namespace play
