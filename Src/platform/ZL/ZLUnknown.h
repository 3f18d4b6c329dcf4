// The root of the component model: counted objects answering interface
// queries by 16-byte identifier.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace ZL {

// Standard GUID layout: a 32-bit word, two 16-bit words, eight bytes (the
// words little-endian in memory on this machine).
struct ZLGUID {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];

    friend constexpr bool operator==(const ZLGUID& a, const ZLGUID& b) {
        if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.data4[i] != b.data4[i]) return false;
        return true;
    }
    friend constexpr bool operator!=(const ZLGUID& a, const ZLGUID& b) { return !(a == b); }
};
static_assert(sizeof(ZLGUID) == 16, "identifiers are 16 bytes");

constexpr std::int32_t kResultOK = 0;
constexpr std::int32_t kResultNoInterface = static_cast<std::int32_t>(0xA00A0001u);

}  // namespace ZL

// Every interface derives from ZLUnknown and declares
//   static constexpr ZL::ZLGUID kInterfaceID = {...};
// QueryInterface stores the matching interface pointer of the same object
// (or null) and never changes the reference count: whoever asks adds a
// reference first and hands it to the new pointer, or drops it on failure.
class ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0x5C1E07A3, 0x2B9D, 0x4F61, {0x8E, 0x44, 0x17, 0xA9, 0x6B, 0xD2, 0x30, 0xC5}};

    // Each returns the count after the change.
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;
    virtual ~ZLUnknown() = default;
    virtual std::int32_t QueryInterface(const ZL::ZLGUID& id, void** out) = 0;
    // The object's root pointer; adds no reference.
    virtual ZLUnknown* GetUnknown() = 0;
};

namespace ZL {

// The root operations every implementation shares, for a class deriving
// from the interfaces Primary, Others...: GetUnknown answers the Primary
// pointer, and QueryInterface answers ZLUnknown and each listed interface's
// kInterfaceID. Override QueryInterface to answer more (class identifiers)
// or fewer, calling QueryListedInterface for the rest. Counting is left to
// the derived helper (CountedObject here, BrokeredObject in
// ReferenceBroker.h).
template <typename Primary, typename... Others>
class ObjectBase : public Primary, public Others... {
public:
    std::int32_t QueryInterface(const ZLGUID& id, void** out) override {
        return QueryListedInterface(id, out);
    }

    ZLUnknown* GetUnknown() override { return static_cast<Primary*>(this); }

protected:
    ObjectBase() = default;
    ~ObjectBase() override = default;

    std::int32_t QueryListedInterface(const ZLGUID& id, void** out) {
        *out = nullptr;
        if (id == ZLUnknown::kInterfaceID)
            *out = GetUnknown();
        else if (id == Primary::kInterfaceID)
            *out = static_cast<Primary*>(this);
        else
            ((*out == nullptr && id == Others::kInterfaceID ? (*out = static_cast<Others*>(this), 0)
                                                            : 0),
             ...);
        return *out ? kResultOK : kResultNoInterface;
    }
};

// An object with its own atomic 32-bit count, starting at 0 (the first
// InterfaceRef adds the first reference); the last Release deletes it.
template <typename Primary, typename... Others>
class CountedObject : public ObjectBase<Primary, Others...> {
public:
    std::int32_t AddRef() override { return mCount.fetch_add(1, std::memory_order_relaxed) + 1; }

    std::int32_t Release() override {
        const std::int32_t remaining = mCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (remaining == 0) delete this;
        return remaining;
    }

    std::int32_t ReferenceCount() const { return mCount.load(std::memory_order_relaxed); }

protected:
    CountedObject() = default;
    ~CountedObject() override = default;

private:
    std::atomic<std::int32_t> mCount{0};
};

}  // namespace ZL
