// Between the rectangles of the API and those of the system layer.
#pragma once

#include "ZL/Param.h"
#include "system/Geometry.h"

namespace LP {

inline ZL::ParamRect<CRect> ToParamRect(const lpsys::Rect& rect) {
    return ZL::ParamRect<CRect>(rect.left, rect.top, rect.right, rect.bottom);
}

inline lpsys::Rect ToSystemRect(const ZL::ParamRect<CRect>& rect) {
    return lpsys::Rect{rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace LP
