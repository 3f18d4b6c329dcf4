// Messages, stations and calls handed to the host's main thread.
#pragma once

#include <boost/core/demangle.hpp>
#include <boost/function.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "qrvcore/utility/ImmutableString.h"

namespace ZL {

// FNV-1a (32 bit) of the name's bytes.
std::uint32_t HashMessageTypeNameToMessageID(const char* typeName);
inline std::uint32_t HashMessageTypeNameToMessageID(const std::string& typeName) {
    return HashMessageTypeNameToMessageID(typeName.c_str());
}

class Message {
public:
    explicit Message(std::uint32_t id) : mID(id) {}
    virtual ~Message() = default;
    std::uint32_t ID() const { return mID; }

private:
    std::uint32_t mID;
};

// Base of every message class T. The identifier is the hash of T's
// demangled, fully qualified name ("LP::DisplayConfigurationChanged"),
// computed on first use and kept.
template <typename T>
class MessageImpl : public Message {
public:
    MessageImpl() : Message(StaticID()) {}

    static std::uint32_t StaticID() {
        static const std::uint32_t id =
            HashMessageTypeNameToMessageID(boost::core::demangle(typeid(T).name()).c_str());
        return id;
    }
};

// The message as a T when its identifier is T's, else null.
template <typename T>
const T* MessageCast(const Message& message) {
    return message.ID() == T::StaticID() ? static_cast<const T*>(&message) : nullptr;
}

using StationID = qrvcore::utility::ImmutableString;
using MessageHandler = boost::function<void(const Message&)>;

// A listener's hold on a station; destroying it (or Unsubscribe) stops
// delivery. Unsubscribe returns once no other thread is inside the
// handler; inside the handler itself it is allowed and does not wait.
class Subscription {
public:
    struct Entry;

    Subscription() = default;
    explicit Subscription(std::shared_ptr<Entry> entry) : mEntry(std::move(entry)) {}
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Unsubscribe(); }

    void Unsubscribe();
    bool IsActive() const;

private:
    std::shared_ptr<Entry> mEntry;
};

class StationRegistry {
public:
    // A new identifier, never handed out before in this process.
    static StationID UniqueStationID();
    // owner: reserved, pass null. False when the station exists already.
    static bool RegisterStation(const StationID& id, const void* owner);
    // Removes the station; its subscriptions become inactive.
    static void DisposeStation(const StationID& id);
    static bool IsRegistered(const StationID& id);

    // Listens to a registered station; an inactive subscription when the
    // station does not exist.
    static Subscription Subscribe(const StationID& id, const MessageHandler& handler);
};

namespace StationUtils {

// A station registered under a fresh identifier for the object's life.
class ManagedStation {
public:
    ManagedStation();
    ~ManagedStation();
    ManagedStation(const ManagedStation&) = delete;
    ManagedStation& operator=(const ManagedStation&) = delete;

    const StationID& ID() const { return mID; }

private:
    StationID mID;
};

// Delivers message to each listener of the station, one after the other on
// the calling thread, and returns how many received it. A handler that
// throws is reported on standard error; the others still receive it.
std::size_t BroadcastMessage(const StationID& id, const Message& message);

}  // namespace StationUtils

// Queues function for the host's main thread, which runs it from
// DrainMainThreadCalls. Any thread may queue.
void AsyncCallFromMainThread(boost::function<void()> function);

// Runs, on the calling thread, the calls queued before this call, in
// queueing order; calls queued meanwhile wait for the next drain. Returns
// how many ran. A call that throws is reported on standard error.
std::size_t DrainMainThreadCalls();

// Calls waiting for the next drain.
std::size_t PendingMainThreadCalls();

// The host's wake-up: called (on the queueing thread) after each call is
// queued, so a main loop can wake and drain. Empty to remove.
void SetMainThreadWakeup(boost::function<void()> wakeup);

}  // namespace ZL
