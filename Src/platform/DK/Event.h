// A completion event of work queued on a device; copies share the event.
#pragma once

#include <memory>

#include "DK/CLHandle.h"

namespace DK {

class Event {
public:
    // No event: already complete.
    Event() = default;
    // Takes over the reference of event (may be null).
    explicit Event(cl_event event);

    cl_event GetHandle() const { return mEvent ? mEvent->Get() : nullptr; }
    explicit operator bool() const { return GetHandle() != nullptr; }
    // Blocks until the work is done; at once without an event.
    void Wait() const;

private:
    std::shared_ptr<CLHandle<cl_event>> mEvent;
};

}  // namespace DK
