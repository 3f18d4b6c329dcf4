// Implements qrvcore/filesupport/Dir.h.
#include "qrvcore/filesupport/Dir.h"

#include <unistd.h>
#include <climits>
#include <string>

#include "qrvcore/utility/UTF.h"

namespace qrvcore {
namespace filesupport {

namespace {

// Resolves the running executable through /proc/self/exe and gives its folder as a Dir, whose
// constructor adds a closing slash where one is needed.
std::string ExecutablePath() {
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", &path[0], path.size());
    if (length <= 0) return std::string();
    path.resize(static_cast<std::size_t>(length));
    return path;
}

}  // namespace

Dir::Dir(const std::u16string& path) : mPath(path) {
    // An empty path stays empty; adding a slash would turn it into the root folder.
    if (!mPath.empty() && mPath.back() != u'/') mPath += u'/';
}

Dir Dir::AppDir() {
    const std::string executable = ExecutablePath();
    const auto slash = executable.rfind('/');
    if (slash == std::string::npos) return Dir(u"./");
    // The slash is kept: "/opt/app/run" has its last one at index 8, so 9 characters, "/opt/app/",
    // remain.
    return Dir(utility::UTF8to16(executable.substr(0, slash + 1)));
}

}  // namespace filesupport
}  // namespace qrvcore
