// lumenpane-play run as a user runs it: bad inputs, snapshots of the
// built-in clip and of real files, the fast mode's counts and memory,
// pictures at their times, seeking, stepping, looping, keys in every window,
// and ending with frames in flight or without an X server.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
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
    // Searches from the end, so the latest value counts. The leading space keeps "submitted" from
    // matching inside "last_submitted="; a key with no space before it, such as the first on its
    // line, is found by the second search. Gives -1 when the key is absent.
    const auto at = output.rfind(" " + key + "=");
    const auto start = at == std::string::npos ? output.rfind(key + "=") : at + 1;
    if (start == std::string::npos) return -1;
    return std::atoll(output.c_str() + start + key.size() + 1);
}

class PlayerTest : public testing::Test {
protected:
    // Points the player's data folder into the scratch folder, so a run neither reads nor changes
    // the user's own data.
    std::string Environment() const { return "XDG_DATA_HOME=" + mFolder.File("data"); }

    // GoogleTest builds a new fixture for each test, so tests do not share this object.
    playtest::ScratchFolder mFolder{"player"};
};

// The lines the player wrote on standard error that are its own.
std::vector<std::string> OwnLines(const std::string& error) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = error.find('\n', start)) != std::string::npos; start = end + 1)
        if (error.compare(start, 16, "lumenpane-play: ") == 0)
            lines.push_back(error.substr(start, end - start));
    return lines;
}

TEST_F(PlayerTest, EveryInputWithoutAPictureEndsWithOneLineAndStatusOne) {
    const std::string good = mFolder.File("good.mp4");
    ASSERT_TRUE(
        RunFfmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 50 -c:v mpeg4 "
                  "-movflags +faststart",
                  good));
    const std::string bytes = playtest::ReadBytes(good);
    // The header stays, every byte of the pictures is noise.
    std::string damaged = bytes;
    for (std::size_t i = damaged.find("mdat") + 4; i < damaged.size(); ++i)
        damaged[i] = static_cast<char>((i * 2654435761u) >> 13);
    playtest::WriteBytes(mFolder.File("damaged.mp4"), damaged);
    // Written with its index last, and cut before the index.
    const std::string late = mFolder.File("late.mp4");
    ASSERT_TRUE(
        RunFfmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 25 -c:v mpeg4", late));
    const std::string lateBytes = playtest::ReadBytes(late);
    playtest::WriteBytes(mFolder.File("noindex.mp4"),
                         lateBytes.substr(0, lateBytes.find("moov") - 4));
    std::string noise(1 << 16, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) >> 3);
    playtest::WriteBytes(mFolder.File("noise.mkv"), noise);
    playtest::WriteBytes(mFolder.File("empty.mp4"), "");
    playtest::WriteBytes(mFolder.File("short.raw"), std::string(100, '\x10'));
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
        std::vector<std::string> options;
        std::string path;
        std::string reason;
        std::vector<std::string> prefix;
    } kCases[] = {
        {"missing", {"--fast"}, mFolder.File("missing.mp4"), "No such file or directory", {}},
        {"unreadable", {"--fast"}, locked, "Permission denied", withoutOverride},
        {"a folder", {"--fast"}, mFolder.File(""), "is a directory", {}},
        {"empty", {"--fast"}, mFolder.File("empty.mp4"), "is empty", {}},
        {"noise", {"--fast"}, mFolder.File("noise.mkv"), "not a media file", {}},
        {"no video stream", {"--fast"}, mFolder.File("sound.wav"), "has no video stream", {}},
        {"unknown codec",
         {"--fast"},
         mFolder.File("unknown.avi"),
         "FFmpeg has no decoder for its video codec",
         {}},
        {"every picture damaged",
         {"--fast"},
         mFolder.File("damaged.mp4"),
         "its video stream has no picture size (its pictures are damaged or missing)",
         {}},
        {"cut before its first picture",
         {"--fast"},
         mFolder.File("noindex.mp4"),
         "cut short or damaged before its first picture",
         {}},
        {"raw shorter than one picture",
         {"--fast", "--raw", "64x48:uyvy422"},
         mFolder.File("short.raw"),
         "shorter than one 64x48 uyvy422 picture",
         {}},
        {"a picture past the end",
         {"--snapshot", mFolder.File("past.png"), "--frame", "500"},
         good,
         "has no picture 500; its last is picture 49",
         {}},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        std::vector<std::string> arguments = testCase.options;
        arguments.push_back(testCase.path);
        PlayerProcess player(arguments, {Environment()}, testCase.prefix);
        const auto status = player.Wait(kRunLimit);
        ASSERT_TRUE(status) << "still running";
        EXPECT_EQ(*status, 1) << player.Stderr();
        const std::string& error = player.Stderr();
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_EQ(error.rfind("lumenpane-play: " + testCase.path + ": " + testCase.reason, 0), 0u)
            << error;
    }
}

// Files with damaged or missing parts play what they have, say what was
// wrong in one line at the end, and fail only under --strict.
TEST_F(PlayerTest, DamagedFilesPlayToTheEndWithOneSummaryLine) {
    ASSERT_TRUE(playtest::MakeCutShortMp4(mFolder.File("whole.mp4"), mFolder.File("cut.mp4")));
    const std::string h264 = mFolder.File("h264.mp4");
    ASSERT_TRUE(RunFfmpeg(
        "-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 100 -c:v libx264 -g 25", h264));
    std::string corrupt = playtest::ReadBytes(h264);
    const std::size_t middle = corrupt.find("mdat") + (corrupt.size() - corrupt.find("mdat")) / 3;
    for (std::size_t i = 0; i < 2000; ++i) corrupt[middle + i] = static_cast<char>(i * 131 + 7);
    playtest::WriteBytes(mFolder.File("corrupt.mp4"), corrupt);
    const std::string raw = mFolder.File("partial.raw");
    ASSERT_TRUE(RunFfmpeg(
        "-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 5 -pix_fmt uyvy422 -f rawvideo", raw));
    playtest::WriteBytes(raw, playtest::ReadBytes(raw) + std::string(100, '\x10'));

    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string path;
        const char* summary;
    } kCases[] = {
        {"cut short", {}, mFolder.File("cut.mp4"), "cut short at 00:00:0"},
        {"2000 bytes damaged", {}, mFolder.File("corrupt.mp4"), " picture"},
        {"a partial last raw picture",
         {"--raw", "64x48:uyvy422"},
         raw,
         "its last 100 bytes are a partial picture (of 6144), not shown"},
    };
    for (const auto& testCase : kCases) {
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(std::string(testCase.name) + (strict ? " --strict" : ""));
            std::vector<std::string> arguments = testCase.options;
            arguments.push_back("--fast");
            if (strict) arguments.push_back("--strict");
            arguments.push_back(testCase.path);
            PlayerProcess player(arguments, {Environment()});
            const auto status = player.Wait(kRunLimit);
            ASSERT_TRUE(status) << "still running";
            EXPECT_EQ(*status, strict ? 1 : 0) << player.Stderr();
            const std::string& error = player.Stderr();
            EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
            EXPECT_EQ(error.rfind("lumenpane-play: " + testCase.path + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(testCase.summary), std::string::npos) << error;
            EXPECT_GT(SummaryValue(player.Stdout(), "drawn"), 0) << player.Stdout();
        }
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

// A clip made for the real-file test and what FFmpeg knows of its pictures.
struct RealClip {
    const char* name;
    const char* file;
    int width, height;
    // ffmpeg arguments that make the clip.
    std::string arguments;
    // The planar layout its pictures decode to, and the luma samples per
    // chroma sample across and down.
    const char* planes;
    int chromaColumns, chromaRows;
    // The file's matrix and its chroma siting in the scaler's terms:
    // sample 0's position in 1/256 of a luma sample.
    const char* matrix;
    int chromaX, chromaY;
};

// Lossless 4:2:0 clips of any size made from a test source (a name, or a
// name with its options), at the siting given, tagged BT.601 video range.
std::string LosslessArguments(const std::string& source, int width, int height,
                              const char* siting) {
    const char* separator = source.find('=') == std::string::npos ? "=" : ":";
    return "-f lavfi -i '" + source + separator + "size=" + std::to_string(width) + "x" +
           std::to_string(height) +
           ":rate=25,format=rgb24' -frames:v 10 -vf "
           "'scale=out_color_matrix=bt601:out_range=tv,format=yuv420p' -c:v ffv1 "
           "-colorspace bt470bg -color_range tv -chroma_sample_location " +
           siting;
}

// The samples of a planar picture laid out on the smallest picture whose
// size its chroma planes cover two by two: the last luma column and row
// repeated, the chroma planes as they are. FFmpeg's scaler spreads an odd
// size's chroma samples over the whole picture instead of putting sample i
// at luma sample 2i, so it converts the even layout, and the test compares
// the picture's own part of it.
std::string EvenLayout(const std::string& planes, const RealClip& clip, int& evenWidth,
                       int& evenHeight) {
    const auto chroma = [](int size, int per) {
        return (size + per - 1) / per;
    };
    evenWidth = chroma(clip.width, clip.chromaColumns) * clip.chromaColumns;
    evenHeight = chroma(clip.height, clip.chromaRows) * clip.chromaRows;
    std::string even;
    for (int y = 0; y < evenHeight; ++y) {
        const std::string row = planes.substr(
            static_cast<std::size_t>(std::min(y, clip.height - 1)) * clip.width, clip.width);
        even += row + std::string(evenWidth - clip.width, row.back());
    }
    return even + planes.substr(static_cast<std::size_t>(clip.width) * clip.height);
}

// FFmpeg's own conversion of the clip's picture 5 to RGB, evenWidth x
// evenHeight pixels: bicubic, accurate rounding, chroma interpolated over
// every pixel, with the file's matrix, range and siting.
std::string FfmpegReference(const RealClip& clip, const std::string& path, int& evenWidth,
                            int& evenHeight) {
    const std::string planes = path + ".yuv", even = path + ".even.yuv", rgb = path + ".rgb";
    if (!RunFfmpeg("-i '" + path + "' -vf 'select=eq(n\\,5)' -frames:v 1 -pix_fmt " + clip.planes +
                       " -f rawvideo",
                   planes))
        return {};
    playtest::WriteBytes(even,
                         EvenLayout(playtest::ReadBytes(planes), clip, evenWidth, evenHeight));
    if (!RunFfmpeg(
            "-f rawvideo -pix_fmt " + std::string(clip.planes) + " -s " +
                std::to_string(evenWidth) + "x" + std::to_string(evenHeight) + " -i '" + even +
                "' -vf 'scale=flags=bicubic+accurate_rnd+full_chroma_int+"
                "full_chroma_inp:in_range=tv:in_color_matrix=" +
                clip.matrix + ":in_h_chr_pos=" + std::to_string(clip.chromaX) +
                ":in_v_chr_pos=" + std::to_string(clip.chromaY) + "' -pix_fmt rgb24 -f rawvideo",
            rgb))
        return {};
    return playtest::ReadBytes(rgb);
}

TEST_F(PlayerTest, RealFilesSnapshotMatchesFfmpegsOwnPicture) {
    constexpr int kLeft = 0, kCentre = 128, kMidway = 128, kCoSited = 0;
    const std::string kMpeg2Tags = " -colorspace bt470bg -color_range tv";
    // At 17 x 10 every chroma sample of the test pattern is an edge, where
    // bicubic and linear interpolation part by more than the bound; the
    // smallest clip is of smooth gradients, of a fixed seed (the source
    // draws new ones on every run otherwise).
    const RealClip kClips[] = {
        {"MPEG-2 video, 4:2:0", "yuv420p.mpg", 352, 288,
         playtest::Mpeg2Arguments("352x288", "yuv420p", 10, false) + kMpeg2Tags, "yuv420p", 2, 2,
         "bt601", kLeft, kMidway},
        {"MPEG-2 video, interlaced 4:2:2", "yuv422p.mpg", 352, 288,
         playtest::Mpeg2Arguments("352x288", "yuv422p", 10, true) + kMpeg2Tags, "yuv422p", 2, 1,
         "bt601", kLeft, kCoSited},
        {"centre-sited 854x480", "centre.mkv", 854, 480,
         LosslessArguments("testsrc2", 854, 480, "center"), "yuv420p", 2, 2, "bt601", kCentre,
         kMidway},
        {"left-sited gradients 17x10", "left17x10.mkv", 17, 10,
         LosslessArguments("gradients=seed=1", 17, 10, "left"), "yuv420p", 2, 2, "bt601", kLeft,
         kMidway},
        {"left-sited 853x480", "left853x480.mkv", 853, 480,
         LosslessArguments("testsrc2", 853, 480, "left"), "yuv420p", 2, 2, "bt601", kLeft, kMidway},
        {"left-sited 854x479", "left854x479.mkv", 854, 479,
         LosslessArguments("testsrc2", 854, 479, "left"), "yuv420p", 2, 2, "bt601", kLeft, kMidway},
    };
    for (const RealClip& clip : kClips) {
        SCOPED_TRACE(clip.name);
        const std::string path = mFolder.File(clip.file);
        ASSERT_TRUE(RunFfmpeg(clip.arguments, path));
        int evenWidth = 0, evenHeight = 0;
        const std::string expected = FfmpegReference(clip, path, evenWidth, evenHeight);
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(evenWidth) * evenHeight * 3);
        const std::string snapshot = path + ".png";
        // Both drawing paths of host frames: CPU conversion (on a software
        // renderer) and the GLSL programs.
        for (const bool shaders : {false, true}) {
            SCOPED_TRACE(shaders ? "GLSL programs" : "the renderer's own path");
            const std::string usageLog = path + (shaders ? ".shaders" : ".default") + ".jsonl";
            PlayerProcess player(
                {"--snapshot", snapshot, "--frame", "5", "--usage-log", usageLog, path},
                {Environment(),
                 shaders ? "LUMENPANE_DEBUG=LP.DisableCPUConversion=true" : "LUMENPANE_DEBUG="});
            const auto status = player.Wait(kRunLimit);
            ASSERT_TRUE(status);
            ASSERT_EQ(*status, 0) << player.Stderr();
            if (shaders)
                ASSERT_NE(playtest::ReadBytes(usageLog).find(R"("cpu_conversion","FALSE")"),
                          std::string::npos);
            const playtest::RgbPicture image = playtest::ReadPng(snapshot);
            ASSERT_EQ(image.width, clip.width);
            ASSERT_EQ(image.height, clip.height);
            std::array<double, 3> difference{};
            for (int y = 0; y < clip.height; ++y) {
                for (int x = 0; x < clip.width; ++x) {
                    const auto* reference = reinterpret_cast<const std::uint8_t*>(
                        expected.data() + (static_cast<std::size_t>(y) * evenWidth + x) * 3);
                    for (int c = 0; c < 3; ++c)
                        difference[c] += std::abs(image.At(x, y)[c] - reference[c]);
                }
            }
            const double pixels = static_cast<double>(clip.width) * clip.height;
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_LE(difference[channel] / pixels, 2.0) << "mean difference of channel "
                                                             << "RGB"[channel];
        }
    }
}

// Mean absolute difference per sample between a snapshot and FFmpeg's
// rgb24 picture of the same size.
double MeanDifference(const playtest::RgbPicture& image, const std::string& expected) {
    if (expected.size() != image.rgb.size() || expected.empty()) return 255.0;
    double difference = 0;
    for (std::size_t i = 0; i < image.rgb.size(); ++i)
        difference += std::abs(image.rgb[i] - static_cast<std::uint8_t>(expected[i]));
    return difference / image.rgb.size();
}

// Picture 5 of clip, as the player's snapshot with options; status 0
// asserted.
playtest::RgbPicture Snapshot(const std::string& clip, const std::string& snapshot,
                              const std::string& environment,
                              std::vector<std::string> options = {}) {
    for (const char* option : {"--snapshot", snapshot.c_str(), "--frame", "5", clip.c_str()})
        options.push_back(option);
    PlayerProcess player(options, {environment});
    const auto status = player.Wait(kRunLimit);
    EXPECT_TRUE(status);
    EXPECT_EQ(status.value_or(-1), 0) << player.Stderr();
    return playtest::ReadPng(snapshot);
}

// Picture 5 of clip as FFmpeg's command-line tool shows it (turned by the
// display matrix unless inputOptions say -noautorotate), through filters
// when given, with its chroma interpolated to every pixel for RGB, as the
// library does.
std::string FfmpegPicture(const std::string& clip, const std::string& filters,
                          const std::string& output, const std::string& inputOptions = "") {
    RunFfmpeg("-sws_flags bicubic+accurate_rnd+full_chroma_int " + inputOptions + " -i '" + clip +
                  "' -vf '" + (filters.empty() ? "" : filters + ",") +
                  "select=eq(n\\,5)' -frames:v 1 -pix_fmt rgb24 -f rawvideo",
              output);
    return playtest::ReadBytes(output);
}

// Writes matrix as the display matrix of the first track of an MP4 file
// (a, b, u, c, d, v, x, y, w: 16.16, w 2.30).
void WriteTrackMatrix(std::string& mp4, const std::array<std::uint32_t, 9>& matrix) {
    const std::size_t at = mp4.find("tkhd") + 4 + 40;
    for (std::size_t i = 0; i < matrix.size(); ++i)
        for (int byte = 0; byte < 4; ++byte)
            mp4[at + 4 * i + byte] = static_cast<char>(matrix[i] >> (24 - 8 * byte));
}

// A phone's clip, stored landscape, with each kind of display matrix. The
// turns are FFmpeg's own autorotation; FFmpeg's tool ignores a mirror, so
// the mirrored kinds are its picture as stored through its filters for the
// turn and then the mirror.
TEST_F(PlayerTest, TurnedAndMirroredClipsAreShownAsFfmpegShowsThem) {
    const std::string original = mFolder.File("stored.mp4");
    ASSERT_TRUE(RunFfmpeg(
        "-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 10 -c:v libx264 -qp 10", original));
    constexpr std::uint32_t kOne = 0x10000, kMinus = 0xFFFF0000, kW = 0x40000000;
    const struct {
        const char* name;
        std::array<std::uint32_t, 9> matrix;
        int width, height;
        // FFmpeg's filters on the picture as stored; empty: its autorotation.
        const char* reference;
    } kCases[] = {
        {"a quarter clockwise", {0, kOne, 0, kMinus, 0, 0, 0, 0, kW}, 240, 320, ""},
        {"upside down", {kMinus, 0, 0, 0, kMinus, 0, 0, 0, kW}, 320, 240, ""},
        {"a quarter anticlockwise", {0, kMinus, 0, kOne, 0, 0, 0, 0, kW}, 240, 320, ""},
        {"mirrored", {kMinus, 0, 0, 0, kOne, 0, 0, 0, kW}, 320, 240, "hflip"},
        {"a quarter clockwise, mirrored",
         {0, kOne, 0, kOne, 0, 0, 0, 0, kW},
         240,
         320,
         "transpose=clock,hflip"},
        {"upside down, mirrored",
         {kOne, 0, 0, 0, kMinus, 0, 0, 0, kW},
         320,
         240,
         "hflip,vflip,hflip"},
        {"a quarter anticlockwise, mirrored",
         {0, kMinus, 0, kMinus, 0, 0, 0, 0, kW},
         240,
         320,
         "transpose=cclock,hflip"},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        std::string bytes = playtest::ReadBytes(original);
        WriteTrackMatrix(bytes, testCase.matrix);
        const std::string clip = mFolder.File("phone.mp4");
        playtest::WriteBytes(clip, bytes);
        const bool autorotated = *testCase.reference == '\0';
        const std::string expected =
            FfmpegPicture(clip, testCase.reference, mFolder.File("phone.rgb"),
                          autorotated ? "" : "-noautorotate");
        const playtest::RgbPicture image = Snapshot(clip, mFolder.File("phone.png"), Environment());
        ASSERT_EQ(image.width, testCase.width);
        ASSERT_EQ(image.height, testCase.height);
        // FFmpeg's chroma at this clip's sharp edges differs from the
        // library's by 3.1 on average unturned already.
        EXPECT_LT(MeanDifference(image, expected), 4.0);
    }
}

// The picture as stored, turned here, against the player's turn of it: the
// same pixels but for the chroma siting, which turns with it.
TEST_F(PlayerTest, NoAutorotateShowsThePictureAsStored) {
    const std::string original = mFolder.File("stored.mp4");
    ASSERT_TRUE(RunFfmpeg(
        "-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 10 -c:v libx264 -qp 10", original));
    std::string bytes = playtest::ReadBytes(original);
    WriteTrackMatrix(bytes, {0, 0x10000, 0, 0xFFFF0000, 0, 0, 0, 0, 0x40000000});
    const std::string clip = mFolder.File("phone.mp4");
    playtest::WriteBytes(clip, bytes);
    const playtest::RgbPicture image = Snapshot(clip, mFolder.File("phone.png"), Environment());
    const playtest::RgbPicture stored =
        Snapshot(clip, mFolder.File("as-stored.png"), Environment(), {"--no-autorotate"});
    ASSERT_EQ(image.width, 240);
    ASSERT_EQ(image.height, 320);
    ASSERT_EQ(stored.width, 320);
    ASSERT_EQ(stored.height, 240);
    std::string turned(image.rgb.size(), '\0');
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int channel = 0; channel < 3; ++channel)
                turned[(y * image.width + x) * 3 + channel] =
                    static_cast<char>(stored.At(y, stored.height - 1 - x)[channel]);
    EXPECT_LT(MeanDifference(image, turned), 2.5);
}

// A BT.2020 PQ clip against FFmpeg's own tone mapping with the same
// filters: linear light at 100 cd/m² white, BT.709 primaries, the mobius
// curve on the largest component, BT.709 video range.
TEST_F(PlayerTest, APqClipIsToneMappedAsFfmpegsFiltersDoIt) {
    const std::string clip = mFolder.File("pq.mkv");
    ASSERT_TRUE(
        RunFfmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 10 -c:v libx265 "
                  "-x265-params log-level=error -pix_fmt yuv420p10le "
                  "-color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc",
                  clip));
    const std::string toneMapped =
        FfmpegPicture(clip,
                      "zscale=transferin=smpte2084:primariesin=bt2020:matrixin=bt2020nc:rangein=tv:"
                      "transfer=linear:npl=100,format=gbrpf32le,zscale=primaries=bt709,"
                      "tonemap=tonemap=mobius:desat=0,zscale=transfer=bt709:matrix=bt709:range=tv,"
                      "format=yuv420p",
                      mFolder.File("pq.rgb"));
    const std::string untouched = FfmpegPicture(clip, "", mFolder.File("pq-as-is.rgb"));
    PlayerProcess player({"--snapshot", mFolder.File("pq.png"), "--frame", "5", clip},
                         {Environment()});
    const auto status = player.Wait(kRunLimit);
    ASSERT_TRUE(status);
    ASSERT_EQ(*status, 0) << player.Stderr();
    EXPECT_NE(player.Stdout().find("BT.2020 PQ, tone-mapped to BT.709 SDR (mobius)"),
              std::string::npos)
        << player.Stdout();
    const playtest::RgbPicture image = playtest::ReadPng(mFolder.File("pq.png"));
    ASSERT_EQ(image.width, 320);
    // Within 2.5 of 255 on average; the picture shown as is lies much further.
    EXPECT_LT(MeanDifference(image, toneMapped), 2.5);
    EXPECT_GT(MeanDifference(image, untouched), 10.0);
}

// The test pattern at 1920 x 1080, 4:2:0, with the number of pictures.
std::string MakeHdClip(const playtest::ScratchFolder& folder, int pictures) {
    // Returns an empty path when FFmpeg fails, which callers must check. The coarse quantiser
    // keeps the file small.
    const std::string clip = folder.File("hd.mpg");
    if (!RunFfmpeg("-f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v " +
                       std::to_string(pictures) + " -c:v mpeg2video -q:v 20 -g 12",
                   clip))
        return {};
    return clip;
}

// Takes a copy because it sorts, and the caller's samples must stay in time order. An even count
// gives the upper of the two middle values, so 1, 2, 3, 4 gives 3; no values give 0.
double Median(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

TEST_F(PlayerTest, FastModeDrawsTheLastSubmittedPictureWithFlatMemory) {
    // The memory half needs a long run; a sanitizer build skips it, and
    // draws the CPU path's 1080-line pictures at about 15 a second.
    constexpr int kPictures = lptest::kSanitizerHoldsFreedMemory ? 300 : 1200;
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
    // Lets the player get well into the clip, so that the quit arrives while pictures are on their
    // way.
    std::this_thread::sleep_for(300ms);
    player.Send("quit\n");
    const auto status = player.Wait(20s);
    ASSERT_TRUE(status) << "did not end";
    EXPECT_EQ(*status, 0) << player.Stderr();
    // The summary comes after the library's stop returned.
    EXPECT_GT(SummaryValue(player.Stdout(), "drawn"), 0) << player.Stdout();
    // Fewer than the clip's 240 shows that the quit cut the run short. A missing summary would
    // give -1 and pass here, but the check on drawn above catches it.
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

constexpr int kNumberedRate = 25;

// A variable-rate numbered clip: ten pictures at 25 a second, one every
// 200 ms up to 2 s, then one a second up to 4 s; numbers are times at 25 a
// second.
std::string MakeVariableRateClip(const playtest::ScratchFolder& folder) {
    const std::string clip = folder.File("variable.mkv");
    if (!RunFfmpeg(playtest::NumberedClipArguments(
                       kNumberedRate, 4.04, 12,
                       "lt(t\\,0.4)+eq(mod(n\\,5)\\,0)*lt(t\\,2)+eq(mod(n\\,25)\\,0)"),
                   clip))
        return {};
    return clip;
}

std::string MakeNumberedClip(const playtest::ScratchFolder& folder, const std::string& name,
                             double seconds, int keyInterval) {
    const std::string clip = folder.File(name);
    if (!RunFfmpeg(playtest::NumberedClipArguments(kNumberedRate, seconds, keyInterval), clip))
        return {};
    return clip;
}

// The number in a snapshot of a numbered clip.
int SnapshotNumber(const playtest::RgbPicture& image) {
    if (image.width < playtest::kNumberedWidth) return -1;
    return playtest::NumberFromCells(
        [&](int x) { return image.At(x, playtest::kNumberCell / 2)[1]; });
}

// A clip of gaps from 0.2 s to 1 s between its pictures, numbered at 25 a
// second: against such gaps a display frame is small, and a loaded machine
// delays a picture by less than one.
const std::vector<int> kLongGapPictures = {0, 5, 15, 20, 45, 50, 60, 85, 95};

std::string MakeLongGapClip(const playtest::ScratchFolder& folder) {
    std::string select;
    for (const int number : kLongGapPictures)
        select +=
            (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(number) + ")";
    const std::string clip = folder.File("gaps.mkv");
    if (!RunFfmpeg(playtest::NumberedClipArguments(kNumberedRate, 4, 12, select), clip)) return {};
    return clip;
}

// The first presentation of each picture in a --draw-times record, in its
// order (a picture presented again is a redraw).
std::vector<std::pair<int, double>> FirstPresentations(const std::string& path) {
    std::vector<std::pair<int, double>> presented;
    std::istringstream lines(playtest::ReadBytes(path));
    int number = 0;
    double seconds = 0;
    while (lines >> number >> seconds)
        if (presented.empty() || presented.back().first != number)
            presented.emplace_back(number, seconds);
    return presented;
}

// Xvfb has no refresh to wait for (its mode reports 0 Hz and a swap returns
// at once), so the display frame here is the player's own unit of time: one
// picture at the stream's average rate (its 25 a second), which is also how
// late the player lets a picture be before dropping it.
constexpr double kDisplayFrame = 1.0 / kNumberedRate;

// The times come from the player's record of when the display presented
// each picture; the window, sampled meanwhile, shows the same pictures.
TEST_F(PlayerTest, AVariableRateClipIsPresentedAtItsTimestampsWithinADisplayFrame) {
    const std::string clip = MakeLongGapClip(mFolder);
    ASSERT_FALSE(clip.empty());
    const std::string times = mFolder.File("times.txt");
    PlayerProcess player({"--draw-times", times, clip}, {Environment()});
    playtest::PlayerWindowDriver window;
    ASSERT_TRUE(window.Find(30s));
    std::vector<int> seen;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline &&
           (seen.empty() || seen.back() != kLongGapPictures.back())) {
        const int number = window.ShownNumber();
        if (number >= 0 && (seen.empty() || seen.back() != number)) seen.push_back(number);
        std::this_thread::sleep_for(5ms);
    }
    const auto status = player.Wait(kRunLimit);
    ASSERT_TRUE(status);
    ASSERT_EQ(*status, 0) << player.Stderr();
    EXPECT_EQ(SummaryValue(player.Stdout(), "dropped"), 0) << player.Stdout();
    for (const int number : seen) {
        SCOPED_TRACE("seen " + std::to_string(number));
        EXPECT_NE(std::find(kLongGapPictures.begin(), kLongGapPictures.end(), number),
                  kLongGapPictures.end());
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    const std::vector<std::pair<int, double>> presented = FirstPresentations(times);
    std::vector<int> numbers;
    for (const auto& [number, seconds] : presented) numbers.push_back(number);
    ASSERT_EQ(numbers, kLongGapPictures) << playtest::ReadBytes(times);
    for (std::size_t i = 1; i < presented.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(presented[i].first));
        const double stream = double(presented[i].first - presented[i - 1].first) / kNumberedRate;
        EXPECT_NEAR(presented[i].second - presented[i - 1].second, stream, kDisplayFrame);
    }
}

// Each container decoded on from the key picture before the start; a
// program stream's timestamps after a seek are guessed from a piece of a
// picture, one picture off until a packet with its own.
TEST_F(PlayerTest, StartLandsOnTheLastPictureAtOrBeforeItsTime) {
    const std::string clip = MakeVariableRateClip(mFolder);
    ASSERT_FALSE(clip.empty());
    const std::string gaps = MakeLongGapClip(mFolder);
    ASSERT_FALSE(gaps.empty());
    const std::string transport = mFolder.File("numbered.ts");
    const std::string mp4 = mFolder.File("numbered.mp4");
    const std::string program = mFolder.File("numbered.mpg");
    const std::string mpeg2 = "mpeg2video -q:v 2";
    ASSERT_TRUE(RunFfmpeg(playtest::NumberedClipArguments(kNumberedRate, 8, 12), transport));
    ASSERT_TRUE(RunFfmpeg(playtest::NumberedClipArguments(kNumberedRate, 8, 12), mp4));
    ASSERT_TRUE(
        RunFfmpeg(playtest::NumberedClipArguments(kNumberedRate, 8, 12, "", mpeg2), program));
    const struct {
        const char* name;
        const std::string& clip;
        const char* start;
        int number;
    } kCases[] = {
        {"Matroska, decoded on from the key picture at 0", clip, "0.2", 5},
        {"Matroska, between the pictures at 0.4 and 0.6", clip, "0.5", 10},
        {"Matroska, minutes and seconds", clip, "0:01.8", 45},
        {"Matroska, hours, minutes and seconds in a second-long gap", clip, "00:00:02.9", 50},
        {"Matroska, the last picture", clip, "4", 100},
        {"Matroska of long gaps, its first packets without a decoding time", gaps, "0.2", 5},
        {"Matroska of long gaps, between pictures", gaps, "0.7", 15},
        {"H.264 transport stream near its start", transport, "0.2", 5},
        {"H.264 transport stream between pictures", transport, "3.5", 87},
        {"H.264 transport stream's last picture", transport, "7.96", 199},
        {"MP4 between pictures", mp4, "3.5", 87},
        {"MP4 on a picture's time", mp4, "5.04", 126},
        {"MP4's last picture", mp4, "7.96", 199},
        {"MPEG-2 program stream near its start", program, "0.2", 5},
        {"MPEG-2 program stream between pictures", program, "3.5", 87},
        {"MPEG-2 program stream on a picture's time", program, "5.04", 126},
        {"MPEG-2 program stream past a packet with a time", program, "6.5", 162},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        const std::string snapshot = mFolder.File("start.png");
        PlayerProcess player({"--snapshot", snapshot, "--start", testCase.start, testCase.clip},
                             {Environment()});
        const auto status = player.Wait(kRunLimit);
        ASSERT_TRUE(status);
        ASSERT_EQ(*status, 0) << player.Stderr();
        EXPECT_EQ(SnapshotNumber(playtest::ReadPng(snapshot)), testCase.number);
    }
    PlayerProcess late({"--start", "1:00", clip}, {Environment()});
    const auto status = late.Wait(kRunLimit);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(late.Stderr(), "lumenpane-play: " + clip +
                                 ": --start 00:01:00.000 is not before its end at 00:00:04.040\n");
}

// Waits until the window shows number; the number shown last.
int WaitForNumber(playtest::PlayerWindowDriver& window, int number) {
    int shown = -1;
    lptest::WaitUntil([&] { return (shown = window.ShownNumber()) == number; }, 10s);
    return shown;
}

TEST_F(PlayerTest, SeekKeysAndStepsLandOnTheirPicturesAndTheTitleSaysWhere) {
    // 150 s with a key picture every 50: stepping back ten pictures from a
    // seek's landing goes past the kept pictures and a key picture.
    const std::string clip = MakeNumberedClip(mFolder, "long.mkv", 150, 50);
    ASSERT_FALSE(clip.empty());
    PlayerProcess player({clip}, {Environment()});
    playtest::PlayerWindowDriver window;
    ASSERT_TRUE(window.Find(30s));
    window.Press(XK_space);
    const struct {
        const char* keys;
        std::vector<KeySym> presses;
        int number;
    } kSteps[] = {
        {"Home", {XK_Home}, 0},
        {"Up: 5 s on", {XK_Up}, 125},
        {"Page Up: 60 s on", {XK_Page_Up}, 1625},
        {"Down: 5 s back", {XK_Down}, 1500},
        {"Left ten times", std::vector<KeySym>(10, XK_Left), 1490},
        {"Right three times", std::vector<KeySym>(3, XK_Right), 1493},
        {"Page Down: back to the start at most", {XK_Page_Down}, 0},
        {"Right and Left cancel", {XK_Right, XK_Right, XK_Left}, 1},
        {"Up three times at once adds up", {XK_Up, XK_Up, XK_Up}, 376},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.keys);
        for (KeySym key : step.presses) window.Press(key);
        EXPECT_EQ(WaitForNumber(window, step.number), step.number);
    }
    window.Press(XK_Page_Up);
    EXPECT_EQ(WaitForNumber(window, 1876), 1876);
    EXPECT_TRUE(lptest::WaitUntil(
        [&] {
            return window.Title().find("00:01:15.040 / 00:02:30.000  picture 1876") !=
                   std::string::npos;
        },
        kRedrawTimeout))
        << window.Title();
    window.Press(XK_q);
    const auto status = player.Wait(20s);
    ASSERT_TRUE(status) << "did not end";
    EXPECT_EQ(*status, 0) << player.Stderr();
}

TEST_F(PlayerTest, LoopPlaysAgainAndKeepOpenHoldsTheLastPicture) {
    const std::string clip = MakeNumberedClip(mFolder, "second.mkv", 1, 12);
    ASSERT_FALSE(clip.empty());
    {
        SCOPED_TRACE("--loop");
        PlayerProcess player({"--loop", "--seconds", "2.6", clip}, {Environment()});
        playtest::PlayerWindowDriver window;
        ASSERT_TRUE(window.Find(30s));
        // The last picture, then the first again.
        EXPECT_EQ(WaitForNumber(window, 24), 24);
        EXPECT_EQ(WaitForNumber(window, 0), 0);
        const auto status = player.Wait(kRunLimit);
        ASSERT_TRUE(status);
        ASSERT_EQ(*status, 0) << player.Stderr();
        EXPECT_GE(SummaryValue(player.Stdout(), "decoded"), 50) << player.Stdout();
    }
    {
        SCOPED_TRACE("--keep-open");
        PlayerProcess player({"--keep-open", clip}, {Environment()});
        playtest::PlayerWindowDriver window;
        ASSERT_TRUE(window.Find(30s));
        EXPECT_EQ(WaitForNumber(window, 24), 24);
        EXPECT_FALSE(player.Wait(1500ms)) << "ended at the end";
        EXPECT_EQ(window.ShownNumber(), 24);
        window.Press(XK_Home);
        EXPECT_EQ(WaitForNumber(window, 0), 0);
        // Paused on the start: nothing moves until space.
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(window.ShownNumber(), 0);
        window.Press(XK_space);
        EXPECT_EQ(WaitForNumber(window, 24), 24);
        window.Press(XK_q);
        const auto status = player.Wait(20s);
        ASSERT_TRUE(status) << "did not end";
        EXPECT_EQ(*status, 0) << player.Stderr();
    }
}

// Without a window manager the library's full-screen window, over the
// player's, has the keyboard once it has the focus: the player's keys work
// there as in its own window.
TEST_F(PlayerTest, KeysWorkInTheFullScreenWindowWithoutAWindowManager) {
    lptest::PrivateXServer server;
    ASSERT_FALSE(server.Display().empty());
    const std::string clip = MakeNumberedClip(mFolder, "long.mkv", 150, 50);
    ASSERT_FALSE(clip.empty());
    PlayerProcess player({clip}, {Environment(), "DISPLAY=" + server.Display()});
    playtest::PlayerWindowDriver window("lumenpane-play", server.Display());
    ASSERT_TRUE(window.Find(30s));
    window.Press(XK_space);
    window.Press(XK_f);
    playtest::PlayerWindowDriver fullScreen("OpenGL0", server.Display());
    ASSERT_TRUE(fullScreen.Find(10s));
    ASSERT_TRUE(lptest::WaitUntil([&] { return fullScreen.IsShown(); }, kRedrawTimeout));
    fullScreen.Focus();
    const auto titleSays = [&](const std::string& text) {
        return lptest::WaitUntil([&] { return window.Title().find(text) != std::string::npos; },
                                 kRedrawTimeout);
    };
    fullScreen.PressInFocus(XK_Home);
    EXPECT_TRUE(titleSays("picture 0")) << window.Title();
    fullScreen.PressInFocus(XK_Page_Up);
    EXPECT_TRUE(titleSays("picture 1500")) << window.Title();
    fullScreen.PressInFocus(XK_Right);
    EXPECT_TRUE(titleSays("picture 1501")) << window.Title();
    // f there leaves full screen; f in the player's window goes back.
    fullScreen.PressInFocus(XK_f);
    EXPECT_TRUE(lptest::WaitUntil([&] { return !fullScreen.IsShown(); }, kRedrawTimeout));
    window.Press(XK_f);
    ASSERT_TRUE(lptest::WaitUntil([&] { return fullScreen.IsShown(); }, kRedrawTimeout));
    fullScreen.Focus();
    fullScreen.PressInFocus(XK_q);
    const auto status = player.Wait(20s);
    ASSERT_TRUE(status) << "q in the full-screen window did not end the player";
    EXPECT_EQ(*status, 0) << player.Stderr();
}

TEST_F(PlayerTest, LosingTheXServerEndsCleanly) {
    // A server of its own can be killed without taking away the display that other tests use.
    lptest::PrivateXServer server;
    ASSERT_FALSE(server.Display().empty());
    // The DISPLAY entry replaces the inherited one in the child only.
    PlayerProcess player({}, {Environment(), "DISPLAY=" + server.Display()});
    ASSERT_TRUE(player.WaitForOutput("playing", 30s)) << player.Stderr();
    // Lets playback get under way, so the connection breaks in the middle of drawing.
    std::this_thread::sleep_for(500ms);
    server.Kill();
    const auto status = player.Wait(20s);
    ASSERT_TRUE(status) << "did not end\n" << player.Stdout() << player.Stderr();
    // A lost server is reported as a failure with status 1, unlike a quit, which gives 0. A crash
    // by signal would appear as 128 or more.
    EXPECT_EQ(*status, 1) << player.Stderr();
    EXPECT_NE(player.Stderr().find("the X server connection was lost"), std::string::npos)
        << player.Stderr();
    // The summary must still be printed, so the player has to get through its normal ending even
    // without a display.
    EXPECT_NE(player.Stdout().find("decoded="), std::string::npos) << player.Stdout();
}

TEST_F(PlayerTest, LosingTheXServerDuringTheLibrarysStartEndsWithOneLine) {
    lptest::PrivateXServer server;
    ASSERT_FALSE(server.Display().empty());
    PlayerProcess player({}, {Environment(), "DISPLAY=" + server.Display()});
    // Written just before the library starts.
    ASSERT_TRUE(player.WaitForOutput("usage log:", 30s)) << player.Stderr();
    server.Kill();
    const auto status = player.Wait(20s);
    ASSERT_TRUE(status) << "did not end\n" << player.Stdout() << player.Stderr();
    EXPECT_EQ(*status, 1) << player.Stderr();
    EXPECT_EQ(OwnLines(player.Stderr()),
              std::vector<std::string>{"lumenpane-play: the X server connection was lost"})
        << player.Stderr();
}

TEST_F(PlayerTest, TheSnapshotKeyWritesBesideTheFileAndSaysWhere) {
    const std::string clip = mFolder.File("long.mpg");
    ASSERT_TRUE(RunFfmpeg(playtest::Mpeg2Arguments("160x120", "yuv420p", 500, false), clip));
    PlayerProcess player({clip}, {Environment()});
    ASSERT_TRUE(player.WaitForOutput("playing", 30s)) << player.Stderr();
    playtest::PlayerWindowDriver window;
    ASSERT_TRUE(window.Find(5s));
    window.Press(XK_c);
    ASSERT_TRUE(player.WaitForOutput("snapshot: ", 10s)) << player.Stderr();
    player.Send("quit\n");
    ASSERT_TRUE(player.Wait(20s));
    const std::string& out = player.Stdout();
    const auto at = out.find("snapshot: ") + 10;
    const std::string path = out.substr(at, out.find('\n', at) - at);
    EXPECT_EQ(path.rfind(mFolder.File("long-"), 0), 0u) << path;
    const playtest::RgbPicture image = playtest::ReadPng(path);
    EXPECT_EQ(image.width, 160);
    EXPECT_EQ(image.height, 120);
}

}  // namespace
}  // namespace play
