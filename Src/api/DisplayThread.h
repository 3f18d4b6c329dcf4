// The display thread: one executor that runs all OpenGL work of the
// library's surfaces, in posting order.
#pragma once

#include <boost/shared_ptr.hpp>

#include "qrvcore/threads/Executor.h"

namespace LP {

using DisplayExecutorPtr = boost::shared_ptr<qrvcore::threads::AsyncThreadedExecutor>;

// Counted: only the first start creates the executor (its first task loads
// the OpenGL entry points) and attaches it to the primary devices; only the
// matching stop ends it, after the work already posted has run. Every stop
// follows a start.
void StartDisplayThread();
void StopDisplayThread();

// The running display executor, or empty while stopped.
DisplayExecutorPtr GetDisplayExecutor();

// Lock-free, so that they may be asked while a stop holds the locks: the
// caller is the running display thread; a stop is waiting for that thread.
bool IsOnDisplayThread();
bool IsDisplayThreadStopping();

}  // namespace LP
