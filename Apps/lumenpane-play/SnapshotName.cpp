// SnapshotName: the snapshot key's file names.
#include "SnapshotName.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace play {

// Builds a snapshot's file name from the clip's folder and stem and the picture number, then tries
// numbered variants until one is free.
std::string SnapshotPath(const std::string& file, std::int64_t picture) {
    namespace fs = std::filesystem;
    const fs::path source(file);
    fs::path folder = file.empty() ? fs::path() : source.parent_path();
    // A bare file name has an empty parent path, so it too ends up in the current folder.
    if (folder.empty() || access(folder.c_str(), W_OK) != 0) folder = fs::current_path();
    const std::string stem = file.empty() ? "lumenpane-play" : source.stem().string();
    char number[32];
    // Picture 42 gives "-000042"; numbers beyond six digits are written in full.
    std::snprintf(number, sizeof number, "-%06lld", static_cast<long long>(picture));
    const std::string base = (folder / (stem + number)).string();
    std::string path = base + ".png";
    for (int copy = 2; fs::exists(path); ++copy) path = base + "-" + std::to_string(copy) + ".png";
    return path;
}

}  // namespace play
