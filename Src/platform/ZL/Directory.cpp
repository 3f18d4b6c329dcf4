// Implements ZL/Directory.h.
#include "ZL/Directory.h"

#include <sys/stat.h>
#include <cerrno>

#include "ZL/Strings.h"
#include "qrvcore/filesupport/KeyValueFile.h"

namespace ZL {

// Converts the path to a narrow string and makes the folder with mkdir, or with CreateFolders when
// recursive.
int Directory::CreateOnDisk(const std::u16string& path, bool recursive) {
    if (path.empty()) return -EINVAL;
    const std::string onDisk = MakeStdString(path);
    if (recursive) return qrvcore::filesupport::CreateFolders(onDisk) ? 0 : -EIO;
    if (::mkdir(onDisk.c_str(), 0755) == 0) return 0;
    // Saved at once, because the stat below may overwrite errno.
    const int error = errno;
    struct stat info;
    // EEXIST also comes back for a plain file, which must remain an error.
    if (error == EEXIST && ::stat(onDisk.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return 0;
    return -error;
}

}  // namespace ZL
