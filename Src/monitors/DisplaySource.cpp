#include "monitors/DisplaySource.h"

#include <mutex>

#include "monitors/SystemDisplaySource.h"

namespace LP {
namespace {

std::mutex sourceMutex;
std::shared_ptr<IDisplaySource> installedSource;

}  // namespace

std::shared_ptr<IDisplaySource> GetDisplaySource() {
    std::lock_guard<std::mutex> lock(sourceMutex);
    if (!installedSource) installedSource = std::make_shared<SystemDisplaySource>();
    return installedSource;
}

void SetDisplaySource(std::shared_ptr<IDisplaySource> source) {
    std::lock_guard<std::mutex> lock(sourceMutex);
    installedSource = std::move(source);
}

}  // namespace LP
