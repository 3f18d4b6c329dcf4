#include "qrvcore/threads/RecursiveMutex.h"

namespace qrvcore {
namespace threads {

void RecursiveMutex::Lock(const char* /*name*/) {
    mMutex.lock();
}

void RecursiveMutex::Unlock() {
    mMutex.unlock();
}

}  // namespace threads
}  // namespace qrvcore
