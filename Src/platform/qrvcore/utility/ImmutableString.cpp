// Implements qrvcore/utility/ImmutableString.h.
#include "qrvcore/utility/ImmutableString.h"

namespace qrvcore {
namespace utility {

namespace {

// Holds UTF-16 text behind a shared pointer to a const string, so copying an object copies the
// pointer and not the characters. Default construction and a null CreateStatic both point at one
// static empty string, which gives ToString something to dereference.
const std::shared_ptr<const std::u16string>& EmptyText() {
    static const auto empty = std::make_shared<const std::u16string>();
    return empty;
}

}  // namespace

ImmutableString::ImmutableString() : mText(EmptyText()) {}

ImmutableString::ImmutableString(const std::u16string& text)
    : mText(std::make_shared<const std::u16string>(text)) {}

ImmutableString::ImmutableString(std::u16string&& text)
    : mText(std::make_shared<const std::u16string>(std::move(text))) {}

ImmutableString ImmutableString::CreateStatic(const char16_t* text) {
    return text ? ImmutableString(std::u16string(text)) : ImmutableString();
}

const std::u16string& ImmutableString::ToString() const {
    return *mText;
}

}  // namespace utility
}  // namespace qrvcore
