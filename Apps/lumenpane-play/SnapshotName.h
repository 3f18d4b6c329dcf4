// Where the snapshot key writes its picture.
#pragma once

#include <cstdint>
#include <string>

namespace play {

// "FOLDER/STEM-PICTURE.png" beside file when its folder is writable, else in
// the current folder (also for the built-in clip, file empty, whose stem is
// "lumenpane-play"); "-2", "-3", ... are added before ".png" rather than
// replace a file that exists.
std::string SnapshotPath(const std::string& file, std::int64_t picture);

}  // namespace play
