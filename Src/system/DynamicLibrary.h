// A shared library opened at run time, resolved by symbol name.
#pragma once

#include <memory>
#include <string>

namespace lpsys {

class DynamicLibrary {
public:
    // Opens the library; IsLoaded() tells whether that worked. A library
    // opened with kKeepLoaded is never closed (drivers that must stay mapped
    // for the life of the process).
    enum class Lifetime { kCloseOnDestruction, kKeepLoaded };

    explicit DynamicLibrary(const std::string& fileName,
                            Lifetime lifetime = Lifetime::kCloseOnDestruction);
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool IsLoaded() const { return mHandle != nullptr; }
    // The text of the loader's last error when opening failed.
    const std::string& LoadError() const { return mLoadError; }

    // The address of a symbol, or null when it is missing.
    void* FindSymbol(const char* name) const;

    template <typename Function>
    Function Find(const char* name) const {
        return reinterpret_cast<Function>(FindSymbol(name));
    }

private:
    void Close();

    void* mHandle = nullptr;
    Lifetime mLifetime = Lifetime::kCloseOnDestruction;
    std::string mLoadError;
};

// The absolute path of the loaded file (shared library or executable) whose
// code holds address; empty when it cannot be told.
std::string FileOfLoadedCode(const void* address);

}  // namespace lpsys
