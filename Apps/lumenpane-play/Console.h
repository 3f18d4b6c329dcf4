// The player's console on standard input: the library's registered console
// commands by name, "help" and "quit".
#pragma once

#include <string>

namespace play {

enum class ConsoleResult { kContinue, kQuit };

// Runs one input line ("NAME [ARGUMENT]"), writing the output to output.
ConsoleResult RunConsoleLine(const std::string& line, std::string& output);

}  // namespace play
