// Which field of an interlaced frame a field display shows.
#pragma once

#include <optional>

#include "qrvmediatypes/FieldType.h"

namespace LP {

// The field display values of a drawing request (FieldDisplay).
constexpr int kShowFirstField = 0;
constexpr int kShowSecondField = 1;
constexpr int kShowBothFields = 2;

// The field values of the deinterlacer: 0 the upper field, 1 the lower.
constexpr int kUpperField = 0;
constexpr int kLowerField = 1;

// The field shown for a frame of field type fieldType: upper or lower; none
// when the frame is progressive or both fields are shown.
std::optional<int> SelectedField(qrvmediatypes::FieldType fieldType, int fieldDisplay);

}  // namespace LP
