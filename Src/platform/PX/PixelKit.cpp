// Implements PX/PixelKit.h.
#include "PX/PixelKit.h"

#include "qrvcore/utility/StartCount.h"

namespace PX {

namespace {

// Keeps one count of library starts for the whole process, shared by the three functions below.
qrvcore::utility::StartCount gStarts;

}  // namespace

void Initialize() {
    gStarts.Increment();
}
void Shutdown() {
    gStarts.Decrement();
}
int GetStartCount() {
    return gStarts.Count();
}

}  // namespace PX
