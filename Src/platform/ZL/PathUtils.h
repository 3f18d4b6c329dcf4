// Path helpers.
#pragma once

#include <string>

namespace ZL {
namespace PathUtils {

// True when a file or folder exists at path.
bool ExistsOnDisk(const std::u16string& path);
// path with one '/' at its end (an empty path stays empty).
std::u16string AddTrailingSlash(const std::u16string& path);

}  // namespace PathUtils
}  // namespace ZL
