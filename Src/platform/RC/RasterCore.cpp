#include "RC/RasterCore.h"

#include <mutex>

namespace {

std::mutex gMutex;
int gStartCount = 0;

}  // namespace

extern "C" void RC_Initialize(void)
{
    std::lock_guard<std::mutex> lock(gMutex);
    ++gStartCount;
}

extern "C" void RC_Terminate(void)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gStartCount > 0) --gStartCount;
}

extern "C" int RC_GetStartCount(void)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gStartCount;
}
