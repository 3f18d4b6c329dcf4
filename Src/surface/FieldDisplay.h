// Which part of an interlaced frame a drawing call shows.
#pragma once

#include <cstdint>

namespace LP {

// Frames of field type 0 are shown whole whatever the value.
enum FieldDisplay : std::int32_t {
    // One field over the full height: the upper field of a frame of field
    // type 1, the lower field of a frame of field type 2.
    kFieldDisplay_FirstField = 0,
    // The other field.
    kFieldDisplay_SecondField = 1,
    // The frame as stored, both fields interleaved.
    kFieldDisplay_BothFields = 2,
};

}  // namespace LP
