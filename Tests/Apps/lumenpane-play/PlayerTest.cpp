// lumenpane-play run as a user runs it: bad inputs, snapshots of the
// built-in clip and of real files, the fast mode's counts and memory, and
// ending with frames in flight or without an X server.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>

#include <X11/keysym.h>

#include "FfmpegClips.h"
#include "PlayerProcess.h"
#include "PlayerWindowDriver.h"
#include "References.h"
#include "TestClip.h"
#include "support/PrivateXServer.h"
#include "support/ReferenceColour.h"
#include "support/Sanitizers.h"
#include "support/WaitUntil.h"

namespace play {
namespace {

using namespace std::chrono_literals;
using playtest::PlayerProcess;
using playtest::RunFfmpeg;

constexpr auto kRunLimit = 60s;
// How long a key may take to show on the screen of a slow (sanitized) run.
constexpr std::chrono::milliseconds kRedrawTimeout = 5s;

// Reads a "key=value" number from the summary line.
long long SummaryValue(const std::string& output, const std::string& key) {
    const auto at = output.rfind(" " + key + "=");
    const auto start = at == std::string::npos ? output.rfind(key + "=") : at + 1;
    if (start == std::string::npos) return -1;
    return std::atoll(output.c_str() + start + key.size() + 1);
}

class PlayerTest : public testing::Test {
protected:
    std::string Environment() const { return "XDG_DATA_HOME=" + mFolder.File("data"); }

    playtest::ScratchFolder mFolder{"player"};
};

TEST_F(PlayerTest, EveryBadInputEndsWithOneLineAndStatusOne) {
    const std::string good = mFolder.File("good.mp4");
    ASSERT_TRUE(
        RunFfmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 50 -c:v mpeg4 "
                  "-movflags +faststart",
                  good));
    const std::string bytes = playtest::ReadBytes(good);
    playtest::WriteBytes(mFolder.File("cut.mp4"), bytes.substr(0, bytes.size() / 2));
    // The header stays, every byte of the pictures is noise.
    std::string damaged = bytes;
    for (std::size_t i = damaged.find("mdat") + 4; i < damaged.size(); ++i)
        damaged[i] = static_cast<char>((i * 2654435761u) >> 13);
    playtest::WriteBytes(mFolder.File("damaged.mp4"), damaged);
    std::string noise(1 << 16, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) >> 3);
    playtest::WriteBytes(mFolder.File("noise.mkv"), noise);
    playtest::WriteBytes(mFolder.File("empty.mp4"), "");
    ASSERT_TRUE(RunFfmpeg("-f lavfi -i sine=duration=0.3", mFolder.File("sound.wav")));
    const std::string avi = mFolder.File("mpeg4.avi");
    ASSERT_TRUE(RunFfmpeg(
        "-f lavfi -i testsrc2=size=160x120:rate=25 -frames:v 5 -c:v mpeg4 -vtag FMP4", avi));
    std::string unknown = playtest::ReadBytes(avi);
    for (auto at = unknown.find("FMP4"); at != std::string::npos; at = unknown.find("FMP4"))
        unknown.replace(at, 4, "QQQQ");
    playtest::WriteBytes(mFolder.File("unknown.avi"), unknown);
    const std::string locked = mFolder.File("locked.mp4");
    playtest::WriteBytes(locked, bytes);
    chmod(locked.c_str(), 0);
    // Permissions do not hold for root: the unreadable case runs without the
    // capabilities that override them, still as root, so the player and its
    // libraries stay reachable wherever the checkout is.
    const std::vector<std::string> withoutOverride =
        geteuid() == 0
            ? std::vector<std::string>{"setpriv", "--bounding-set=-dac_override,-dac_read_search"}
            : std::vector<std::string>{};
    chmod(mFolder.File("").c_str(), 0755);

    const struct {
        const char* name;
        std::string path;
        const char* reason;
        std::vector<std::string> prefix;
    } kCases[] = {
        {"missing", mFolder.File("missing.mp4"), "No such file or directory", {}},
        {"unreadable", locked, "Permission denied", withoutOverride},
        {"a folder", mFolder.File(""), "is a directory", {}},
        {"empty", mFolder.File("empty.mp4"), "is empty", {}},
        {"noise", mFolder.File("noise.mkv"), "not a media file", {}},
        {"damaged pictures", mFolder.File("damaged.mp4"), "", {}},
        {"truncated", mFolder.File("cut.mp4"), "ends after", {}},
        {"no video stream", mFolder.File("sound.wav"), "has no video stream", {}},
        {"unknown codec",
         mFolder.File("unknown.avi"),
         "FFmpeg has no decoder for its video codec",
         {}},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        PlayerProcess player({"--fast", testCase.path}, {Environment()}, testCase.prefix);
        const auto status = player.Wait(kRunLimit);
        ASSERT_TRUE(status) << "still running";
        EXPECT_EQ(*status, 1) << player.Stderr();
        const std::string& error = player.Stderr();
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_EQ(error.rfind("lumenpane-play: ", 0), 0u) << error;
        EXPECT_NE(error.find(testCase.path + ": " + testCase.reason), std::string::npos) << error;
    }
}

TEST_F(PlayerTest, BuiltInClipSnapshotShowsTheBarsWithinOneStep) {
    const std::string snapshot = mFolder.File("clip.png");
    PlayerProcess player({"--snapshot", snapshot, "--frame", "12"}, {Environment()});
    const auto status = player.Wait(kRunLimit);
    ASSERT_TRUE(status);
    ASSERT_EQ(*status, 0) << player.Stderr();
    EXPECT_NE(player.Stdout().find("snapshot: " + snapshot), std::string::npos);
    const playtest::RgbPicture image = playtest::ReadPng(snapshot);
    ASSERT_EQ(image.width, TestClip::kWidth);
    ASSERT_EQ(image.height, TestClip::kHeight);
    for (std::size_t bar = 0; bar < TestClip::kBars.size(); ++bar) {
        const BarColour& colour = TestClip::kBars[bar];
        SCOPED_TRACE(colour.name);
        // One 8-bit step from the correctly rounded BT.709 conversion.
        const auto exact =
            lptest::ReferenceRGBUnrounded(colour.y, colour.cb, colour.cr, true, true);
        const int centre = static_cast<int>(bar) * TestClip::kBarWidth + TestClip::kBarWidth / 2;
        for (int x : {centre - 40, centre, centre + 40})
            for (int y : {20, TestClip::kBarsBottom / 2, TestClip::kBarsBottom - 20})
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_NEAR(image.At(x, y)[channel], std::round(exact[channel]), 1.0)
                        << "at " << x << "," << y << " channel " << channel;
    }
    int number = 0;
    for (int bit = 0; bit < TestClip::kNumberBits; ++bit) {
        const int x = bit * TestClip::kNumberCellWidth + TestClip::kNumberCellWidth / 2;
        number = number * 2 + (image.At(x, TestClip::kBarsBottom + 8)[1] > 128 ? 1 : 0);
    }
    EXPECT_EQ(number, 12);
}

TEST_F(PlayerTest, RealFilesSnapshotMatchesFfmpegsOwnPicture) {
    const struct {
        const char* name;
        const char* pixelFormat;
        bool interlaced;
    } kCases[] = {{"progressive 4:2:0", "yuv420p", false}, {"interlaced 4:2:2", "yuv422p", true}};
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        const std::string clip = mFolder.File(std::string(testCase.pixelFormat) + ".mpg");
        ASSERT_TRUE(RunFfmpeg(
            playtest::Mpeg2Arguments("352x288", testCase.pixelFormat, 10, testCase.interlaced),
            clip));
        const std::string reference = mFolder.File(std::string(testCase.pixelFormat) + ".rgb");
        ASSERT_TRUE(RunFfmpeg("-i '" + clip +
                                  "' -vf 'select=eq(n\\,5)' -frames:v 1 -pix_fmt rgb24 "
                                  "-f rawvideo",
                              reference));
        const std::string expected = playtest::ReadBytes(reference);
        const std::string snapshot = mFolder.File(std::string(testCase.pixelFormat) + ".png");
        PlayerProcess player({"--snapshot", snapshot, "--frame", "5", clip}, {Environment()});
        const auto status = player.Wait(kRunLimit);
        ASSERT_TRUE(status);
        ASSERT_EQ(*status, 0) << player.Stderr();
        const playtest::RgbPicture image = playtest::ReadPng(snapshot);
        ASSERT_EQ(image.width, 352);
        ASSERT_EQ(image.height, 288);
        ASSERT_EQ(expected.size(), image.rgb.size());
        double difference = 0;
        for (std::size_t i = 0; i < image.rgb.size(); ++i)
            difference += std::abs(image.rgb[i] - static_cast<std::uint8_t>(expected[i]));
        EXPECT_LT(difference / image.rgb.size(), 3.0) << "mean difference per sample";
    }
}

// The test pattern at 1920 x 1080, 4:2:0, with the number of pictures.
std::string MakeHdClip(const playtest::ScratchFolder& folder, int pictures) {
    const std::string clip = folder.File("hd.mpg");
    if (!RunFfmpeg("-f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v " +
                       std::to_string(pictures) + " -c:v mpeg2video -q:v 20 -g 12",
                   clip))
        return {};
    return clip;
}

double Median(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

TEST_F(PlayerTest, FastModeDrawsTheLastSubmittedPictureWithFlatMemory) {
    constexpr int kPictures = 1200;
    const std::string clip = MakeHdClip(mFolder, kPictures);
    ASSERT_FALSE(clip.empty());
    PlayerProcess player({"--fast", clip}, {Environment()});
    std::vector<long> samples;
    std::optional<int> status;
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    while (!(status = player.Wait(50ms)) && std::chrono::steady_clock::now() < deadline)
        if (const long kilobytes = player.ResidentKilobytes()) samples.push_back(kilobytes);
    ASSERT_TRUE(status) << "still running";
    ASSERT_EQ(*status, 0) << player.Stderr();
    const std::string& out = player.Stdout();
    const long long submitted = SummaryValue(out, "submitted");
    const long long drawn = SummaryValue(out, "drawn");
    EXPECT_EQ(SummaryValue(out, "decoded"), kPictures) << out;
    // Redrawing after the window appeared submits a picture again.
    EXPECT_GE(submitted, kPictures) << out;
    EXPECT_GT(drawn, 0) << out;
    EXPECT_LE(drawn, submitted) << out;
    EXPECT_EQ(SummaryValue(out, "last_submitted"), kPictures - 1) << out;
    EXPECT_EQ(SummaryValue(out, "last_drawn"), kPictures - 1) << out;

    // Memory after the first quarter of the run (start-up, pools filling):
    // the median of the last half against that of the half before. A frame
    // kept in every ten would add 300 MiB.
    if (const char* why = lptest::kSanitizerHoldsFreedMemory) GTEST_SKIP() << why;
    ASSERT_GE(samples.size(), 12u) << "the run was too short to measure";
    const std::size_t start = samples.size() / 4;
    const std::size_t middle = start + (samples.size() - start) / 2;
    const double before = Median({samples.begin() + start, samples.begin() + middle});
    const double after = Median({samples.begin() + middle, samples.end()});
    EXPECT_LT(after - before, 48 * 1024)
        << "resident kilobytes went from " << before << " to " << after;
}

TEST_F(PlayerTest, QuittingWithFramesInFlightEndsCleanly) {
    const std::string clip = MakeHdClip(mFolder, 240);
    ASSERT_FALSE(clip.empty());
    PlayerProcess player({"--fast", clip}, {Environment()});
    ASSERT_TRUE(player.WaitForOutput("playing", 30s)) << player.Stderr();
    std::this_thread::sleep_for(300ms);
    player.Send("quit\n");
    const auto status = player.Wait(20s);
    ASSERT_TRUE(status) << "did not end";
    EXPECT_EQ(*status, 0) << player.Stderr();
    // The summary comes after the library's stop returned.
    EXPECT_GT(SummaryValue(player.Stdout(), "drawn"), 0) << player.Stdout();
    EXPECT_LT(SummaryValue(player.Stdout(), "submitted"), 240) << "quit came too late to count";
}

// Keys reach the player through its window: a pause holds the picture,
// field keys choose what the interlaced band shows, the guides appear where
// the picture's safe areas are, the checkerboard shows through alpha, and
// the debug text appears.
TEST_F(PlayerTest, KeysPauseChooseFieldsAndDrawTheOverlays) {
    PlayerProcess player({}, {Environment()});
    ASSERT_TRUE(player.WaitForOutput("playing", 30s)) << player.Stderr();
    playtest::PlayerWindowDriver window;
    ASSERT_TRUE(window.Find(5s));
    window.Press(XK_space);
    std::this_thread::sleep_for(300ms);
    // Both fields as stored: the lower field's box lies kFieldOffset further on.
    const int upperRow = TestClip::kRampBottom + 10, lowerRow = upperRow + 1;
    const auto brightColumn = [&](int row) {
        return window.FirstBrightColumn(row, TestClip::kWidth, 200);
    };
    // A slow machine may show the first picture later than the pause.
    int upper = -1;
    lptest::WaitUntil([&] { return (upper = brightColumn(upperRow)) >= 0; }, kRedrawTimeout);
    const int lower = brightColumn(lowerRow);
    ASSERT_GE(upper, 0);
    EXPECT_EQ(lower - upper, TestClip::kFieldOffset);

    const struct {
        KeySym key;
        const char* name;
        int upperShift;
        int lowerShift;
    } kFields[] = {{XK_1, "first field", 0, 0},
                   {XK_2, "second field", TestClip::kFieldOffset, TestClip::kFieldOffset},
                   {XK_3, "both fields", 0, TestClip::kFieldOffset}};
    for (const auto& field : kFields) {
        SCOPED_TRACE(field.name);
        window.Press(field.key);
        const auto near = [](int column, int expected) {
            return std::abs(column - expected) <= 1;
        };
        lptest::WaitUntil(
            [&] {
                return near(brightColumn(upperRow), upper + field.upperShift) &&
                       near(brightColumn(lowerRow), upper + field.lowerShift);
            },
            kRedrawTimeout);
        EXPECT_NEAR(brightColumn(upperRow), upper + field.upperShift, 1);
        EXPECT_NEAR(brightColumn(lowerRow), upper + field.lowerShift, 1);
    }

    window.Press(XK_s);
    // The title-safe outline 10 % in, drawn after its dark shadow one row up
    // (away from the tick at the middle of the edge).
    const int titleTop = TestClip::kHeight / 10;
    const int column = TestClip::kWidth / 3;
    const std::array<int, 3> kOutline{230, 230, 230};
    lptest::WaitUntil([&] { return window.Pixel(column, titleTop) == kOutline; }, kRedrawTimeout);
    const auto line = window.Pixel(column, titleTop);
    const auto shadow = window.Pixel(column, titleTop - 1);
    ASSERT_TRUE(line && shadow);
    EXPECT_EQ(*line, kOutline);
    EXPECT_EQ(*shadow, (std::array<int, 3>{77, 77, 77}));

    // Where the alpha ramp starts transparent: black beneath, then a cell
    // of the checkerboard (white or light grey).
    const int clearX = 4, clearY = TestClip::kHeight - 20;
    const auto beneath = window.Pixel(clearX, clearY);
    window.Press(XK_g);
    const auto isCell = [](const std::optional<std::array<int, 3>>& pixel) {
        return pixel && ((*pixel)[1] == 255 || (*pixel)[1] == 204);
    };
    lptest::WaitUntil([&] { return isCell(window.Pixel(clearX, clearY)); }, kRedrawTimeout);
    const auto cell = window.Pixel(clearX, clearY);
    ASSERT_TRUE(beneath && cell);
    EXPECT_LE((*beneath)[1], 4);
    EXPECT_TRUE((*cell)[1] == 255 || (*cell)[1] == 204) << (*cell)[1];
    EXPECT_EQ((*cell)[0], (*cell)[2]);

    // The debug text: white glyphs over the grey of the first bar.
    const int before = window.CountWhite(0, 0, TestClip::kBarWidth, 40);
    window.Press(XK_d);
    lptest::WaitUntil([&] { return window.CountWhite(0, 0, TestClip::kBarWidth, 40) > 20; },
                      kRedrawTimeout);
    EXPECT_EQ(before, 0);
    EXPECT_GT(window.CountWhite(0, 0, TestClip::kBarWidth, 40), 20);

    window.Press(XK_q);
    const auto status = player.Wait(20s);
    ASSERT_TRUE(status) << "did not end";
    EXPECT_EQ(*status, 0) << player.Stderr();
}

TEST_F(PlayerTest, LosingTheXServerEndsCleanly) {
    lptest::PrivateXServer server;
    ASSERT_FALSE(server.Display().empty());
    PlayerProcess player({}, {Environment(), "DISPLAY=" + server.Display()});
    ASSERT_TRUE(player.WaitForOutput("playing", 30s)) << player.Stderr();
    std::this_thread::sleep_for(500ms);
    server.Kill();
    const auto status = player.Wait(20s);
    ASSERT_TRUE(status) << "did not end\n" << player.Stdout() << player.Stderr();
    EXPECT_EQ(*status, 1) << player.Stderr();
    EXPECT_NE(player.Stderr().find("the X server connection was lost"), std::string::npos)
        << player.Stderr();
    EXPECT_NE(player.Stdout().find("decoded="), std::string::npos) << player.Stdout();
}

}  // namespace
}  // namespace play
