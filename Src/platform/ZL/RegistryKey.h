// The per-user settings store of the suite, in keys and named values.
//
// Values live in $XDG_CONFIG_HOME (default ~/.config) + "/Halvard/Reelwright
// Home/registry", one "name=value" line each. Values of the base key are
// stored under their own name; values of a sub-key "A/B" of the base key as
// "A/B/name". Every change re-reads the file and replaces it atomically
// under an advisory lock, so concurrent writers in several processes lose
// no value, and a crash mid-write leaves the old file.
#pragma once

#include <cstdint>
#include <string>

namespace ZL {

enum RegistryRoot : int { kRegistryRootCurrentUser = 1 };
enum RegistryAccess : int {
    kRegistryAccessRead = 1,
    kRegistryAccessWrite = 2,
    kRegistryAccessAll = 3
};

// The suite's key, under which the library keeps its values.
std::u16string GetRegistryBaseKey();

// The file behind the store.
std::string RegistryFilePath();

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { Close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // path is the base key or a key below it ('/' or '\\' separated). 0 on
    // success; non-zero for another root or a path outside the base key.
    int Open(int root, const std::u16string& path, int access);
    // 0 and out set when the value exists and is a decimal number that fits;
    // non-zero when it is missing or malformed (out unchanged).
    int GetUInt32Value(const std::u16string& name, std::uint32_t& out) const;
    // 0 once the value is on disk; non-zero without write access or when
    // the file cannot be written.
    int SetUInt32Value(const std::u16string& name, std::uint32_t value);
    int Close();
    bool IsOpen() const { return mOpen; }

private:
    std::string StoredName(const std::u16string& name) const;

    bool mOpen = false;
    int mAccess = 0;
    std::string mPrefix;
};

}  // namespace ZL
