// The suite's debug database: text switches read by key.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace qrvcore {
namespace debug {

// Entries come from three places; a later one wins over an earlier one:
//   1. the file $XDG_CONFIG_HOME/Halvard/Reelwright Home/debug-database
//      ("key=value" lines; lines without '=' or with an empty key are skipped),
//   2. the environment variable LUMENPANE_DEBUG ("key=value;key=value"),
//   3. entries set in this process with SetEntry.
// The file and the environment are read on first use and again by Reload().
class DebugDatabase {
public:
    static DebugDatabase& Instance();

    std::string GetEntry(const std::string& key, const std::string& defaultValue);
    // A switch is on only when its text is exactly "true".
    bool IsSet(const std::string& key);

    void SetEntry(const std::string& key, const std::string& value);
    void RemoveEntry(const std::string& key);
    // Forgets the in-process entries and re-reads the file and environment.
    void Reload();
    // Writes the in-process entries into the file: under the file's update
    // lock the file is re-read, the in-process entries replace or join its
    // entries, and the result replaces the file atomically. 0 on success,
    // a negative code on failure.
    int Save();

    static std::string FilePath();

private:
    DebugDatabase() = default;
    void LoadIfNeeded();
    std::optional<std::string> Find(const std::string& key);

    std::mutex mMutex;
    bool mLoaded = false;
    std::map<std::string, std::string> mFileEntries;
    std::map<std::string, std::string> mEnvironmentEntries;
    std::map<std::string, std::string> mProcessEntries;
};

// The one rule for switches: on only when the text is exactly "true".
inline bool IsTrueSetting(const std::string& value) {
    return value == "true";
}

}  // namespace debug
}  // namespace qrvcore
