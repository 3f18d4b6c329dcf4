// Files of "key=value" lines that are replaced atomically.
#pragma once

#include <cerrno>
#include <map>
#include <optional>
#include <string>

namespace qrvcore {
namespace filesupport {

using KeyValues = std::map<std::string, std::string>;

// The per-user settings folder: $XDG_CONFIG_HOME (default ~/.config, where
// ~ is $HOME or, without it, the password database's home of the user) +
// "/Halvard/Reelwright Home". Not created.
std::string UserSettingsFolder();

// Creates path and its missing parents. True when the folder exists after.
bool CreateFolders(const std::string& path);

// The text without the spaces and tabs at either end.
std::string TrimBlanks(const std::string& text);

// Parses "key=value" lines, ended by "\n", "\r\n" or a lone "\r" (so no
// parsed entry holds a line break and every one can be written back): the
// key is what comes before the first '=', trimmed of spaces and tabs; the
// value is everything after it, kept as it is, so a switch written " true"
// does not read as "true". Lines without '=', with an empty key, or whose
// key starts with '#' are skipped; a later line wins over an earlier one
// with the same key.
KeyValues ParseKeyValues(const std::string& text);

// The entries of the regular file at path (read as ReadRegularFile does, up
// to kSettingsFileReadLimit); none when it is missing, nullopt when it
// exists but cannot be read (a FIFO, a device, a folder, no permission).
std::optional<KeyValues> TryReadKeyValueFile(const std::string& path);

// The entries of the file at path; none when it is missing or unreadable.
KeyValues ReadKeyValueFile(const std::string& path);

// Writes all entries to a temporary file beside path, flushes it to disk and
// renames it over path, so readers see the old or the new file, never a
// part. Creates the folder. 0 on success, a negative code on failure;
// -EINVAL (nothing written) when an entry cannot be read back as written
// (a key with '=' or spaces around it, or a line break in key or value).
int WriteKeyValueFile(const std::string& path, const KeyValues& entries);

// An advisory lock (flock) on path + ".lock", held for the object's life,
// shared by every process that updates path.
class FileUpdateLock {
public:
    explicit FileUpdateLock(const std::string& path);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;
    bool IsHeld() const { return mFd >= 0; }

private:
    int mFd = -1;
};

// Read, change and write back the file at path under its update lock.
// change receives the current entries. 0 on success, negative on failure;
// a file that exists but cannot be read is left as it is (-EIO).
template <typename Change>
int UpdateKeyValueFile(const std::string& path, Change&& change) {
    FileUpdateLock lock(path);
    if (!lock.IsHeld()) return -1;
    std::optional<KeyValues> entries = TryReadKeyValueFile(path);
    if (!entries) return -EIO;
    change(*entries);
    return WriteKeyValueFile(path, *entries);
}

}  // namespace filesupport
}  // namespace qrvcore
