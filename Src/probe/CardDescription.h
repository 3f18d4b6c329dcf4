// A display driver as OpenGL names it; also one entry of the driver black
// list.
#pragma once

#include <cstdint>
#include <string>

namespace LP {

struct CardDescription {
    std::u16string vendor;
    std::u16string renderer;
    // True on descriptions made from a live context; a black-list entry
    // takes part in matching only when true.
    bool enabled = false;
    std::u16string version;
    std::u16string glslVersion;
    // When true on the system's description, number must match too.
    bool hasNumber = false;
    std::int32_t number = 0;
};

// The description of a live context from its GL_VENDOR, GL_RENDERER,
// GL_VERSION and GL_SHADING_LANGUAGE_VERSION texts (UTF-8; null reads as
// empty): enabled, no number.
CardDescription MakeContextCardDescription(const char* vendor, const char* renderer,
                                           const char* version, const char* glslVersion);

}  // namespace LP
