#include "PX/PixelKit.h"

#include <mutex>

namespace PX {

namespace {

std::mutex gMutex;
int gStartCount = 0;

}  // namespace

void Initialize()
{
    std::lock_guard<std::mutex> lock(gMutex);
    ++gStartCount;
}

void Shutdown()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gStartCount > 0) --gStartCount;
}

int GetStartCount()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gStartCount;
}

}  // namespace PX
