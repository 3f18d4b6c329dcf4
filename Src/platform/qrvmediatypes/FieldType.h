// How the two fields of a frame were captured.
#pragma once

#include <cstdint>

namespace qrvmediatypes {

enum FieldType : std::int32_t {
    kFieldType_Progressive = 0,
    kFieldType_UpperFieldFirst = 1,
    kFieldType_LowerFieldFirst = 2,
};

}  // namespace qrvmediatypes
