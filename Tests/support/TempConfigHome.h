// Points XDG_CONFIG_HOME at a fresh temporary folder for the scope's life,
// so tests never touch the real per-user settings.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace lptest {

class TempConfigHome {
public:
    TempConfigHome() {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        if (previous) mPrevious = previous;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lumenpane-config-XXXXXX").string();
        if (!::mkdtemp(&pattern[0])) throw std::runtime_error("cannot make a temporary folder");
        mPath = pattern;
        ::setenv("XDG_CONFIG_HOME", mPath.c_str(), 1);
    }
    ~TempConfigHome() {
        if (mPrevious)
            ::setenv("XDG_CONFIG_HOME", mPrevious->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TempConfigHome(const TempConfigHome&) = delete;
    TempConfigHome& operator=(const TempConfigHome&) = delete;

    const std::string& Path() const { return mPath; }
    // The suite's settings folder inside it.
    std::string SettingsFolder() const { return mPath + "/Halvard/Reelwright Home"; }

private:
    std::string mPath;
    std::optional<std::string> mPrevious;
};

}  // namespace lptest
