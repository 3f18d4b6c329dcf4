// Folders on disk.
#pragma once

#include <string>

namespace ZL {

class Directory {
public:
    // 0 when the folder exists afterwards (also when it did before); with
    // recursive, missing parents are made too. Else a negative code.
    static int CreateOnDisk(const std::u16string& path, bool recursive);
};

}  // namespace ZL
