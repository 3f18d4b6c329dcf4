// Errors raised by the foundation library.
#pragma once

#include <stdexcept>
#include <string>

namespace ZL {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

class NullInterfaceException : public Exception {
public:
    NullInterfaceException() : Exception("A NULL interface pointer has been dereferenced.") {}
};

}  // namespace ZL
