// The component-model start and stop calls of the host platform. This
// platform has no component model, so they do nothing; they are kept so the
// places that start and stop it stay visible and keep their order.
#pragma once

namespace lpsys {

// Joins the calling thread to the multithreaded component model.
void InitializeComponentModel();
// Sets the process's default call security (default authentication,
// impersonation level "impersonate").
void InitializeComponentModelSecurity();
// Leaves the component model on the calling thread.
void UninitializeComponentModel();

}  // namespace lpsys
