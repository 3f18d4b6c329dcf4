// Starting and stopping the 360-degree view library; RenderVRView.h renders
// views.
#pragma once

namespace SV {

// Counted: each Initialize needs a Terminate; Terminate without a matching
// Initialize does nothing. Initialize registers the device view program
// (RegisterViewKernels) and answers true.
bool Initialize();
void Terminate();
// Starts not yet matched by a Terminate.
int GetStartCount();

}  // namespace SV
