// The command line of lumenpane-play.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RawVideoFile.h"

namespace play {

struct PlayOptions {
    // Empty: the built-in test clip.
    std::string file;
    std::optional<RawVideoLayout> raw;
    // Decode and submit as fast as possible, printing progress each second.
    bool fast = false;
    // Draw picture snapshotFrame (counted from start), write the window's
    // pixels here and exit.
    std::string snapshot;
    std::int64_t snapshotFrame = 0;  // 0..kMaxPictureNumber
    // Seconds into the stream where playing starts.
    double start = 0.0;
    // At the end, play again from the start of the stream.
    bool loop = false;
    // At the end, pause on the last picture until the user quits.
    bool keepOpen = false;
    // Stop after this many seconds of playing; 0 plays to the end.
    double seconds = 0.0;
    // Turn pictures as the stream's display matrix says.
    bool autorotate = true;
    // Damaged or missing parts make the exit status 1, not just a line.
    bool strict = false;
    // Empty: the default usage log.
    std::string usageLog;
    // Where the times the display presented the pictures go; empty: nowhere.
    std::string drawTimes;
    bool help = false;
};

extern const char* const kUsage;

// The largest --frame; larger numbers are refused, not wrapped.
constexpr std::int64_t kMaxPictureNumber = (std::int64_t{1} << 53) - 1;
// The largest --seconds (about 30 years).
constexpr double kMaxSeconds = 1e9;

// Parses the arguments after the program name. nullopt with error set (one
// line) for a bad command line.
std::optional<PlayOptions> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error);

// $XDG_DATA_HOME/Lumenpane/usage.jsonl, with XDG_DATA_HOME defaulting to
// $HOME/.local/share; getenv looks variables up (empty: unset).
std::string DefaultUsageLogPath(const std::function<std::string(const char*)>& getenv);

}  // namespace play
