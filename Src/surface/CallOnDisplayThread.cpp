// Running work on the display thread of a surface; the count of waiting
// work and the wait for room.
#include "surface/CallOnDisplayThread.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "surface/ISurfacePrivate.h"

namespace LP {
namespace {

struct WaitingWork {
    std::mutex mutex;
    std::condition_variable room;
    std::size_t count = 0;
};

WaitingWork& Waiting() {
    static WaitingWork waiting;
    return waiting;
}

// Counts one task from its posting until the last copy of it is gone,
// whether it ran or the executor dropped it.
class WorkTicket {
public:
    WorkTicket() {
        WaitingWork& waiting = Waiting();
        std::lock_guard<std::mutex> lock(waiting.mutex);
        ++waiting.count;
    }
    ~WorkTicket() {
        WaitingWork& waiting = Waiting();
        {
            std::lock_guard<std::mutex> lock(waiting.mutex);
            --waiting.count;
        }
        waiting.room.notify_all();
    }
    WorkTicket(const WorkTicket&) = delete;
    WorkTicket& operator=(const WorkTicket&) = delete;
};

}  // namespace

bool PostDisplayWork(const qrvcore::threads::AsyncThreadedExecutorPtr& executor,
                     const boost::function<void()>& function) {
    auto ticket = std::make_shared<WorkTicket>();
    return executor->TryCallAsync([ticket = std::move(ticket), function] { function(); }, 0);
}

void WaitForDisplayWorkRoom(const qrvcore::threads::AsyncThreadedExecutorPtr& executor) {
    if (!executor || executor->IsExecutorThread()) return;
    WaitingWork& waiting = Waiting();
    std::unique_lock<std::mutex> lock(waiting.mutex);
    waiting.room.wait(lock, [&] { return waiting.count < kDisplayWorkBound; });
}

bool CallOnDisplayThread(const ZL::InterfaceRef<ISurface>& surface,
                         const boost::function<void()>& function) {
    const ZL::InterfaceRef<ISurfacePrivate> drawing(surface);
    if (drawing->IsDisplayThread()) {
        function();
        return true;
    }
    return PostDisplayWork(surface->GetExecutor(), function);
}

}  // namespace LP
