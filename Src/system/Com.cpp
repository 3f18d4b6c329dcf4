// Implements system/Com.h.
#include "system/Com.h"

namespace lpsys {

void InitializeComponentModel() {}

void InitializeComponentModelSecurity() {}

void UninitializeComponentModel() {}

}  // namespace lpsys
