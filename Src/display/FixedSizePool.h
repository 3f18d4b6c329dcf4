// A pool of GL objects of one kind that caches a fixed number of idle
// objects for reuse by later requests with a matching key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

namespace LP {

// Manager makes, sizes and destroys the objects:
//   typename Manager::KeyType (IsEmpty(), compared by Compare),
//   typename Manager::Object,
//   std::unique_ptr<Object> Create(const KeyType&)      null on failure,
//   std::uint64_t Size(const KeyType&)                  bytes an object holds,
//   void Destroy(Object&)                               frees its GL names.
// Compare decides which cached object may serve a request; N is the number
// of cache slots. Only used on one thread; takes no locks.
template <typename Manager, typename Compare, std::size_t N>
class FixedSizePool : public boost::enable_shared_from_this<FixedSizePool<Manager, Compare, N>> {
public:
    using KeyType = typename Manager::KeyType;
    using Object = typename Manager::Object;

    // Pools are always owned through a shared pointer: handed-out objects
    // keep their pool alive.
    static boost::shared_ptr<FixedSizePool> Create(Manager manager = Manager()) {
        return boost::shared_ptr<FixedSizePool>(new FixedSizePool(std::move(manager)));
    }
    ~FixedSizePool() {
        for (auto& entry : mOwned) mManager.Destroy(*entry.second.object);
    }
    FixedSizePool(const FixedSizePool&) = delete;
    FixedSizePool& operator=(const FixedSizePool&) = delete;

    // A cached object whose key serves key, else a new one; empty when the
    // manager cannot make one. Dropping the last reference gives the
    // object back to the pool.
    boost::shared_ptr<Object> Acquire(const KeyType& key) {
        Object* object = TakeCached(key);
        if (!object) object = MakeNew(key);
        if (!object) return {};
        auto self = this->shared_from_this();
        return boost::shared_ptr<Object>(object,
                                         [self](Object* released) { self->Release(released); });
    }

    // Destroys cached objects, slot by slot, until at least bytes were
    // freed or no slot is left; handed-out objects are kept. Returns the
    // bytes freed.
    std::uint64_t Purge(std::uint64_t bytes) {
        std::uint64_t freed = 0;
        for (Slot& slot : mSlots) {
            if (freed >= bytes) break;
            if (!slot.object && slot.key.IsEmpty()) continue;
            freed += mManager.Size(slot.key);
            if (slot.object) DestroyOwned(slot.object);
            slot = Slot{};
        }
        return freed;
    }

    // Objects cached in slots.
    std::size_t GetCachedCount() const {
        std::size_t count = 0;
        for (const Slot& slot : mSlots) count += slot.object ? 1 : 0;
        return count;
    }
    // Objects the pool made and has not destroyed: cached or handed out.
    std::size_t GetOwnedCount() const { return mOwned.size(); }
    Manager& GetManager() { return mManager; }

private:
    struct Slot {
        KeyType key{};
        Object* object = nullptr;
    };
    struct Owned {
        KeyType key;
        std::unique_ptr<Object> object;
    };

    explicit FixedSizePool(Manager manager) : mManager(std::move(manager)) {}

    Object* TakeCached(const KeyType& key) {
        Slot* choice = nullptr;
        for (Slot& slot : mSlots) {
            if (!slot.object || mCompare(slot.key, key)) continue;
            if (!choice || !mCompare(choice->key, slot.key)) choice = &slot;
        }
        if (!choice) return nullptr;
        Object* object = choice->object;
        *choice = Slot{};
        return object;
    }

    Object* MakeNew(const KeyType& key) {
        std::unique_ptr<Object> made = mManager.Create(key);
        if (!made) return nullptr;
        Object* object = made.get();
        mOwned.emplace(object, Owned{key, std::move(made)});
        return object;
    }

    void Release(Object* object) {
        const auto owned = mOwned.find(object);
        if (owned == mOwned.end()) return;
        const KeyType key = owned->second.key;
        Slot* choice = nullptr;
        for (Slot& slot : mSlots) {
            if (!mCompare(slot.key, key)) continue;
            if (!choice || (!choice->key.IsEmpty() && mCompare(slot.key, choice->key)))
                choice = &slot;
        }
        if (!choice) {
            DestroyOwned(object);
            return;
        }
        Object* displaced = choice->object;
        *choice = Slot{key, object};
        if (displaced) DestroyOwned(displaced);
    }

    void DestroyOwned(Object* object) {
        const auto owned = mOwned.find(object);
        if (owned == mOwned.end()) return;
        mManager.Destroy(*owned->second.object);
        mOwned.erase(owned);
    }

    std::array<Slot, N> mSlots{};
    std::map<Object*, Owned> mOwned;
    Manager mManager;
    Compare mCompare;
};

}  // namespace LP
