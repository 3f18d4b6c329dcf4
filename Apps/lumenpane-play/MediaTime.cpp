// MediaTime: parsing and formatting of stream times.
#include "MediaTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <regex>

namespace play {
namespace {

constexpr int kSecondsPerMinute = 60;
// Digits of the leading number of a time: up to about 30 000 years.
constexpr std::size_t kLongestNumber = 12;
// Times are shown up to this many seconds; larger ones as this.
constexpr double kLongestShownTime = 1e12;

}  // namespace

std::optional<double> ParseMediaTime(const std::string& text) {
    static const std::regex kPattern(R"(^([0-9]+)((?::[0-9]{1,2}){0,2})(?:\.([0-9]{1,3}))?$)");
    std::smatch match;
    // Longer leading numbers are refused before any conversion.
    if (!std::regex_match(text, match, kPattern) || match[1].length() > kLongestNumber)
        return std::nullopt;
    double seconds = std::stod(match[1]);
    static const std::regex kField(R"(:([0-9]{1,2}))");
    const std::string rest = match[2];
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), kField);
         it != std::sregex_iterator(); ++it) {
        const int value = std::stoi((*it)[1]);
        if (value >= kSecondsPerMinute) return std::nullopt;
        seconds = seconds * kSecondsPerMinute + value;
    }
    if (match[3].matched) {
        const std::string fraction = match[3];
        seconds += std::stoi(fraction) / std::pow(10.0, static_cast<double>(fraction.size()));
    }
    return seconds;
}

std::string FormatMediaTime(double seconds) {
    const auto milliseconds = static_cast<std::int64_t>(
        std::floor(std::clamp(seconds, 0.0, kLongestShownTime) * 1000.0 + 0.5));
    const std::int64_t wholeSeconds = milliseconds / 1000;
    char text[48];
    std::snprintf(
        text, sizeof text, "%02lld:%02lld:%02lld.%03lld",
        static_cast<long long>(wholeSeconds / 3600), static_cast<long long>(wholeSeconds / 60 % 60),
        static_cast<long long>(wholeSeconds % 60), static_cast<long long>(milliseconds % 1000));
    return text;
}

std::string PositionText(double seconds, const std::optional<double>& duration,
                         std::int64_t number) {
    return FormatMediaTime(seconds) + " / " +
           (duration ? FormatMediaTime(*duration) : std::string("unknown")) + "  picture " +
           std::to_string(number);
}

}  // namespace play
