// Implements probe/CardDescription.h.
#include "probe/CardDescription.h"

#include "ZL/Strings.h"

namespace LP {
namespace {

// Turns the driver texts of a live context into a description, with null read as empty. hasNumber
// keeps its default false, so matching such a description against the black list ignores the
// number.
std::u16string ContextText(const char* text) {
    return text ? ZL::MakeString(std::string(text)) : std::u16string();
}

}  // namespace

CardDescription MakeContextCardDescription(const char* vendor, const char* renderer,
                                           const char* version, const char* glslVersion) {
    CardDescription card;
    card.vendor = ContextText(vendor);
    card.renderer = ContextText(renderer);
    card.enabled = true;
    card.version = ContextText(version);
    card.glslVersion = ContextText(glslVersion);
    return card;
}

}  // namespace LP
