// The module lock: serialises Initialize, Terminate and surface creation.
#pragma once

#include "qrvcore/threads/RecursiveMutex.h"

namespace LP {

qrvcore::threads::RecursiveMutex& ModuleLock();

}  // namespace LP
