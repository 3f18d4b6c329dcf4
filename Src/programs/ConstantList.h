// A list of at most Capacity items that can be a constant expression, for
// tables written as data and walked by code.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

namespace LP {

template <typename T, std::size_t Capacity>
class ConstantList {
public:
    // Holds the items in order. More than Capacity items is not a constant
    // expression, so a table that overflows fails to compile.
    constexpr ConstantList(std::initializer_list<T> items) : mSize(items.size()) {
        std::size_t index = 0;
        for (const T& item : items) mItems[index++] = item;
    }

    constexpr const T* begin() const { return mItems.data(); }
    constexpr const T* end() const { return mItems.data() + mSize; }
    constexpr std::size_t size() const { return mSize; }
    constexpr const T& front() const { return mItems[0]; }

private:
    std::array<T, Capacity> mItems{};
    std::size_t mSize;
};

}  // namespace LP
