// Lumenpane: video display surfaces for a video-editing host.
// The one header a host includes; every LP export is declared here.
#pragma once

#if defined(LUMENPANE_BUILDING_LIBRARY)
#define LP_EXPORT __attribute__((visibility("default")))
#else
#define LP_EXPORT
#endif

namespace LP {

// Starts the library; true when a GPU display path exists. Pair every call
// with Terminate, including one that returned false.
LP_EXPORT bool Initialize();
LP_EXPORT void Terminate();

}  // namespace LP
