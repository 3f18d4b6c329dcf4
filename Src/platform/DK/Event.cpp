// Implements device completion events.
#include "DK/Event.h"

#include "DK/OpenCLLibrary.h"

namespace DK {

Event::Event(cl_event event) {
    // The shared handle carries the release function, so the event is released once, after the
    // last copy goes.
    if (event) mEvent = std::make_shared<CLHandle<cl_event>>(event, LoadOpenCL()->ReleaseEvent);
}

void Event::Wait() const {
    cl_event event = GetHandle();
    if (event) LoadOpenCL()->WaitForEvents(1, &event);
}

}  // namespace DK
