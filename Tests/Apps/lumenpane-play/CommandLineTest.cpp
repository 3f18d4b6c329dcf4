// Tests of the player's command line and its default usage-log path.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <map>

namespace play {
namespace {

TEST(CommandLine, AcceptsEveryOptionAndKeepsItsValue) {
    std::string error;
    const auto options =
        ParseCommandLine({"--raw", "1920x1080:uyvy422:30000/1001", "--fast", "--seconds", "2.5",
                          "--usage-log", "/tmp/u.jsonl", "clip.raw"},
                         error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->file, "clip.raw");
    ASSERT_TRUE(options->raw);
    EXPECT_EQ(options->raw->width, 1920);
    EXPECT_EQ(options->raw->height, 1080);
    EXPECT_EQ(options->raw->pixelFormat, "uyvy422");
    EXPECT_EQ(options->raw->frameRate.num, 30000);
    EXPECT_EQ(options->raw->frameRate.den, 1001);
    EXPECT_TRUE(options->fast);
    EXPECT_DOUBLE_EQ(options->seconds, 2.5);
    EXPECT_EQ(options->usageLog, "/tmp/u.jsonl");
}

TEST(CommandLine, NoArgumentsPlaysTheBuiltInClipPaced) {
    std::string error;
    const auto options = ParseCommandLine({}, error);
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->file.empty());
    EXPECT_FALSE(options->fast);
    EXPECT_TRUE(options->snapshot.empty());
}

TEST(CommandLine, SnapshotTakesAFrameNumber) {
    std::string error;
    const auto options = ParseCommandLine({"--snapshot", "out.png", "--frame", "42"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->snapshot, "out.png");
    EXPECT_EQ(options->snapshotFrame, 42);
}

TEST(CommandLine, StartTakesSecondsOrAClockTimeAndTheEndsTheirSwitches) {
    std::string error;
    const auto options = ParseCommandLine({"--start", "1:02.5", "--loop", "a.mkv"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_DOUBLE_EQ(options->start, 62.5);
    EXPECT_TRUE(options->loop);
    EXPECT_FALSE(options->keepOpen);
    const auto open = ParseCommandLine({"--keep-open", "--start", "7", "a.mkv"}, error);
    ASSERT_TRUE(open) << error;
    EXPECT_DOUBLE_EQ(open->start, 7.0);
    EXPECT_TRUE(open->keepOpen);
}

TEST(CommandLine, RawWithoutRateTakesTwentyFive) {
    std::string error;
    const auto options = ParseCommandLine({"--raw", "64x32:yuv420p", "a.raw"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->raw->frameRate.num, 25);
    EXPECT_EQ(options->raw->frameRate.den, 1);
}

TEST(CommandLine, RejectsBadCommandLinesWithOneLine) {
    const struct {
        std::vector<std::string> arguments;
        const char* errorPart;
    } kCases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"a.mkv", "b.mkv"}, "only one file"},
        {{"--raw"}, "--raw needs a value"},
        {{"--raw", "1920x1080:uyvy422"}, "--raw needs a FILE"},
        {{"--raw", "1920by1080:uyvy422", "a"}, "WIDTHxHEIGHT:PIXFMT"},
        {{"--raw", "0x1080:uyvy422", "a"}, "must be positive"},
        {{"--raw", "64x64:yuv420p:0", "a"}, "must be positive"},
        {{"--raw", "64x64:notaformat", "a"}, "no pixel format \"notaformat\""},
        {{"--frame", "3"}, "--frame goes with --snapshot"},
        {{"--snapshot", "a.png", "--frame", "-1"}, "a number of 0 or more"},
        {{"--seconds", "soon"}, "a number of 0 or more"},
        {{"--fast", "--snapshot", "a.png"}, "do not go together"},
        {{"--start"}, "--start needs a value"},
        {{"--start", "1:75"}, "--start wants seconds or [[HH:]MM:]SS[.mmm]"},
        {{"--start", "-3"}, "--start wants seconds"},
        {{"--loop", "--keep-open"}, "--loop and --keep-open do not go together"},
        {{"--loop", "--snapshot", "a.png"}, "--loop does not go with --snapshot"},
        {{"--keep-open", "--snapshot", "a.png"}, "--keep-open does not go with --snapshot"},
    };
    for (const auto& testCase : kCases) {
        std::string joined;
        for (const auto& argument : testCase.arguments) joined += argument + " ";
        SCOPED_TRACE(joined);
        std::string error;
        EXPECT_FALSE(ParseCommandLine(testCase.arguments, error));
        EXPECT_NE(error.find(testCase.errorPart), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(CommandLine, UsageLogLivesUnderTheDataHome) {
    const struct {
        std::map<std::string, std::string> environment;
        const char* path;
    } kCases[] = {
        {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/u"}}, "/data/Lumenpane/usage.jsonl"},
        {{{"HOME", "/home/u"}}, "/home/u/.local/share/Lumenpane/usage.jsonl"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
         "/home/u/.local/share/Lumenpane/usage.jsonl"},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.path);
        const auto lookup = [&](const char* name) -> std::string {
            const auto found = testCase.environment.find(name);
            return found == testCase.environment.end() ? std::string() : found->second;
        };
        EXPECT_EQ(DefaultUsageLogPath(lookup), testCase.path);
    }
}

}  // namespace
}  // namespace play
