// How much work a render may spend on quality; higher values are better.
// Callers compare the values as integers.
#pragma once

#include <cstdint>

namespace qrvmediatypes {

enum RenderQuality : std::int32_t {
    kRenderQuality_Draft = 0,
    kRenderQuality_Low = 1,
    kRenderQuality_Medium = 2,
    kRenderQuality_High = 3,
    kRenderQuality_Max = 4,
};

}  // namespace qrvmediatypes
