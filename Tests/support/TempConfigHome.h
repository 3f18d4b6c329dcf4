// Points XDG_CONFIG_HOME at a fresh temporary folder for the scope's life,
// so tests never touch the real per-user settings.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "support/ScratchFolder.h"

namespace lptest {

class TempConfigHome {
public:
    TempConfigHome() : mFolder("lumenpane-config"), mPath(mFolder.Path().string()) {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        if (previous) mPrevious = previous;
        ::setenv("XDG_CONFIG_HOME", mPath.c_str(), 1);
    }
    ~TempConfigHome() {
        if (mPrevious)
            ::setenv("XDG_CONFIG_HOME", mPrevious->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    TempConfigHome(const TempConfigHome&) = delete;
    TempConfigHome& operator=(const TempConfigHome&) = delete;

    const std::string& Path() const { return mPath; }
    // The suite's settings folder inside it.
    std::string SettingsFolder() const { return mPath + "/Halvard/Reelwright Home"; }

private:
    ScratchFolder mFolder;
    std::string mPath;
    std::optional<std::string> mPrevious;
};

}  // namespace lptest
