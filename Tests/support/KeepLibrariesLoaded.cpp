// A preload for address-sanitized test runs: dlclose leaves every library
// mapped. Memory a library keeps in its own globals (a driver's one-time
// set-up) stays reachable until the leak check at exit, instead of turning
// into leaks of an unknown module when the library is unloaded before it.
extern "C" int dlclose(void*) {
    return 0;
}
