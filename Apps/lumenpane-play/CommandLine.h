// The command line of lumenpane-play.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MediaFile.h"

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
    std::int64_t snapshotFrame = 0;
    // Seconds into the stream where playing starts.
    double start = 0.0;
    // At the end, play again from the start of the stream.
    bool loop = false;
    // At the end, pause on the last picture until the user quits.
    bool keepOpen = false;
    // Stop after this many seconds of playing; 0 plays to the end.
    double seconds = 0.0;
    // Empty: the default usage log.
    std::string usageLog;
    bool help = false;
};

extern const char* const kUsage;

// Parses the arguments after the program name. nullopt with error set (one
// line) for a bad command line.
std::optional<PlayOptions> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error);

// $XDG_DATA_HOME/Lumenpane/usage.jsonl, with XDG_DATA_HOME defaulting to
// $HOME/.local/share; getenv looks variables up (empty: unset).
std::string DefaultUsageLogPath(const std::function<std::string(const char*)>& getenv);

}  // namespace play
