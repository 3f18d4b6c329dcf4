// Implements qrvcore/filesupport/KeyValueFile.h.
#include "qrvcore/filesupport/KeyValueFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "qrvcore/filesupport/RegularFile.h"

namespace qrvcore {
namespace filesupport {

// Turns "key=value" text into a sorted map and back, and works out the folder where the user's
// settings live. Reading goes through ReadRegularFile and then ParseKeyValues; writing checks each
// entry, builds the whole text in memory and puts it in place by renaming a temporary file. The
// rename keeps readers from seeing half a file but does not stop two writers from losing each
// other's changes, so a read-change-write cycle has to hold a FileUpdateLock throughout.
std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

namespace {

// Gives "." for "a", "/" for "/a" and "/a" for "/a/b".
std::string ParentFolder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Accepts the entries that ParseKeyValues gives back unchanged. A key "a=b" would come back as key
// "a", and "#a" would be skipped as a comment; a value may hold '=' because only the first one
// splits the line.
bool IsStorable(const std::string& key, const std::string& value) {
    const auto isOneLine = [](const std::string& text) {
        return text.find_first_of("\r\n") == std::string::npos;
    };
    return !key.empty() && key.find('=') == std::string::npos && key == TrimBlanks(key) &&
           key[0] != '#' && isOneLine(key) && isOneLine(value);
}

int WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        // A write may take only part of the text, so the loop goes on from the first byte not yet
        // written.
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

// $HOME, else the home folder of the user's password-database entry.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size, hence the fixed fallback.
    std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
    passwd entry;
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return std::string();
}

// Splits at every line end: "\n", "\r\n" or a lone "\r".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        // "\r\n" counts as one line end: in "a\r\nb" the '\r' is at 1, start becomes 2 and then 3,
        // so no empty line appears between "a" and "b".
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace

std::string UserSettingsFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as otherwise the folder would depend on the current
    // directory.
    const std::string base =
        configHome && configHome[0] == '/' ? std::string(configHome) : HomeFolder() + "/.config";
    return base + "/Halvard/Reelwright Home";
}

bool CreateFolders(const std::string& path) {
    struct stat info;
    if (path.empty()) return false;
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const std::string parent = ParentFolder(path);
    // The root is its own parent, and this comparison ends the recursion there.
    if (parent != path && !CreateFolders(parent)) return false;
    // EEXIST counts as success because another process may create the folder between the stat and
    // the mkdir.
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

KeyValues ParseKeyValues(const std::string& text) {
    KeyValues entries;
    for (const std::string& line : SplitLines(text)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = TrimBlanks(line.substr(0, equals));
        if (key.empty() || key[0] == '#') continue;
        entries[key] = line.substr(equals + 1);
    }
    return entries;
}

std::optional<KeyValues> TryReadKeyValueFile(const std::string& path) {
    const RegularFileRead file = ReadRegularFile(path, kSettingsFileReadLimit);
    switch (file.status) {
        case RegularFileRead::Status::kRead:
            return ParseKeyValues(file.bytes);
        case RegularFileRead::Status::kMissing:
            // A missing file is an empty set, so a first update can create it; nullopt is kept for
            // files whose contents an update would otherwise wipe out.
            return KeyValues();
        default:
            return std::nullopt;
    }
}

KeyValues ReadKeyValueFile(const std::string& path) {
    return TryReadKeyValueFile(path).value_or(KeyValues());
}

int WriteKeyValueFile(const std::string& path, const KeyValues& entries) {
    std::string text;
    for (const auto& [key, value] : entries) {
        // Checked while the text is still only in memory, so a refused entry leaves the disk
        // untouched.
        if (!IsStorable(key, value)) return -EINVAL;
        text += key + '=' + value + '\n';
    }
    const std::string folder = ParentFolder(path);
    if (!CreateFolders(folder)) return -ENOENT;

    // The temporary file sits in the same folder because rename is atomic only within one file
    // system.
    std::string temporary = path + ".tmp.XXXXXX";
    const int fd = ::mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) return -errno;
    int result = WriteAll(fd, text);
    // mkostemp creates the file with mode 0600, which would shut out other users after the rename.
    if (result == 0 && ::fchmod(fd, 0644) != 0) result = -errno;
    // Must come before the rename, or a crash could leave the new name pointing at contents that
    // never reached the disk.
    if (result == 0 && ::fsync(fd) != 0) result = -errno;
    if (::close(fd) != 0 && result == 0) result = -errno;
    if (result == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) result = -errno;
    if (result != 0) ::unlink(temporary.c_str());
    return result;
}

FileUpdateLock::FileUpdateLock(const std::string& path) {
    if (!CreateFolders(ParentFolder(path))) return;
    // The lock has a file of its own because each write replaces path with a new file, and a lock
    // on the old one would no longer exclude anybody.
    mFd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (mFd < 0) return;
    while (::flock(mFd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(mFd);
        mFd = -1;
        return;
    }
}

FileUpdateLock::~FileUpdateLock() {
    // Closing the descriptor also releases the flock; the ".lock" file itself stays for the next
    // user.
    if (mFd >= 0) ::close(mFd);
}

}  // namespace filesupport
}  // namespace qrvcore
