// Folders on disk.
#pragma once

#include <string>

namespace qrvcore {
namespace filesupport {

class Dir {
public:
    explicit Dir(const std::u16string& path);

    // The folder of the running executable.
    static Dir AppDir();

    // The folder's path, ending with '/'.
    const std::u16string& FullPath() const { return mPath; }

private:
    std::u16string mPath;
};

}  // namespace filesupport
}  // namespace qrvcore
