// Slot choice, displacement, purging and lifetime of the object pools, with
// a manager that records what it makes and destroys.
#include "display/FixedSizePool.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "display/PoolObjects.h"

namespace {

struct Item {
    int id = 0;
};

// What a manager made and destroyed, and a switch to make creation fail. Ids are appended in the
// order of destruction, so tests can check which object went and when.
struct Ledger {
    int made = 0;
    std::vector<int> destroyed;
    bool failCreate = false;
};

// Keys and sizes as the buffer pool has them; textures compare whole keys.
struct SizeKey {
    int size = 0;
    // A size of zero stands for a key that names no object, so no test asks for an object of size
    // zero.
    bool IsEmpty() const { return size == 0; }
    friend bool operator<(SizeKey a, SizeKey b) { return a.size < b.size; }
    friend bool operator!=(SizeKey a, SizeKey b) { return a.size != b.size; }
};

struct RecordingManager {
    using KeyType = SizeKey;
    using Object = Item;
    // Held by shared pointer so that copies of the manager write to the same record, and a test
    // can still read it once the pool is gone.
    std::shared_ptr<Ledger> ledger = std::make_shared<Ledger>();

    std::unique_ptr<Item> Create(const SizeKey&) {
        if (ledger->failCreate) return nullptr;
        // Ids count up from 1 in the order of creation. The tests use them to tell a reused object
        // from a new one.
        return std::make_unique<Item>(Item{++ledger->made});
    }
    std::uint64_t Size(const SizeKey& key) const { return static_cast<std::uint64_t>(key.size); }
    void Destroy(Item& item) { ledger->destroyed.push_back(item.id); }
};

using SmallestLargerPool = LP::FixedSizePool<RecordingManager, std::less<SizeKey>, 2>;
using EqualKeyPool = LP::FixedSizePool<RecordingManager, std::not_equal_to<SizeKey>, 2>;

constexpr int kMB = 1 << 20;

template <typename Pool>
struct PoolFixture {
    RecordingManager manager;
    // Declared after manager because its initialiser reads it, and members are initialised in the
    // order of declaration.
    boost::shared_ptr<Pool> pool = Pool::Create(manager);
    const Ledger& ledger() const { return *manager.ledger; }

    // Acquires one object per size, then releases them in the same order.
    void Cache(std::initializer_list<int> sizes) {
        // All sizes are held at once before any is released. Otherwise a later request could be
        // served by an object that an earlier one had just given back.
        std::vector<boost::shared_ptr<Item>> held;
        for (int size : sizes) held.push_back(pool->Acquire({size}));
        held.clear();
    }
};

TEST(FixedSizePoolTest, BufferRequestIsServedByTheSmallestLargeEnoughBuffer) {
    PoolFixture<SmallestLargerPool> f;
    f.Cache({4 * kMB, 8 * kMB});
    ASSERT_EQ(f.pool->GetCachedCount(), 2u);
    // 4 MB is too small for 5 MB, so the 8 MB buffer is handed out. Only the 4 MB buffer is then
    // left for the next request.
    const auto served = f.pool->Acquire({5 * kMB});
    EXPECT_EQ(served->id, 2) << "the 8 MB buffer";
    EXPECT_EQ(f.ledger().made, 2);
    const auto smaller = f.pool->Acquire({3 * kMB});
    EXPECT_EQ(smaller->id, 1) << "the 4 MB buffer";
    EXPECT_EQ(f.pool->Acquire({9 * kMB})->id, 3) << "nothing cached is large enough";
}

TEST(FixedSizePoolTest, ReleasedBufferDisplacesOnlyASmallerOne) {
    PoolFixture<SmallestLargerPool> f;
    // Handed out before the pool caches anything, so they are new buffers.
    auto small = f.pool->Acquire({2 * kMB});
    // Ids here are 1 for 2 MB, 2 for 16 MB, 3 for 4 MB and 4 for 8 MB. Both slots hold larger
    // buffers when the 2 MB one returns, so it is destroyed itself. The 16 MB one pushes out the
    // smallest, id 3.
    auto large = f.pool->Acquire({16 * kMB});
    f.Cache({4 * kMB, 8 * kMB});
    small.reset();
    EXPECT_EQ(f.ledger().destroyed, std::vector<int>{1}) << "the 2 MB buffer is dropped";
    large.reset();
    EXPECT_EQ(f.ledger().destroyed, (std::vector<int>{1, 3})) << "16 MB displaces 4 MB";
    EXPECT_EQ(f.pool->GetCachedCount(), 2u);
    EXPECT_EQ(f.pool->GetOwnedCount(), 2u);
}

TEST(FixedSizePoolTest, SecondEqualTextureIsDestroyedWhenTheKeyIsCachedAlready) {
    PoolFixture<EqualKeyPool> f;
    // All three objects have the same key and are handed out together, so the pool has to make ids
    // 1, 2 and 3. The two slots take the first two returned.
    auto cachedFirst = f.pool->Acquire({64});
    auto first = f.pool->Acquire({64});
    auto second = f.pool->Acquire({64});
    cachedFirst.reset();
    ASSERT_EQ(f.pool->GetCachedCount(), 1u);
    first.reset();
    EXPECT_TRUE(f.ledger().destroyed.empty()) << "the first fills the empty slot";
    second.reset();
    EXPECT_EQ(f.ledger().destroyed, std::vector<int>{3}) << "no slot left for the second";
    EXPECT_EQ(f.pool->GetCachedCount(), 2u);
}

TEST(FixedSizePoolTest, ReleasedTextureTakesTheFirstEmptySlotThenDisplacesAnotherKey) {
    PoolFixture<EqualKeyPool> f;
    f.Cache({10, 20});
    f.Cache({30});
    EXPECT_EQ(f.ledger().destroyed, std::vector<int>{2}) << "the later of two different keys";
    // The returned pointer is a temporary, so object 1 is back in the pool before the next line
    // asks for key 30.
    EXPECT_EQ(f.pool->Acquire({10})->id, 1);
    EXPECT_EQ(f.pool->Acquire({30})->id, 3);
}

TEST(FixedSizePoolTest, StreamOfEqualRequestsReusesTheSameObjects) {
    PoolFixture<EqualKeyPool> f;
    // Each round returns its object before the next one asks, so a single object serves all 1000.
    for (int frame = 0; frame < 1000; ++frame) f.Cache({1920 * 1080});
    EXPECT_EQ(f.ledger().made, 1);
    EXPECT_TRUE(f.ledger().destroyed.empty());
    EXPECT_LE(f.pool->GetOwnedCount(), 2u);
}

TEST(FixedSizePoolTest, PurgeFreesSlotsInOrderUntilEnoughAndNeverHandedOutObjects) {
    PoolFixture<SmallestLargerPool> f;
    const auto held = f.pool->Acquire({kMB});
    f.Cache({4 * kMB, 8 * kMB});
    EXPECT_EQ(f.pool->Purge(0), 0u);
    // Objects are freed whole, so asking for a single byte gives back the full 4 MB of the first
    // slot and leaves the second alone.
    EXPECT_EQ(f.pool->Purge(1), static_cast<std::uint64_t>(4 * kMB)) << "exactly the first slot";
    EXPECT_EQ(f.ledger().destroyed, std::vector<int>{2});
    EXPECT_EQ(f.pool->Purge(~0ull), static_cast<std::uint64_t>(8 * kMB));
    EXPECT_EQ(f.pool->GetCachedCount(), 0u);
    EXPECT_EQ(f.pool->GetOwnedCount(), 1u) << "the handed-out buffer survives";
}

TEST(FixedSizePoolTest, ObjectReleasedAfterItsOwnerLetGoIsCachedAndDestroyedWithThePool) {
    // Created outside the block so that it can be read after the manager and the test's pool
    // pointer are gone.
    auto ledger = std::make_shared<Ledger>();
    boost::shared_ptr<Item> survivor;
    {
        RecordingManager manager;
        manager.ledger = ledger;
        auto pool = EqualKeyPool::Create(manager);
        survivor = pool->Acquire({8});
    }
    EXPECT_TRUE(ledger->destroyed.empty()) << "the object keeps its pool";
    survivor.reset();
    EXPECT_EQ(ledger->destroyed, std::vector<int>{1}) << "cached, then destroyed with the pool";
}

TEST(FixedSizePoolTest, FailedCreationGivesNothingAndOwnsNothing) {
    PoolFixture<EqualKeyPool> f;
    // Set after the pool was made; it still takes effect because the ledger is shared with the
    // pool's manager.
    f.manager.ledger->failCreate = true;
    EXPECT_FALSE(f.pool->Acquire({8}));
    EXPECT_EQ(f.pool->GetOwnedCount(), 0u);
}

}  // namespace
