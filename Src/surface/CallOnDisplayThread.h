// Running work on the display thread of a surface.
#pragma once

#include <boost/function.hpp>

#include "ZL/InterfaceRef.h"
#include "surface/ISurface.h"

namespace LP {

// On the surface's display thread: at once, before returning, when the
// caller is already there (an empty function then raises
// boost::bad_function_call); otherwise posted to the surface's executor.
// A null surface or one without ISurfacePrivate raises
// ZL::NullInterfaceException.
void CallOnDisplayThread(const ZL::InterfaceRef<ISurface>& surface,
                         const boost::function<void()>& function);

}  // namespace LP
