// Implements ZL/ReferenceBroker.h.
#include "ZL/ReferenceBroker.h"

#include "qrvcore/debug/Contract.h"

namespace ZL {

namespace {

constexpr const char* kContractSource = "ZLReferenceBroker";
constexpr const char* kSetObjectFunction = "ZL::ReferenceBroker::SetObject";
constexpr const char* kInputContractViolation =
    "$$$/qrvcore/utility/Error/Contract/InputContractViolation=An input contract violation has "
    "occurred!";

void CheckInput(bool holds, const char* condition) {
    if (!holds)
        qrvcore::debug::ReportContractViolation(condition, kContractSource, kSetObjectFunction,
                                                __LINE__, kInputContractViolation);
}

}  // namespace

ReferenceBrokerHandle ReferenceBroker::Create() {
    return ReferenceBrokerHandle(new ReferenceBroker());
}

void ReferenceBroker::SetObject(ZLUnknown* inObject) {
    CheckInput(inObject != nullptr, "inObject != NULL");
    ZLUnknown* expected = nullptr;
    const bool bound =
        mObject.compare_exchange_strong(expected, inObject, std::memory_order_acq_rel);
    CheckInput(bound, "mObject == NULL");
    mStrongCount.store(0, std::memory_order_release);
}

std::int32_t ReferenceBroker::AddRef() {
    return mStrongCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::int32_t ReferenceBroker::Release() {
    // Taken while the caller's reference still keeps the object, and the
    // object's handle, alive. After the decrement a weak holder may revive
    // the object, drop its own handle and destroy the object before the
    // exchange below runs.
    const ReferenceBrokerHandle self = shared_from_this();
    const std::int32_t remaining = mStrongCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining != 0) return remaining;
    std::int32_t expected = 0;
    if (!mStrongCount.compare_exchange_strong(expected, kDeadCount, std::memory_order_acq_rel)) {
        // A weak Lock revived the object in between; its holder releases it.
        return expected;
    }
    delete mObject.exchange(nullptr, std::memory_order_acq_rel);
    return 0;
}

ZLUnknown* ReferenceBroker::Lock() {
    const std::int32_t count = mStrongCount.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (count <= 0) return nullptr;
    return mObject.load(std::memory_order_acquire);
}

}  // namespace ZL
