#include "qrvcore/filesupport/KeyValueFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qrvcore {
namespace filesupport {

std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

namespace {

std::string ParentFolder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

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
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

std::string UserSettingsFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (configHome && configHome[0] == '/') {
        base = configHome;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return base + "/Halvard/Reelwright Home";
}

bool CreateFolders(const std::string& path) {
    struct stat info;
    if (path.empty()) return false;
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const std::string parent = ParentFolder(path);
    if (parent != path && !CreateFolders(parent)) return false;
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

KeyValues ParseKeyValues(const std::string& text) {
    KeyValues entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = TrimBlanks(line.substr(0, equals));
        if (key.empty() || key[0] == '#') continue;
        entries[key] = line.substr(equals + 1);
    }
    return entries;
}

KeyValues ReadKeyValueFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return KeyValues();
    std::ostringstream text;
    text << file.rdbuf();
    return ParseKeyValues(text.str());
}

int WriteKeyValueFile(const std::string& path, const KeyValues& entries) {
    std::string text;
    for (const auto& [key, value] : entries) {
        if (!IsStorable(key, value)) return -EINVAL;
        text += key + '=' + value + '\n';
    }
    const std::string folder = ParentFolder(path);
    if (!CreateFolders(folder)) return -ENOENT;

    std::string temporary = path + ".tmp.XXXXXX";
    const int fd = ::mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) return -errno;
    int result = WriteAll(fd, text);
    if (result == 0 && ::fchmod(fd, 0644) != 0) result = -errno;
    if (result == 0 && ::fsync(fd) != 0) result = -errno;
    if (::close(fd) != 0 && result == 0) result = -errno;
    if (result == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) result = -errno;
    if (result != 0) ::unlink(temporary.c_str());
    return result;
}

FileUpdateLock::FileUpdateLock(const std::string& path) {
    if (!CreateFolders(ParentFolder(path))) return;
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
    if (mFd >= 0) ::close(mFd);
}

}  // namespace filesupport
}  // namespace qrvcore
