// A counted reference to a component interface.
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "ZL/Exception.h"
#include "ZL/ZLUnknown.h"

namespace ZL {

namespace detail {

// The pointer type that QueryInterface stores for T::kInterfaceID. A class
// whose identifier answers another pointer (a class identifier answering
// its primary interface) declares `using QueryPointerType = ThatInterface;`.
template <typename T, typename = void>
struct QueryPointer {
    using type = T;
};
template <typename T>
struct QueryPointer<T, std::void_t<typename T::QueryPointerType>> {
    using type = typename T::QueryPointerType;
};

}  // namespace detail

// Null by default. From a T* it adds a reference; copying adds one,
// destruction drops one. From an InterfaceRef<U> of an unrelated interface
// it asks QueryInterface for T::kInterfaceID and is null when the object
// lacks T. Dereferencing a null reference raises NullInterfaceException.
template <typename T>
class InterfaceRef {
public:
    InterfaceRef() noexcept = default;
    InterfaceRef(std::nullptr_t) noexcept {}
    explicit InterfaceRef(T* pointer) : mPointer(pointer) {
        if (mPointer) mPointer->AddRef();
    }

    InterfaceRef(const InterfaceRef& other) : InterfaceRef(other.mPointer) {}
    InterfaceRef(InterfaceRef&& other) noexcept
        : mPointer(std::exchange(other.mPointer, nullptr)) {}

    // Up the hierarchy: no query needed.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    InterfaceRef(const InterfaceRef<U>& other) : InterfaceRef(static_cast<T*>(other.get())) {}

    // Any other interface: by QueryInterface; null on failure.
    template <typename U, typename = std::enable_if_t<!std::is_convertible_v<U*, T*>>,
              typename = void>
    explicit InterfaceRef(const InterfaceRef<U>& other) : mPointer(Query(other.get())) {}

    ~InterfaceRef() { reset(); }

    InterfaceRef& operator=(InterfaceRef other) noexcept {
        std::swap(mPointer, other.mPointer);
        return *this;
    }

    // Takes over a reference the caller already owns (adds none).
    static InterfaceRef Adopt(T* pointer) noexcept {
        InterfaceRef ref;
        ref.mPointer = pointer;
        return ref;
    }
    // Gives up the reference without dropping it.
    T* Detach() noexcept { return std::exchange(mPointer, nullptr); }

    void reset() noexcept {
        if (T* pointer = std::exchange(mPointer, nullptr)) pointer->Release();
    }

    T* get() const noexcept { return mPointer; }
    // The object, which must exist (else NullInterfaceException).
    T& Required() const {
        if (!mPointer) throw NullInterfaceException();
        return *mPointer;
    }
    T* operator->() const { return &Required(); }
    T& operator*() const { return Required(); }
    explicit operator bool() const noexcept { return mPointer != nullptr; }

    template <typename U>
    bool operator==(const InterfaceRef<U>& other) const noexcept {
        return mPointer == other.get();
    }
    template <typename U>
    bool operator!=(const InterfaceRef<U>& other) const noexcept {
        return mPointer != other.get();
    }
    bool operator==(std::nullptr_t) const noexcept { return mPointer == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return mPointer != nullptr; }
    bool operator<(const InterfaceRef& other) const noexcept {
        return std::less<T*>()(mPointer, other.mPointer);
    }

private:
    // The caller's reference is added before the query and handed to the
    // result, or dropped when the object has no such interface.
    template <typename U>
    static T* Query(U* source) {
        if (!source) return nullptr;
        source->AddRef();
        void* out = nullptr;
        if (source->QueryInterface(T::kInterfaceID, &out) != kResultOK || out == nullptr) {
            source->Release();
            return nullptr;
        }
        using Answer = typename detail::QueryPointer<T>::type;
        return static_cast<T*>(static_cast<Answer*>(out));
    }

    T* mPointer = nullptr;
};

// Shorthand for InterfaceRef<T>(ref) across interfaces.
template <typename T, typename U>
InterfaceRef<T> QueryRef(const InterfaceRef<U>& ref) {
    return InterfaceRef<T>(ref);
}

}  // namespace ZL
