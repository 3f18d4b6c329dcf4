// The field table: first and second field by field order.
#include "display/FieldSelection.h"

namespace LP {

std::optional<int> SelectedField(qrvmediatypes::FieldType fieldType, int fieldDisplay) {
    if (fieldDisplay != kShowFirstField && fieldDisplay != kShowSecondField) return std::nullopt;
    const bool first = fieldDisplay == kShowFirstField;
    switch (fieldType) {
        case qrvmediatypes::kFieldType_UpperFieldFirst:
            return first ? kUpperField : kLowerField;
        case qrvmediatypes::kFieldType_LowerFieldFirst:
            return first ? kLowerField : kUpperField;
        default:
            return std::nullopt;
    }
}

}  // namespace LP
