#include "SV/SphereView.h"

#include <mutex>

namespace SV {

namespace {

std::mutex gMutex;
int gStartCount = 0;

}  // namespace

bool Initialize()
{
    std::lock_guard<std::mutex> lock(gMutex);
    ++gStartCount;
    return true;
}

void Terminate()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gStartCount > 0) --gStartCount;
}

int GetStartCount()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gStartCount;
}

}  // namespace SV
