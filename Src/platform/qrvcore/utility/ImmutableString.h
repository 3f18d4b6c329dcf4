// A UTF-16 text that never changes once made; copies share one buffer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace qrvcore {
namespace utility {

class ImmutableString {
public:
    // The empty text.
    ImmutableString();
    explicit ImmutableString(const std::u16string& text);
    explicit ImmutableString(std::u16string&& text);

    // From null-terminated text, which is copied (null: the empty text).
    static ImmutableString CreateStatic(const char16_t* text);

    const std::u16string& ToString() const;
    bool IsEmpty() const { return ToString().empty(); }

    friend bool operator==(const ImmutableString& a, const ImmutableString& b) {
        return a.ToString() == b.ToString();
    }
    friend bool operator!=(const ImmutableString& a, const ImmutableString& b) { return !(a == b); }
    friend bool operator<(const ImmutableString& a, const ImmutableString& b) {
        return a.ToString() < b.ToString();
    }

private:
    std::shared_ptr<const std::u16string> mText;
};

}  // namespace utility
}  // namespace qrvcore

template <>
struct std::hash<qrvcore::utility::ImmutableString> {
    std::size_t operator()(const qrvcore::utility::ImmutableString& s) const noexcept {
        return std::hash<std::u16string>()(s.ToString());
    }
};
