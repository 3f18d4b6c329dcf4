// Pieces of the probe report shared by its sections.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace LP {

// Tests the capabilities in flags, writes the probe report to out and
// returns the capabilities that work; what the exported CardProbeMain does.
unsigned int RunCardProbe(std::ostream& out, unsigned int flags);

// Runs body with synchronous faults guarded. A fault the suite's filter
// accepts ends body, writes "Caught structured exception!" to out and gives
// false; true when body ran to its end. source, line and function name the
// guarded code for the filter.
bool RunProbeGuarded(std::ostream& out, const char* source, int line, const char* function,
                     const std::function<void()>& body);

// The display driver's version for the "OpenGL Version: " line: a space and
// the version, or empty when the version is unknown.
std::string QueryDisplayDriverVersion();

// A version of exactly 12 characters ("9.18.13.4174") is shortened to the
// form drivers are announced with ("341.74"); other lengths stay as they are.
std::string ReformatDriverVersion(const std::string& version);

}  // namespace LP
