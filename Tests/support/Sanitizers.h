// What the sanitizer a test program was built with takes over from the code
// under test. The sanitizer builds define LUMENPANE_SANITIZER_ADDRESS or
// LUMENPANE_SANITIZER_THREAD (cmake/LumenpaneSanitizers.cmake).
#pragma once

namespace lptest {

// Why a fault that no guard accepts cannot end the process by the signal's
// default action in this build, or null when it can: a sanitizer installs
// its own handler for the fault signals at start-up, so the handler that
// was in place before the first guard reports the fault and exits instead.
constexpr const char* kSanitizerTakesOverFaultSignals =
#if defined(LUMENPANE_SANITIZER_ADDRESS)
    "AddressSanitizer's own SIGSEGV handler is the previous handler here: a declined fault "
    "ends in its report and exit status 1, not in the default action";
#elif defined(LUMENPANE_SANITIZER_THREAD)
    "ThreadSanitizer's own SIGSEGV handler is the previous handler here: a declined fault "
    "ends in its report and exit status 66, not in the default action";
#else
    nullptr;
#endif

// Why a handler the code under test installs for SIGBUS does not see the
// faults of its own thread in this build, or null when it does:
// ThreadSanitizer answers a bus fault on an address it does not know with
// its own report before any user handler runs.
constexpr const char* kSanitizerHandlesBusFaultsItself =
#if defined(LUMENPANE_SANITIZER_THREAD)
    "ThreadSanitizer reports a bus fault itself (\"BUS on unknown address\") before a user "
    "handler runs";
#else
    nullptr;
#endif

// Why a process's resident memory cannot show whether it holds on to what
// it frees in this build, or null when it can: AddressSanitizer keeps freed
// blocks in its quarantine (256 MiB by default) and ThreadSanitizer keeps its
// shadow of every block, so resident memory grows with allocations alone.
constexpr const char* kSanitizerHoldsFreedMemory =
#if defined(LUMENPANE_SANITIZER_ADDRESS)
    "AddressSanitizer's quarantine keeps freed memory resident";
#elif defined(LUMENPANE_SANITIZER_THREAD)
    "ThreadSanitizer's shadow memory grows with every allocation";
#else
        nullptr;
#endif

// Why a test that makes the OpenCL compiler build a program from inside a
// scripted driver call cannot run in this build, or null when it can:
// ThreadSanitizer's __tls_get_addr interceptor dies there, asking for a
// shadow mapping of 0x1ed0000011000 bytes for the compiler front end's
// thread-local block.
constexpr const char* kSanitizerDiesInTheKernelCompilersThreadLocals =
#if defined(LUMENPANE_SANITIZER_THREAD)
    "ThreadSanitizer's __tls_get_addr interceptor dies mapping shadow for the OpenCL "
    "compiler's thread-local block";
#else
    nullptr;
#endif

// Why the C library's heap counts (mallinfo2) say nothing about the
// process in this build, or null when they do: the sanitizer's own
// allocator serves every allocation.
constexpr const char* kSanitizerReplacesTheHeap =
#if defined(LUMENPANE_SANITIZER_ADDRESS)
    "AddressSanitizer's allocator serves the heap, not the C library's";
#elif defined(LUMENPANE_SANITIZER_THREAD)
    "ThreadSanitizer's allocator serves the heap, not the C library's";
#else
        nullptr;
#endif

// Why a child of this build cannot be given a preloaded shim, or null when
// it can: the sanitizer's runtime must come first in the child's libraries
// and stops a child whose LD_PRELOAD lists another one first.
constexpr const char* kSanitizerRefusesPreloadedShims =
#if defined(LUMENPANE_SANITIZER_ADDRESS) || defined(LUMENPANE_SANITIZER_THREAD)
    "the sanitizer's runtime refuses to start a child whose LD_PRELOAD puts a shim before it";
#else
    nullptr;
#endif

// Why a process's count of memory mappings cannot show whether it keeps
// mappings it no longer needs in this build, or null when it can:
// ThreadSanitizer maps memory of its own for the history of every thread
// that runs, and AddressSanitizer keeps freed blocks in its quarantine and
// maps new regions for what is allocated meanwhile, so the count grows with
// the work done.
constexpr const char* kSanitizerMapsMemoryOfItsOwn =
#if defined(LUMENPANE_SANITIZER_THREAD)
    "ThreadSanitizer maps memory of its own for every thread's history";
#elif defined(LUMENPANE_SANITIZER_ADDRESS)
    "AddressSanitizer maps new regions while its quarantine holds freed blocks";
#else
        nullptr;
#endif

}  // namespace lptest
