// Messaging: message identifiers, stations, subscription during delivery and main-thread calls.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ZL/Messaging.h"
#include "qrvcore/threads/Gate.h"
#include "support/ChildRole.h"

namespace lpzltest {

// Tests message delivery through stations and the queue of calls for the main thread. A message
// carries an ID derived from its type name, which MessageCast uses to recover the concrete type
// inside a handler. Broadcasting runs the subscribed handlers on the calling thread and returns
// how many it called, while main-thread calls wait in a queue until a drain. The later tests cover
// handlers that unsubscribe, throw or are still running on another thread, and objects used while
// the process exits.
struct SampleMessage : ZL::MessageImpl<SampleMessage> {
    int value = 0;
};

struct OtherMessage : ZL::MessageImpl<OtherMessage> {};

}  // namespace lpzltest

using lpzltest::OtherMessage;
using lpzltest::SampleMessage;

TEST(MessageID, IsTheFnv1aHashOfTheQualifiedTypeName) {
    // An empty name leaves the FNV-1a starting value untouched; every character after that is
    // mixed in by an exclusive-or and a multiplication.
    EXPECT_EQ(ZL::HashMessageTypeNameToMessageID(""), 0x811C9DC5u);
    EXPECT_EQ(ZL::HashMessageTypeNameToMessageID("a"), 0xE40C292Cu);
    EXPECT_EQ(ZL::HashMessageTypeNameToMessageID("foobar"), 0xBF9CF968u);
    // The hashed name includes the namespace, so renaming or moving the type changes its ID.
    EXPECT_EQ(SampleMessage().ID(), ZL::HashMessageTypeNameToMessageID("lpzltest::SampleMessage"));
    EXPECT_NE(SampleMessage::StaticID(), OtherMessage::StaticID());
}

TEST(MessageID, CastSucceedsOnlyForTheMessagesOwnType) {
    SampleMessage sample;
    sample.value = 7;
    const ZL::Message& message = sample;
    ASSERT_NE(ZL::MessageCast<SampleMessage>(message), nullptr);
    EXPECT_EQ(ZL::MessageCast<SampleMessage>(message)->value, 7);
    EXPECT_EQ(ZL::MessageCast<OtherMessage>(message), nullptr);
}

TEST(Station, BroadcastReachesEachSubscriberOnceOnTheCallingThread) {
    ZL::StationUtils::ManagedStation station;
    ASSERT_TRUE(ZL::StationRegistry::IsRegistered(station.ID()));
    std::vector<int> first, second;
    std::thread::id deliveredOn;
    auto a = ZL::StationRegistry::Subscribe(station.ID(), [&](const ZL::Message& m) {
        first.push_back(ZL::MessageCast<SampleMessage>(m)->value);
        deliveredOn = std::this_thread::get_id();
    });
    auto b = ZL::StationRegistry::Subscribe(station.ID(), [&](const ZL::Message& m) {
        second.push_back(ZL::MessageCast<SampleMessage>(m)->value);
    });
    SampleMessage message;
    message.value = 3;
    // Delivery has finished when this returns, so the vectors can be read straight away without a
    // lock.
    EXPECT_EQ(ZL::StationUtils::BroadcastMessage(station.ID(), message), 2u);
    EXPECT_EQ(first, std::vector<int>{3});
    EXPECT_EQ(second, std::vector<int>{3});
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());

    b.Unsubscribe();
    EXPECT_EQ(ZL::StationUtils::BroadcastMessage(station.ID(), message), 1u);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(first.size(), 2u);
}

TEST(Station, SubscriberMayUnsubscribeItselfAndOthersInsideTheHandler) {
    ZL::StationUtils::ManagedStation station;
    int selfCalls = 0, otherCalls = 0;
    // Declared ahead of the handlers because the first one captures both by reference. They are
    // assigned before the first broadcast, so the handler finds them filled in.
    ZL::Subscription self, other;
    self = ZL::StationRegistry::Subscribe(station.ID(), [&](const ZL::Message&) {
        ++selfCalls;
        self.Unsubscribe();
        other.Unsubscribe();
    });
    other = ZL::StationRegistry::Subscribe(station.ID(), [&](const ZL::Message&) { ++otherCalls; });
    // The first subscriber runs first and removes both, so this broadcast gives counts of 1 and 0
    // and the next one finds nobody.
    ZL::StationUtils::BroadcastMessage(station.ID(), OtherMessage());
    ZL::StationUtils::BroadcastMessage(station.ID(), OtherMessage());
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(otherCalls, 0) << "unsubscribed before its turn in the same broadcast";
}

TEST(Station, UnsubscribeWaitsForAHandlerRunningOnAnotherThread) {
    ZL::StationUtils::ManagedStation station;
    // Both gates start closed. One reports that the handler is running, the other holds it there
    // until the test lets it go.
    qrvcore::threads::Gate entered(false), release(false);
    std::atomic<bool> handlerDone{false};
    auto subscription = ZL::StationRegistry::Subscribe(station.ID(), [&](const ZL::Message&) {
        entered.Open();
        release.PassThrough(-1);
        handlerDone = true;
    });
    std::thread broadcaster(
        [&] { ZL::StationUtils::BroadcastMessage(station.ID(), OtherMessage()); });
    // Unsubscribing must begin while the handler is known to be running; otherwise it could return
    // at once and prove nothing.
    ASSERT_TRUE(entered.PassThrough(5000));
    std::atomic<bool> unsubscribed{false};
    std::thread unsubscriber([&] {
        subscription.Unsubscribe();
        unsubscribed = true;
    });
    // Gives a wrongly early return time to show. A slow machine cannot cause a false failure,
    // because the handler stays held until the gate opens.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(unsubscribed.load());
    // Must come before the joins: the unsubscriber waits for the handler, and the handler waits
    // for this gate.
    release.Open();
    unsubscriber.join();
    broadcaster.join();
    EXPECT_TRUE(handlerDone.load());
}

TEST(Station, DisposedAndUnknownStationsDeliverNothing) {
    // An ID from here is only a number. Until it is registered, subscribing to it gives an
    // inactive subscription and a broadcast reaches nobody.
    const auto id = ZL::StationRegistry::UniqueStationID();
    EXPECT_NE(id, ZL::StationRegistry::UniqueStationID());
    EXPECT_FALSE(ZL::StationRegistry::Subscribe(id, [](const ZL::Message&) {}).IsActive());
    EXPECT_EQ(ZL::StationUtils::BroadcastMessage(id, OtherMessage()), 0u);

    ASSERT_TRUE(ZL::StationRegistry::RegisterStation(id, nullptr));
    EXPECT_FALSE(ZL::StationRegistry::RegisterStation(id, nullptr));
    int calls = 0;
    auto subscription = ZL::StationRegistry::Subscribe(id, [&](const ZL::Message&) { ++calls; });
    EXPECT_TRUE(subscription.IsActive());
    // Disposing of the station also ends the subscription, although the test still holds that
    // object.
    ZL::StationRegistry::DisposeStation(id);
    EXPECT_FALSE(subscription.IsActive());
    EXPECT_EQ(ZL::StationUtils::BroadcastMessage(id, OtherMessage()), 0u);
    EXPECT_EQ(calls, 0);
}

TEST(Station, FailingHandlerDoesNotStopDeliveryToTheOthers) {
    ZL::StationUtils::ManagedStation station;
    int calls = 0;
    auto failing = ZL::StationRegistry::Subscribe(station.ID(), [](const ZL::Message&) {
        throw std::runtime_error("handler failure (expected by the test)");
    });
    auto counting =
        ZL::StationRegistry::Subscribe(station.ID(), [&](const ZL::Message&) { ++calls; });
    // The handler that throws is included in the count of 2, and its exception does not reach the
    // broadcaster.
    EXPECT_EQ(ZL::StationUtils::BroadcastMessage(station.ID(), OtherMessage()), 2u);
    EXPECT_EQ(calls, 1);
}

TEST(MainThreadCalls, DrainRunsQueuedCallsInOrderOnTheDrainingThread) {
    // Empties the queue of calls left by earlier code, so the counts below belong to this test
    // alone.
    ZL::DrainMainThreadCalls();
    std::atomic<int> wakeups{0};
    ZL::SetMainThreadWakeup([&] { ++wakeups; });
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    const auto record = [&](int n) {
        order.push_back(n);
        threads.push_back(std::this_thread::get_id());
    };
    std::thread producer([&] {
        // The loop counter is copied because the call runs long after the loop has ended; record
        // is captured by reference and outlives the drains.
        for (int i = 0; i < 3; ++i) ZL::AsyncCallFromMainThread([&, i] { record(i); });
    });
    // Joining here puts calls 0, 1 and 2 in the queue ahead of those added below.
    producer.join();
    ZL::AsyncCallFromMainThread(
        [] { throw std::runtime_error("main-thread call failure (expected by the test)"); });
    ZL::AsyncCallFromMainThread([&] {
        record(3);
        ZL::AsyncCallFromMainThread([&] { record(4); });  // waits for the next drain
    });
    EXPECT_TRUE(order.empty()) << "nothing runs before the host drains";
    EXPECT_EQ(ZL::PendingMainThreadCalls(), 5u);
    EXPECT_EQ(wakeups.load(), 5);

    // Counts the three producer calls, the one that throws and the one that records 3. The call
    // queued during this drain is left over, which is why the next drain returns 1.
    EXPECT_EQ(ZL::DrainMainThreadCalls(), 5u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ZL::DrainMainThreadCalls(), 1u);
    EXPECT_EQ(order.back(), 4);
    for (const auto& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(ZL::DrainMainThreadCalls(), 0u);
    // The wakeup function refers to a local counter, so it must be replaced before the test
    // returns.
    ZL::SetMainThreadWakeup(boost::function<void()>());
}

namespace {

// A host's long-lived subscription, made before the messaging library was
// first used, so it is destroyed after the library's own statics.
ZL::Subscription& HostSubscription() {
    static ZL::Subscription subscription;
    return subscription;
}

// A host object that hands a last call to the main thread as it goes.
struct PostsAtExit {
    ~PostsAtExit() {
        ZL::AsyncCallFromMainThread([] {});
        ZL::DrainMainThreadCalls();
    }
};

}  // namespace

// Freed memory is filled with a pattern in the child (no per-thread cache,
// perturbed frees), so a use of the destroyed station table crashes there
// instead of passing unnoticed.
TEST(Station, SubscriptionsAndMainThreadCallsAtProcessExitAreSafe) {
    ::setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
    ::setenv("MALLOC_PERTURB_", "165", 1);
    // The child inherits the environment, so both settings have to be in place before it starts.
    // They are removed afterwards to keep them from later children.
    const auto outcome = lptest::RunChildRole("EndSubscriptionAtExit", "");
    ::unsetenv("GLIBC_TUNABLES");
    ::unsetenv("MALLOC_PERTURB_");
    EXPECT_EQ(outcome.state, lpsys::ChildState::kExited);
    EXPECT_EQ(outcome.exitCode, 0u);
}

// Child: subscribes a static subscription to a station that lives until
// exit, and leaves calls for the main thread to the end.
TEST(DISABLED_ChildRole, EndSubscriptionAtExit) {
    lptest::SilenceChildOutput();
    // Function statics are destroyed in reverse order of construction. Building this one first
    // means the station goes first, then the poster, and the subscription after both.
    HostSubscription();
    static PostsAtExit poster;
    static ZL::StationUtils::ManagedStation station;
    for (int i = 0; i < 8; ++i)
        ZL::StationRegistry::RegisterStation(ZL::StationRegistry::UniqueStationID(), nullptr);
    HostSubscription() = ZL::StationRegistry::Subscribe(station.ID(), [](const ZL::Message&) {});
    ASSERT_EQ(ZL::StationUtils::BroadcastMessage(station.ID(), OtherMessage()), 1u);
    ZL::AsyncCallFromMainThread([] {});  // left queued at exit
}
