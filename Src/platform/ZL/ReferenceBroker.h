// Weak references: a broker block holds an object's strong count, so that
// holders of the broker can revive the object while it lives, and find
// nothing after it is gone.
#pragma once

#include <atomic>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "ZL/InterfaceRef.h"
#include "ZL/ZLUnknown.h"

namespace ZL {

class ReferenceBroker;

// A shared handle to a broker block: the block lives until the last handle
// goes, which may be long after the object.
using ReferenceBrokerHandle = boost::shared_ptr<ReferenceBroker>;

class ReferenceBroker : public boost::enable_shared_from_this<ReferenceBroker> {
public:
    // The count a dead object's block is parked at.
    static constexpr std::int32_t kDeadCount = -10000;

    // A new block, not bound, strong count 0, one handle.
    static ReferenceBrokerHandle Create();

    ReferenceBroker(const ReferenceBroker&) = delete;
    ReferenceBroker& operator=(const ReferenceBroker&) = delete;

    // Binds the object (once) and sets the strong count to 0. A null object
    // or a second binding is a contract violation and raises qrvcore::Error.
    void SetObject(ZLUnknown* inObject);

    // The object's own AddRef and Release forward here. Release deletes the
    // object when the last strong reference goes, unless a weak Lock revived
    // it in between. Both return the count after the change. Release holds
    // a handle of its own while it runs, so the block outlives the call even
    // when another thread destroys the object (and its handle) meanwhile.
    std::int32_t AddRef();
    std::int32_t Release();

    // A strong reference to the object while it lives, else null. The
    // pointer carries one reference of its own, to be dropped with Release.
    ZLUnknown* Lock();
    // The same as an InterfaceRef that owns the reference.
    InterfaceRef<ZLUnknown> LockRef() { return InterfaceRef<ZLUnknown>::Adopt(Lock()); }

    std::int32_t StrongCount() const { return mStrongCount.load(std::memory_order_acquire); }
    bool IsBound() const { return mObject.load(std::memory_order_acquire) != nullptr; }

private:
    ReferenceBroker() = default;

    std::atomic<ZLUnknown*> mObject{nullptr};
    std::atomic<std::int32_t> mStrongCount{0};
};

// An object whose strong count lives in its own broker, so that holders of
// BrokerHandle() can lock it while it lives. Made with count 0 and the
// broker bound; the first InterfaceRef adds the first reference, and the
// last Release (unless a weak lock revived it) deletes it.
template <typename Primary, typename... Others>
class BrokeredObject : public ObjectBase<Primary, Others...> {
public:
    std::int32_t AddRef() override { return mBroker->AddRef(); }
    std::int32_t Release() override { return mBroker->Release(); }

    // A new handle to the broker (the handle count goes up by one).
    ReferenceBrokerHandle BrokerHandle() const { return mBroker; }
    std::int32_t ReferenceCount() const { return mBroker->StrongCount(); }

protected:
    BrokeredObject() : mBroker(ReferenceBroker::Create()) {
        mBroker->SetObject(static_cast<Primary*>(this));
    }
    ~BrokeredObject() override = default;

private:
    ReferenceBrokerHandle mBroker;
};

}  // namespace ZL
