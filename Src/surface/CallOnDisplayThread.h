// Running work on the display thread of a surface, and the bound on the
// work the library keeps waiting there.
#pragma once

#include <boost/function.hpp>
#include <cstddef>

#include "ZL/InterfaceRef.h"
#include "qrvcore/threads/Executor.h"
#include "surface/ISurface.h"

namespace LP {

// The most tasks posted through PostDisplayWork that may wait for the
// display thread before a host thread that posts more is held in
// WaitForDisplayWorkRoom. Clears are the largest of them (a full pass and
// a present each, about 3 ms on a 1920 x 1080 software-rendered surface),
// so a stop that drains a full queue takes a fifth of a second.
constexpr std::size_t kDisplayWorkBound = 64;

// Posts function to executor, counted against kDisplayWorkBound until it
// has run or been dropped, without waiting. False when the executor
// refused it (stopped): the function is then already destroyed.
bool PostDisplayWork(const qrvcore::threads::AsyncThreadedExecutorPtr& executor,
                     const boost::function<void()>& function);

// Off executor's thread: returns once fewer than kDisplayWorkBound posted
// tasks wait; on it, at once (it is the thread that runs them). Call it
// holding no lock that work on the display thread may take.
void WaitForDisplayWorkRoom(const qrvcore::threads::AsyncThreadedExecutorPtr& executor);

// On the surface's display thread: at once, before returning, when the
// caller is already there (an empty function then raises
// boost::bad_function_call); otherwise posted with PostDisplayWork. False
// when the surface's executor refused the work. A null surface or one
// without ISurfacePrivate raises ZL::NullInterfaceException.
bool CallOnDisplayThread(const ZL::InterfaceRef<ISurface>& surface,
                         const boost::function<void()>& function);

}  // namespace LP
