// Tests of the snapshot key's file names.
#include "SnapshotName.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "FfmpegClips.h"

namespace play {
namespace {

// Checks which path SnapshotPath picks for a picture: beside the clip with the number padded to
// six digits, with -2, -3 and so on while names are taken, or in the current folder when there is
// no clip folder to write to.
TEST(SnapshotName, BesideTheFileNumberedAndNeverOverAnother) {
    const playtest::ScratchFolder folder("snapname");
    const std::string clip = folder.File("movie.mkv");
    EXPECT_EQ(SnapshotPath(clip, 42), folder.File("movie-000042.png"));
    playtest::WriteBytes(folder.File("movie-000042.png"), "x");
    playtest::WriteBytes(folder.File("movie-000042-2.png"), "x");
    EXPECT_EQ(SnapshotPath(clip, 42), folder.File("movie-000042-3.png"));
}

TEST(SnapshotName, InTheCurrentFolderWhenTheFilesFolderIsNotWritable) {
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(SnapshotPath("", 7), here + "/lumenpane-play-000007.png");
    // The empty path above needs no permissions, so it is checked for root too before the rest is
    // skipped.
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not hold for root";
    const playtest::ScratchFolder folder("snapro");
    chmod(folder.File("").c_str(), 0555);
    EXPECT_EQ(SnapshotPath(folder.File("clip.mp4"), 1), here + "/clip-000001.png");
    chmod(folder.File("").c_str(), 0755);
}

}  // namespace
}  // namespace play
