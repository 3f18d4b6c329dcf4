// A descriptor that another thread makes readable, to wake a poll.
#pragma once

namespace play {

class WakeEvent {
public:
    // Without a descriptor (Descriptor() -1) when the system gives none.
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // Readable (POLLIN) from the first Ring on; -1 when there is none.
    int Descriptor() const { return mDescriptor; }
    // Makes the descriptor readable; from any thread.
    void Ring() const;

private:
    int mDescriptor = -1;
};

}  // namespace play
