// Implements ZL/Messaging.h.
#include "ZL/Messaging.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "qrvcore/utility/UTF.h"

namespace ZL {

namespace {

// Delivers messages to the listeners of stations and hands queued calls to whichever thread drains
// them. Subscribe puts a shared Entry on its station's list; BroadcastMessage copies that list
// under the global lock and runs the handlers after releasing it, so a handler may itself
// subscribe, unsubscribe or broadcast. Ending a subscription takes the entry off the list first
// and then waits for handlers running on other threads. Queued calls are likewise swapped out
// under their own mutex and run without it.
constexpr std::uint32_t kFnvOffsetBasis = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;

void ReportFailure(const char* what, const char* detail) {
    std::fprintf(stderr, "ZL: %s failed: %s\n", what, detail);
}

// Keeps an exception from leaving the loop that runs handlers or queued calls, so the remaining
// ones still get their turn.
template <typename Function>
void RunReporting(const char* what, Function&& function) {
    try {
        function();
    } catch (const std::exception& error) {
        ReportFailure(what, error.what());
    } catch (...) {
        ReportFailure(what, "unknown exception");
    }
}

}  // namespace

std::uint32_t HashMessageTypeNameToMessageID(const char* typeName) {
    std::uint32_t hash = kFnvOffsetBasis;
    // A null name skips the loop and hashes like an empty one, to the offset basis.
    for (const char* c = typeName; c && *c; ++c) {
        // The cast matters where char is signed: byte 0xC3 would otherwise widen to 0xFFFFFFC3 and
        // change the upper bits of the hash.
        hash ^= static_cast<unsigned char>(*c);
        hash *= kFnvPrime;
    }
    return hash;
}

// ---- Subscriptions ------------------------------------------------------------

struct Subscription::Entry {
    explicit Entry(MessageHandler inHandler) : handler(std::move(inHandler)) {}

    // Runs the handler unless the subscription has ended. False when it had.
    bool Deliver(const Message& message) {
        const auto self = std::this_thread::get_id();
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (!active) return false;
            // Recorded under the same lock as the active check, so Deactivate either prevents this
            // delivery or sees it and waits for it.
            running.insert(self);
        }
        RunReporting("a message handler", [&] { handler(message); });
        {
            std::lock_guard<std::mutex> guard(mutex);
            // Erases one element through its iterator. Erasing by value would also drop the outer
            // deliveries of a thread that is nested in this handler.
            running.erase(running.find(self));
        }
        idle.notify_all();
        return true;
    }

    // Ends delivery and waits for handlers running on other threads.
    void Deactivate() {
        const auto self = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(mutex);
        active = false;
        // True once the only deliveries left are this thread's own, so a handler can end its own
        // subscription without waiting for itself. With A, A and B running, thread A compares 3
        // with 2 and waits until B has left.
        idle.wait(lock, [&] { return running.size() == running.count(self); });
    }

    bool IsActive() {
        std::lock_guard<std::mutex> guard(mutex);
        return active;
    }

    MessageHandler handler;
    std::mutex mutex;
    std::condition_variable idle;
    bool active = true;
    // One element per delivery in progress; a thread appears twice when its handler broadcasts to
    // the same station again.
    std::multiset<std::thread::id> running;
};

namespace {

using EntryPtr = std::shared_ptr<Subscription::Entry>;

struct Stations {
    std::mutex mutex;
    std::map<StationID, std::vector<EntryPtr>> listeners;
};

Stations& AllStations() {
    // Never destroyed: subscriptions and stations held in statics may end
    // after this file's statics while the process exits.
    static Stations* const stations = new Stations();
    return *stations;
}

// Searches every station, as an entry does not know its own. Finding nothing is normal after
// DisposeStation has taken the list away.
void RemoveListener(const EntryPtr& entry) {
    auto& stations = AllStations();
    std::lock_guard<std::mutex> guard(stations.mutex);
    for (auto& [id, entries] : stations.listeners) {
        const auto found = std::find(entries.begin(), entries.end(), entry);
        if (found == entries.end()) continue;
        entries.erase(found);
        return;
    }
}

}  // namespace

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Unsubscribe();
        mEntry = std::move(other.mEntry);
    }
    return *this;
}

void Subscription::Unsubscribe() {
    // Emptying the member first makes a repeated call, such as the one from the destructor, do
    // nothing. The local pointer keeps the entry alive through Deactivate.
    const EntryPtr entry = std::move(mEntry);
    if (!entry) return;
    // Removal hides the entry from later broadcasts; Deactivate then stops those that copied the
    // list earlier.
    RemoveListener(entry);
    entry->Deactivate();
}

bool Subscription::IsActive() const {
    return mEntry && mEntry->IsActive();
}

// ---- Stations -----------------------------------------------------------------

StationID StationRegistry::UniqueStationID() {
    // The atomic increment gives each caller its own number, beginning with "ZL.Station.1".
    static std::atomic<std::uint64_t> next{1};
    const std::string text = "ZL.Station." + std::to_string(next.fetch_add(1));
    return StationID(qrvcore::utility::UTF8to16(text));
}

bool StationRegistry::RegisterStation(const StationID& id, const void* /*owner*/) {
    auto& stations = AllStations();
    std::lock_guard<std::mutex> guard(stations.mutex);
    // emplace leaves an existing station and its listeners untouched and reports false.
    return stations.listeners.emplace(id, std::vector<EntryPtr>()).second;
}

void StationRegistry::DisposeStation(const StationID& id) {
    std::vector<EntryPtr> entries;
    {
        auto& stations = AllStations();
        std::lock_guard<std::mutex> guard(stations.mutex);
        const auto found = stations.listeners.find(id);
        if (found == stations.listeners.end()) return;
        // Taken out so that Deactivate runs after the global lock is released. Waiting under it
        // would deadlock with a running handler that needs the same lock.
        entries.swap(found->second);
        stations.listeners.erase(found);
    }
    for (const auto& entry : entries) entry->Deactivate();
}

bool StationRegistry::IsRegistered(const StationID& id) {
    auto& stations = AllStations();
    std::lock_guard<std::mutex> guard(stations.mutex);
    return stations.listeners.count(id) != 0;
}

Subscription StationRegistry::Subscribe(const StationID& id, const MessageHandler& handler) {
    auto& stations = AllStations();
    std::lock_guard<std::mutex> guard(stations.mutex);
    const auto found = stations.listeners.find(id);
    // An empty handler is refused too, and gives an inactive subscription.
    if (found == stations.listeners.end() || !handler) return Subscription();
    auto entry = std::make_shared<Subscription::Entry>(handler);
    found->second.push_back(entry);
    return Subscription(entry);
}

namespace StationUtils {

ManagedStation::ManagedStation() : mID(StationRegistry::UniqueStationID()) {
    StationRegistry::RegisterStation(mID, nullptr);
}

ManagedStation::~ManagedStation() {
    StationRegistry::DisposeStation(mID);
}

std::size_t BroadcastMessage(const StationID& id, const Message& message) {
    std::vector<EntryPtr> entries;
    {
        auto& stations = AllStations();
        std::lock_guard<std::mutex> guard(stations.mutex);
        const auto found = stations.listeners.find(id);
        if (found == stations.listeners.end()) return 0;
        // The copy keeps the entries alive during delivery. A listener added from now on misses
        // this message.
        entries = found->second;
    }
    std::size_t delivered = 0;
    // An entry deactivated since the copy returns false and is not counted; a handler that throws
    // is counted.
    for (const auto& entry : entries)
        if (entry->Deliver(message)) ++delivered;
    return delivered;
}

}  // namespace StationUtils

// ---- Calls on the main thread -------------------------------------------------

namespace {

struct MainThreadQueue {
    std::mutex mutex;
    std::deque<boost::function<void()>> calls;
    boost::function<void()> wakeup;
};

MainThreadQueue& MainQueue() {
    // Never destroyed: other threads may still queue calls while the
    // process exits.
    static MainThreadQueue* const queue = new MainThreadQueue();
    return *queue;
}

}  // namespace

void AsyncCallFromMainThread(boost::function<void()> function) {
    if (!function) return;
    auto& queue = MainQueue();
    boost::function<void()> wakeup;
    {
        std::lock_guard<std::mutex> guard(queue.mutex);
        queue.calls.push_back(std::move(function));
        // Copied so it can run outside the lock, which lets the wake-up itself queue or drain
        // calls.
        wakeup = queue.wakeup;
    }
    if (wakeup) RunReporting("the main-thread wake-up", wakeup);
}

std::size_t DrainMainThreadCalls() {
    auto& queue = MainQueue();
    std::deque<boost::function<void()>> calls;
    {
        std::lock_guard<std::mutex> guard(queue.mutex);
        // The swap leaves the queue empty, so a call that queues itself again runs in the next
        // drain and cannot keep this one going forever.
        calls.swap(queue.calls);
    }
    for (const auto& call : calls) RunReporting("a main-thread call", call);
    return calls.size();
}

std::size_t PendingMainThreadCalls() {
    auto& queue = MainQueue();
    std::lock_guard<std::mutex> guard(queue.mutex);
    return queue.calls.size();
}

void SetMainThreadWakeup(boost::function<void()> wakeup) {
    auto& queue = MainQueue();
    std::lock_guard<std::mutex> guard(queue.mutex);
    queue.wakeup = std::move(wakeup);
}

}  // namespace ZL
