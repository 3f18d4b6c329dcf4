// Times in a stream as the user types and reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace play {

// Seconds from "SS[.mmm]" or "[[HH:]MM:]SS[.mmm]": the first field may be
// any number of digits, every field after a colon is below 60, the
// fraction has one to three digits. nullopt for anything else (signs,
// spaces, empty fields, more than three fields).
std::optional<double> ParseMediaTime(const std::string& text);

// "HH:MM:SS.mmm" of seconds rounded to the millisecond; times below zero
// read as zero.
std::string FormatMediaTime(double seconds);

// "TIME / DURATION  picture NUMBER" for the title and the debug text; the
// duration reads "unknown" when the stream does not say.
std::string PositionText(double seconds, const std::optional<double>& duration,
                         std::int64_t number);

}  // namespace play
