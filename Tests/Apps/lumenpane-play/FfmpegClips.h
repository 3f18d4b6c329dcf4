// Short media files made for a test with the ffmpeg command-line tool.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace playtest {

// A fresh folder under the test's temporary folder, removed with the object.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : mPath(std::filesystem::temp_directory_path() /
                ("lumenpane-play-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    std::string File(const std::string& name) const { return (mPath / name).string(); }

private:
    std::filesystem::path mPath;
};

// Runs ffmpeg with arguments (a shell fragment) writing output; true when
// it made the file.
inline bool RunFfmpeg(const std::string& arguments, const std::string& output) {
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + output + "'";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(output);
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Numbered clips: each picture carries its number at the clip's rate
// (its time times the rate) in kNumberBits cells of kNumberCell pixels
// across the top, least significant first, white for one and black for
// zero, and a white cell after them that tells a picture from black.
constexpr int kNumberBits = 15;
constexpr int kNumberCell = 8;
constexpr int kNumberedWidth = (kNumberBits + 1) * kNumberCell;

// A numbered clip of the rate and length in codec (ffmpeg's encoder and
// its options; H.264 with B pictures by default) with a key picture every
// keyInterval pictures; select (an FFmpeg select expression) keeps only
// some pictures, at their own times, for a variable rate.
inline std::string NumberedClipArguments(int rate, double seconds, int keyInterval,
                                         const std::string& select = "",
                                         const std::string& codec = "libx264 -crf 12") {
    const std::string cell = std::to_string(kNumberCell);
    const std::string white = "gte(X\\," + std::to_string(kNumberBits * kNumberCell) + ")";
    const std::string bit = "gt(bitand(N\\,pow(2\\,floor(X/" + cell + ")))\\,0)";
    return "-f lavfi -i \"color=black:s=" + std::to_string(kNumberedWidth) + "x" +
           std::to_string(2 * kNumberCell) + ":r=" + std::to_string(rate) +
           ":d=" + std::to_string(seconds) + ",format=gray,geq=lum='16+219*max(" + white + "\\," +
           bit + ")'\"" + (select.empty() ? "" : " -vf \"select='" + select + "'\" -fps_mode vfr") +
           " -c:v " + codec + " -g " + std::to_string(keyInterval) + " -pix_fmt yuv420p";
}

// The number of a numbered clip's picture shown at its own size, from the
// green of the pixel at x on its cells' middle row; -1 for no picture.
inline int NumberFromCells(const std::function<int(int x)>& greenAt) {
    const auto isWhite = [&](int cell) {
        return greenAt(cell * kNumberCell + kNumberCell / 2) > 128;
    };
    if (!isWhite(kNumberBits)) return -1;
    int number = 0;
    for (int bit = 0; bit < kNumberBits; ++bit)
        if (isWhite(bit)) number |= 1 << bit;
    return number;
}

// Two seconds of MPEG-4 Part 2 test pattern in an MP4 whose index comes
// first, cut at half its bytes into cut (whole is the uncut file): it
// plays its first pictures and then breaks off. False when FFmpeg failed.
inline bool MakeCutShortMp4(const std::string& whole, const std::string& cut) {
    if (!RunFfmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 50 -c:v mpeg4 "
                   "-movflags +faststart",
                   whole))
        return false;
    const std::string bytes = ReadBytes(whole);
    WriteBytes(cut, bytes.substr(0, bytes.size() / 2));
    return true;
}

// The test pattern as MPEG-2 video of the size, pixel format and frame
// count; interlaced coding with the upper field first when asked.
inline std::string Mpeg2Arguments(const std::string& size, const std::string& pixelFormat,
                                  int frames, bool interlaced) {
    return "-f lavfi -i testsrc2=size=" + size + ":rate=25 -frames:v " + std::to_string(frames) +
           " -c:v mpeg2video -q:v 2 -pix_fmt " + pixelFormat +
           (interlaced ? " -flags +ilme+ildct -top 1" : "");
}

}  // namespace playtest
