// A gate that threads wait at until it is opened; once open it stays open.
#pragma once

#include <condition_variable>
#include <mutex>

namespace qrvcore {
namespace threads {

class Gate {
public:
    explicit Gate(bool open) : mOpen(open) {}
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    void Open();
    bool IsOpen() const;
    // Waits until the gate is open, at most timeoutMs milliseconds (-1: no
    // limit). True when the gate is open.
    bool PassThrough(int timeoutMs);

private:
    mutable std::mutex mMutex;
    std::condition_variable mOpened;
    bool mOpen;
};

}  // namespace threads
}  // namespace qrvcore
