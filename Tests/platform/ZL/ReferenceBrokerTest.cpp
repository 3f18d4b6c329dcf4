// Reference brokers: locking live and dead objects, contracts and races with the final release.
#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/weak_ptr.hpp>

#include "ZL/ReferenceBroker.h"
#include "qrvcore/debug/Contract.h"

namespace {

constexpr int kAliveMark = 0x600DF00D;
constexpr int kDeadMark = 0x0DEAD0;

// Counts its strong references in a broker, the way a weakly referenced
// component does. Its storage is never returned to the system while tests
// run, so a use after destruction or a second destruction is seen in the
// marks instead of being undefined behaviour.
class Brokered : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0xF30494F3, 0xAFD0, 0x4490, {0x94, 0xB8, 0x0E, 0xD6, 0x67, 0x05, 0x26, 0xFF}};

    static void* operator new(std::size_t bytes) { return ::operator new(bytes); }
    static void operator delete(void*) {}  // kept for inspection; see Arena

    explicit Brokered(const ZL::ReferenceBrokerHandle& broker) : mBroker(broker) {}
    ~Brokered() override {
        ++destructions;
        mark = kDeadMark;
    }

    std::int32_t AddRef() override { return mBroker->AddRef(); }
    std::int32_t Release() override { return mBroker->Release(); }
    std::int32_t QueryInterface(const ZL::ZLGUID& id, void** out) override {
        *out = id == kInterfaceID || id == ZLUnknown::kInterfaceID ? this : nullptr;
        return *out ? ZL::kResultOK : ZL::kResultNoInterface;
    }
    ZLUnknown* GetUnknown() override { return this; }

    std::atomic<int> destructions{0};
    std::atomic<int> mark{kAliveMark};

private:
    ZL::ReferenceBrokerHandle mBroker;
};

// Owns the storage of every Brokered made by a test.
class Arena {
public:
    ~Arena() {
        for (void* block : mBlocks) ::operator delete(block);
    }
    // A new object bound to a new broker, with its first strong reference.
    Brokered* Make(ZL::ReferenceBrokerHandle& outBroker) {
        outBroker = ZL::ReferenceBroker::Create();
        auto* object = new Brokered(outBroker);
        mBlocks.push_back(object);
        outBroker->SetObject(object);
        object->AddRef();
        return object;
    }

private:
    std::vector<void*> mBlocks;
};

}  // namespace

TEST(ReferenceBroker, LockGivesAStrongReferenceWhileTheObjectLives) {
    Arena arena;
    ZL::ReferenceBrokerHandle broker;
    Brokered* object = arena.Make(broker);
    EXPECT_EQ(broker->StrongCount(), 1);
    {
        ZL::InterfaceRef<ZLUnknown> locked = broker->LockRef();
        EXPECT_EQ(locked.get(), object);
        EXPECT_EQ(broker->StrongCount(), 2);
        object->Release();  // the original reference goes; the locked one keeps it
        EXPECT_EQ(object->destructions.load(), 0);
    }
    EXPECT_EQ(object->destructions.load(), 1);
    EXPECT_EQ(broker->StrongCount(), ZL::ReferenceBroker::kDeadCount);
    EXPECT_FALSE(broker->IsBound());
}

TEST(ReferenceBroker, LockNeverRevivesADeadObject) {
    Arena arena;
    ZL::ReferenceBrokerHandle broker;
    Brokered* object = arena.Make(broker);
    ZL::ReferenceBrokerHandle kept = broker;  // the handle outlives the object
    broker.reset();
    object->Release();
    ASSERT_EQ(object->destructions.load(), 1);

    EXPECT_EQ(kept->Lock(), nullptr);
    EXPECT_EQ(kept->StrongCount(), ZL::ReferenceBroker::kDeadCount + 1)
        << "a failed lock is not corrected";
    // Even once failed locks have pushed the count past zero, nothing comes back.
    for (int i = 0; i < 2 * -ZL::ReferenceBroker::kDeadCount; ++i)
        ASSERT_EQ(kept->Lock(), nullptr) << i;
    EXPECT_GT(kept->StrongCount(), 0);
    EXPECT_EQ(object->destructions.load(), 1);
}

TEST(ReferenceBroker, SetObjectChecksItsContract) {
    Arena arena;
    ZL::ReferenceBrokerHandle broker;
    Brokered* object = arena.Make(broker);
    const auto expectViolation = [](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "no contract violation";
        } catch (const qrvcore::Error& error) {
            EXPECT_STREQ(error.what(), "An input contract violation has occurred!");
        }
    };
    expectViolation([&] { ZL::ReferenceBroker::Create()->SetObject(nullptr); });
    expectViolation([&] { broker->SetObject(object); });
    EXPECT_EQ(broker->StrongCount(), 1) << "a refused binding leaves the count alone";
    object->Release();
}

namespace {

void SpinFor(int rounds) {
    for (volatile int i = 0; i < rounds; ++i) {
    }
}

}  // namespace

// One thread drops the last strong reference while another locks the weak
// reference. Which side waits, and how long, follows the outcome of the
// previous round (the lock later after a revive, earlier after a miss), so
// the lock keeps landing around the moment of the final release.
TEST(ReferenceBroker, ReviveRacingTheFinalReleaseIsSafe) {
    constexpr int kIterations = 20000;
    Arena arena;
    std::atomic<int> round{-1};
    std::atomic<int> lockedRound{-1};
    ZL::ReferenceBrokerHandle current;
    ZLUnknown* locked = nullptr;
    int markSeen = kAliveMark;
    int revived = 0;

    std::atomic<int> reviverDelay{0};
    std::thread reviver([&] {
        for (int i = 0; i < kIterations; ++i) {
            while (round.load(std::memory_order_acquire) != i) {
            }
            SpinFor(reviverDelay.load(std::memory_order_relaxed));
            locked = current->Lock();
            markSeen = locked ? static_cast<Brokered*>(locked)->mark.load() : kAliveMark;
            lockedRound.store(i, std::memory_order_release);
        }
    });
    // Failures are collected, not asserted, so the reviver always finishes.
    std::vector<std::string> failures;
    int offset = 0;  // > 0: the reviver waits that long; < 0: the releaser does
    for (int i = 0; i < kIterations; ++i) {
        Brokered* object = arena.Make(current);
        reviverDelay.store(std::max(0, offset), std::memory_order_relaxed);
        round.store(i, std::memory_order_release);
        SpinFor(std::max(0, -offset));
        object->Release();
        while (lockedRound.load(std::memory_order_acquire) != i) {
        }
        const std::string where = " in round " + std::to_string(i);
        offset += locked ? 1 : -1;
        if (locked) {
            ++revived;
            if (markSeen != kAliveMark || object->destructions.load() != 0)
                failures.push_back("locked an object that was already destroyed" + where);
            locked->Release();
        }
        if (object->destructions.load() != 1)
            failures.push_back(std::to_string(object->destructions.load()) + " destructions" +
                               where);
        if (current->Lock() != nullptr) failures.push_back("a dead object was revived" + where);
    }
    reviver.join();
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
    // Both outcomes must occur for the race to have been exercised.
    EXPECT_GT(revived, 0);
    EXPECT_LT(revived, kIterations);
}

namespace {

struct IWeakThing : ZLUnknown {
    static constexpr ZL::ZLGUID kInterfaceID = {
        0x13E1FF4A, 0x84BA, 0x4B45, {0x9C, 0xB7, 0x4F, 0x65, 0x80, 0x44, 0xED, 0x8A}};
    virtual int Value() = 0;
};

class WeakThing : public ZL::BrokeredObject<IWeakThing> {
public:
    explicit WeakThing(bool& destroyed) : mDestroyed(destroyed) {}
    ~WeakThing() override { mDestroyed = true; }
    int Value() override { return 5; }

private:
    bool& mDestroyed;
};

}  // namespace

TEST(BrokeredObject, CountsInItsBrokerWhichOutlivesIt) {
    bool destroyed = false;
    ZL::ReferenceBrokerHandle handle;
    {
        ZL::InterfaceRef<IWeakThing> thing(new WeakThing(destroyed));
        auto* object = static_cast<WeakThing*>(thing.get());
        handle = object->BrokerHandle();
        EXPECT_EQ(handle->StrongCount(), 1);
        ZL::InterfaceRef<IWeakThing> locked(handle->LockRef());
        ASSERT_TRUE(locked);
        EXPECT_EQ(locked->Value(), 5);
        EXPECT_EQ(object->ReferenceCount(), 2);
    }
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(handle->LockRef());
    EXPECT_EQ(handle.use_count(), 1) << "the object gave its handle back";
}

namespace {

// Notes, when it is destroyed, how many handles keep its broker block.
class HandleWatcher : public ZL::BrokeredObject<IWeakThing> {
public:
    explicit HandleWatcher(long& handlesAtDestruction)
        : mHandles(handlesAtDestruction), mBlock(BrokerHandle()) {}
    ~HandleWatcher() override { mHandles = mBlock.use_count(); }
    int Value() override { return 0; }

private:
    long& mHandles;
    boost::weak_ptr<ZL::ReferenceBroker> mBlock;
};

}  // namespace

// The releasing thread still has the exchange to run after its decrement,
// while a weak holder on another thread may revive the object, drop its own
// handle and destroy the object (and the object's handle) first. So the
// final release must not depend on the object's handle for the block: here
// the object holds the only other handle, and the block must have another
// one while the object is destroyed inside Release.
TEST(BrokeredObject, FinalReleaseKeepsItsBrokerAliveBeyondTheObjectsHandle) {
    long handles = -1;
    ZL::InterfaceRef<IWeakThing>(new HandleWatcher(handles)).reset();
    EXPECT_GE(handles, 2);
}
