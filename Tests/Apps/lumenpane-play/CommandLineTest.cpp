// Tests of the player's command line and its default usage-log path.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <map>

namespace play {
namespace {

// Passes argument lists to ParseCommandLine and made-up environments to DefaultUsageLogPath, and
// compares what comes back. The parser answers either a filled options object or an empty result
// with a message in error, so the tests of accepted lines assert the result before reading through
// it and print the message when it is missing. Refused lines are kept in one table, each with a
// fragment of the message it must produce. Accepted lines also pin the defaults and the limits
// that the refusals probe from the other side.
TEST(CommandLine, AcceptsEveryOptionAndKeepsItsValue) {
    std::string error;
    // --snapshot cannot join this list, because it is refused together with --fast.
    const auto options = ParseCommandLine(
        {"--raw", "1920x1080:uyvy422:30000/1001", "--fast", "--seconds", "2.5", "--usage-log",
         "/tmp/u.jsonl", "--no-autorotate", "--strict", "--draw-times", "/tmp/t.txt", "clip.raw"},
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->file, "clip.raw");
    ASSERT_TRUE(options->raw);
    EXPECT_EQ(options->raw->width, 1920);
    EXPECT_EQ(options->raw->height, 1080);
    EXPECT_EQ(options->raw->pixelFormat, "uyvy422");
    // The rate stays a fraction, so 30000/1001 (about 29.97) is compared exactly rather than as a
    // rounded decimal.
    EXPECT_EQ(options->raw->frameRate.num, 30000);
    EXPECT_EQ(options->raw->frameRate.den, 1001);
    EXPECT_TRUE(options->fast);
    EXPECT_DOUBLE_EQ(options->seconds, 2.5);
    EXPECT_EQ(options->usageLog, "/tmp/u.jsonl");
    EXPECT_EQ(options->drawTimes, "/tmp/t.txt");
    EXPECT_FALSE(options->autorotate);
    EXPECT_TRUE(options->strict);
}

// An empty list is valid and leaves the file name empty. Autorotation is on unless --no-autorotate
// clears it.
TEST(CommandLine, NoArgumentsPlaysTheBuiltInClipPaced) {
    std::string error;
    const auto options = ParseCommandLine({}, error);
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->file.empty());
    EXPECT_FALSE(options->fast);
    EXPECT_TRUE(options->snapshot.empty());
    EXPECT_TRUE(options->autorotate);
    EXPECT_FALSE(options->strict);
}

// The extension matches in any letter case. The largest number accepted, 9007199254740991, is 2^53
// - 1; the table of refusals holds the next one, 9007199254740992.
TEST(CommandLine, SnapshotTakesAPngNameAndAWholePictureNumber) {
    const struct {
        const char* file;
        const char* frame;
        std::int64_t expected;
    } kCases[] = {
        {"out.png", "42", 42},
        {"dir/OUT.PNG", "0", 0},
        {"a.Png", "9007199254740991", kMaxPictureNumber},
    };
    for (const auto& testCase : kCases) {
        // The frame text differs in every case, so it is enough to tell which one failed.
        SCOPED_TRACE(testCase.frame);
        std::string error;
        const auto options =
            ParseCommandLine({"--snapshot", testCase.file, "--frame", testCase.frame}, error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->snapshot, testCase.file);
        EXPECT_EQ(options->snapshotFrame, testCase.expected);
    }
}

// A clock time is summed into seconds: 1:02.5 is 1 * 60 + 2.5 = 62.5, while a plain 7 stays 7.0.
// --loop and --keep-open need separate command lines, because the parser refuses them together.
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

// A --raw value that ends after the pixel format is complete; its rate becomes 25/1.
TEST(CommandLine, RawWithoutRateTakesTwentyFive) {
    std::string error;
    const auto options = ParseCommandLine({"--raw", "64x32:yuv420p", "a.raw"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->raw->frameRate.num, 25);
    EXPECT_EQ(options->raw->frameRate.den, 1);
}

TEST(CommandLine, RejectsBadCommandLinesWithOneLine) {
    // Several cases sit just past a limit: a width of 32769, a start of 1000000001 and a frame of
    // 2^53. Others overflow integer types: 2147483648 is 2^31, and the twenty-digit height exceeds
    // 64 bits. These must be reported as out of range, not wrap round to an acceptable value.
    const struct {
        std::vector<std::string> arguments;
        // A fragment of the message, so the wording around it can change without breaking the
        // case.
        const char* errorPart;
    } kCases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"a.mkv", "b.mkv"}, "only one file"},
        {{"--raw"}, "--raw needs a value"},
        {{"--raw", "1920x1080:uyvy422"}, "--raw needs a FILE"},
        {{"--raw", "1920by1080:uyvy422", "a"}, "WIDTHxHEIGHT:PIXFMT"},
        {{"--raw", "0x1080:uyvy422", "a"}, "the size must be 1 to 32768"},
        {{"--raw", "2147483648x1080:uyvy422", "a"}, "the size must be 1 to 32768"},
        {{"--raw", "1920x99999999999999999999:uyvy422", "a"}, "the size must be 1 to 32768"},
        {{"--raw", "32769x16:uyvy422", "a"}, "the size must be 1 to 32768"},
        {{"--raw", "64x64:yuv420p:0", "a"}, "the frame rate positive"},
        {{"--raw", "64x64:yuv420p:2147483648", "a"}, "the frame rate positive"},
        {{"--raw", "64x64:yuv420p:30/0", "a"}, "the frame rate positive"},
        {{"--raw", "64x64:notaformat", "a"}, "no pixel format \"notaformat\""},
        {{"--frame", "3"}, "--frame goes with --snapshot"},
        {{"--snapshot", "a.png", "--frame", "-1"}, "a whole picture number from 0"},
        {{"--snapshot", "a.png", "--frame", "2.7"}, "a whole picture number from 0"},
        {{"--snapshot", "a.png", "--frame", "1e300"}, "a whole picture number from 0"},
        {{"--snapshot", "a.png", "--frame", "nan"}, "a whole picture number from 0"},
        {{"--snapshot", "a.png", "--frame", "inf"}, "a whole picture number from 0"},
        {{"--snapshot", "a.png", "--frame", " 3"}, "a whole picture number from 0"},
        {{"--snapshot", "a.png", "--frame", "9007199254740992"}, "a whole picture number"},
        {{"--snapshot", "a.png", "--frame", "99999999999999999999999"}, "a whole picture number"},
        {{"--snapshot", "z.jpg"}, "PNG files only: \"z.jpg\""},
        {{"--snapshot", "png"}, "PNG files only"},
        {{"--snapshot", ".png"}, "PNG files only"},
        {{"--seconds", "soon"}, "a number of seconds from 0 to 1e9"},
        {{"--seconds", "nan"}, "a number of seconds from 0 to 1e9"},
        {{"--seconds", "inf"}, "a number of seconds from 0 to 1e9"},
        {{"--seconds", "1e300"}, "a number of seconds from 0 to 1e9"},
        {{"--seconds", "-0.5"}, "a number of seconds from 0 to 1e9"},
        {{"--start", "1e300"}, "--start wants seconds"},
        {{"--start", "nan"}, "--start wants seconds"},
        {{"--start", "99999999999999999999999999999"}, "--start wants seconds"},
        {{"--start", "1000000001"}, "--start wants seconds"},
        {{"--fast", "--snapshot", "a.png"}, "do not go together"},
        {{"--start"}, "--start needs a value"},
        {{"--start", "1:75"}, "--start wants seconds or [[HH:]MM:]SS[.mmm]"},
        {{"--start", "-3"}, "--start wants seconds"},
        {{"--loop", "--keep-open"}, "--loop and --keep-open do not go together"},
        {{"--loop", "--snapshot", "a.png"}, "--loop does not go with --snapshot"},
        {{"--keep-open", "--snapshot", "a.png"}, "--keep-open does not go with --snapshot"},
    };
    for (const auto& testCase : kCases) {
        // The cases have no names, so the joined arguments identify a failing one.
        std::string joined;
        for (const auto& argument : testCase.arguments) joined += argument + " ";
        SCOPED_TRACE(joined);
        // A fresh string for each case keeps an earlier message from satisfying the search below.
        std::string error;
        EXPECT_FALSE(ParseCommandLine(testCase.arguments, error));
        EXPECT_NE(error.find(testCase.errorPart), std::string::npos) << error;
        // The message must stay on one line, even where it quotes the argument.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// XDG_DATA_HOME wins over HOME; when it is missing or empty, the path falls back to .local/share
// under HOME.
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
        // Stands in for the process environment, which therefore stays untouched. A missing name
        // answers an empty string, so unset and empty variables look the same to
        // DefaultUsageLogPath.
        const auto lookup = [&](const char* name) -> std::string {
            const auto found = testCase.environment.find(name);
            return found == testCase.environment.end() ? std::string() : found->second;
        };
        EXPECT_EQ(DefaultUsageLogPath(lookup), testCase.path);
    }
}

}  // namespace
}  // namespace play
