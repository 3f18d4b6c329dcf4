// Implements the registry of device program sources.
#include "DK/OpenCLModuleLoader.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace DK {

namespace {

// mutex guards the other three. loaders stays in order of registration, which decides whose text
// wins; generation starts above the 0 that a device's cache starts with, so its first lookup
// counts as a change.
struct LoaderRegistry {
    std::mutex mutex;
    int nextToken = 1;
    std::uint64_t generation = 1;
    std::vector<std::pair<int, ModuleSourceCallback>> loaders;
};

LoaderRegistry& TheRegistry() {
    // Built on first use, so a loader that is itself a static object can register before main; the
    // registry is then destroyed after that loader.
    static LoaderRegistry registry;
    return registry;
}

}  // namespace

void OpenCLModuleSources::AddKernel(const std::string& name) {
    mModules.push_back(Module{name, {}});
}

void OpenCLModuleSources::AddKernelString(const std::string& text) {
    if (!mModules.empty()) mModules.back().text += text;
}

OpenCLModuleLoader::OpenCLModuleLoader(ModuleSourceCallback callback) {
    LoaderRegistry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    mToken = registry.nextToken++;
    registry.loaders.emplace_back(mToken, std::move(callback));
    ++registry.generation;
}

OpenCLModuleLoader::~OpenCLModuleLoader() {
    LoaderRegistry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto& loaders = registry.loaders;
    // Matched by token, since two boost::function objects cannot be compared.
    loaders.erase(std::remove_if(loaders.begin(), loaders.end(),
                                 [this](const auto& entry) { return entry.first == mToken; }),
                  loaders.end());
    ++registry.generation;
}

std::uint64_t GetModuleGeneration() {
    LoaderRegistry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.generation;
}

bool FindModuleSource(const std::string& name, std::string& outText, std::uint64_t& outGeneration) {
    LoaderRegistry& registry = TheRegistry();
    std::vector<ModuleSourceCallback> callbacks;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        outGeneration = registry.generation;
        // Copied so that the callbacks run without the mutex; one that registers a loader would
        // otherwise deadlock.
        for (const auto& entry : registry.loaders) callbacks.push_back(entry.second);
    }
    bool found = false;
    for (const ModuleSourceCallback& callback : callbacks) {
        OpenCLModuleSources sources;
        callback(sources);
        for (const OpenCLModuleSources::Module& module : sources.GetModules()) {
            if (module.name != name) continue;
            // No break: a later match overwrites an earlier one. If two loaders add the same name,
            // the second one's text remains; without a match outText is left as it was.
            outText = module.text;
            found = true;
        }
    }
    return found;
}

}  // namespace DK
