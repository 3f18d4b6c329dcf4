// Device programs by name. A loader registers a callback that adds the
// sources of its programs; every device builds a program the first time
// FindModule asks for it. Adding or removing a loader starts a new module
// generation: programs are built again from the sources then registered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/function.hpp>

namespace DK {

// The sources a loader's callback fills: AddKernel starts a program of
// that name, AddKernelString appends a piece of its text.
class OpenCLModuleSources {
public:
    struct Module {
        std::string name;
        std::string text;
    };

    void AddKernel(const std::string& name);
    // Appends to the program last started; ignored before any.
    void AddKernelString(const std::string& text);

    const std::vector<Module>& GetModules() const { return mModules; }

private:
    std::vector<Module> mModules;
};

using ModuleSourceCallback = boost::function<void(OpenCLModuleSources&)>;

// Registered for its lifetime.
class OpenCLModuleLoader {
public:
    explicit OpenCLModuleLoader(ModuleSourceCallback callback);
    ~OpenCLModuleLoader();
    OpenCLModuleLoader(const OpenCLModuleLoader&) = delete;
    OpenCLModuleLoader& operator=(const OpenCLModuleLoader&) = delete;

private:
    int mToken;
};

// Changes whenever a loader comes or goes; starts at 1.
std::uint64_t GetModuleGeneration();

// The text of the program name from the loaders registered now (the one
// registered last wins when several add the name); false when none adds
// it. Also answers the generation the text belongs to.
bool FindModuleSource(const std::string& name, std::string& outText, std::uint64_t& outGeneration);

}  // namespace DK
