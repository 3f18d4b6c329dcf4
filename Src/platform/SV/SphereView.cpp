// Implements SV/SphereView.h.
#include "SV/SphereView.h"

#include "SV/RenderVRViewGPU.h"
#include "qrvcore/utility/StartCount.h"

namespace SV {

namespace {

// Counts starts across the process; Initialize registers the view kernels before counting, and
// Terminate lowers the count without unregistering them.
qrvcore::utility::StartCount gStarts;

}  // namespace

bool Initialize() {
    RegisterViewKernels();
    gStarts.Increment();
    return true;
}

void Terminate() {
    gStarts.Decrement();
}
int GetStartCount() {
    return gStarts.Count();
}

}  // namespace SV
