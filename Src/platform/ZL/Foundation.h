// Start and stop of the foundation and messaging libraries. Calls pair up;
// each library counts its outstanding starts (a Terminate without a start
// is ignored). Neither needs set-up here beyond the count, which hosts and
// tests read to see that starts and stops are balanced.
#pragma once

namespace ZL {

class Foundation {
public:
    static void Initialize();
    static void Terminate();
    static bool IsInitialized();
    // Outstanding Initialize calls.
    static int InitializeCount();
};

class Messaging {
public:
    static void Initialize();
    static void Terminate();
    static bool IsInitialized();
    static int InitializeCount();
};

}  // namespace ZL
