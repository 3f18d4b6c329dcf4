// What kind of host process this is, as the host declares it.
#pragma once

namespace HST {

// The host's application type; 0 until the host sets one.
int GetApplicationType();
void SetApplicationType(int type);

// True when the host runs without a user interface; false until set.
bool GetIsHeadless();
void SetIsHeadless(bool headless);

}  // namespace HST
