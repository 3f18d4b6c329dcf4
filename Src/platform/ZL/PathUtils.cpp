// Implements ZL/PathUtils.h.
#include "ZL/PathUtils.h"

#include <sys/stat.h>

#include "ZL/Strings.h"

namespace ZL {
namespace PathUtils {

// Checks paths with stat and edits them as plain UTF-16 text.
bool ExistsOnDisk(const std::u16string& path) {
    struct stat info;
    return !path.empty() && ::stat(MakeStdString(path).c_str(), &info) == 0;
}

std::u16string AddTrailingSlash(const std::u16string& path) {
    // An empty path is left alone, since a slash would turn it into the root folder.
    if (path.empty() || path.back() == u'/') return path;
    return path + u'/';
}

}  // namespace PathUtils
}  // namespace ZL
