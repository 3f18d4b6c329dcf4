#include "RC/RasterCore.h"

#include "qrvcore/utility/StartCount.h"

namespace {

qrvcore::utility::StartCount gStarts;

}  // namespace

extern "C" void RC_Initialize(void) {
    gStarts.Increment();
}
extern "C" void RC_Terminate(void) {
    gStarts.Decrement();
}
extern "C" int RC_GetStartCount(void) {
    return gStarts.Count();
}
