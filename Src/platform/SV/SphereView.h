// Starting and stopping the 360-degree view library. Rendering views is not
// part of it yet: nothing here draws.
#pragma once

namespace SV {

// Counted: each Initialize needs a Terminate; Terminate without a matching
// Initialize does nothing. There is nothing that can fail yet, so
// Initialize answers true.
bool Initialize();
void Terminate();
// Starts not yet matched by a Terminate.
int GetStartCount();

}  // namespace SV
