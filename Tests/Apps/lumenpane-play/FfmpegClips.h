// Short media files made for a test with the ffmpeg command-line tool.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The test pattern as MPEG-2 video of the size, pixel format and frame
// count; interlaced coding with the upper field first when asked.
inline std::string Mpeg2Arguments(const std::string& size, const std::string& pixelFormat,
                                  int frames, bool interlaced) {
    return "-f lavfi -i testsrc2=size=" + size + ":rate=25 -frames:v " + std::to_string(frames) +
           " -c:v mpeg2video -q:v 2 -pix_fmt " + pixelFormat +
           (interlaced ? " -flags +ilme+ildct -top 1" : "");
}

}  // namespace playtest
