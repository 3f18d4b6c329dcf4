// Sets an environment variable for the scope's life, then restores it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace lptest {

// Copies the old value before overwriting it and, when there was none, unsets the variable at the
// end, so scopes on one name must end in reverse order.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : mName(name) {
        if (const char* previous = std::getenv(name)) mPrevious = previous;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (mPrevious) {
            ::setenv(mName, mPrevious->c_str(), 1);
        } else {
            ::unsetenv(mName);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object.
    const char* mName;
    std::optional<std::string> mPrevious;
};

}  // namespace lptest
