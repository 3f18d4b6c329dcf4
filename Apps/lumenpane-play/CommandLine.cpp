// CommandLine: option parsing and the default usage-log path.
#include "CommandLine.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "MediaTime.h"

namespace play {

// Turns the argument list into a PlayOptions in one pass, then checks the options against each
// other. Each value is checked as soon as it is read, by the small parsers here or by those for
// raw layouts and media times. The rules about pairs of options wait until the loop has ended, so
// the order of the arguments does not matter to them. The first fault found ends the parse with
// nullopt and the text in error. The default usage-log path is built apart from this, through a
// lookup function the caller passes in.
const char* const kUsage =
    "usage: lumenpane-play [options] [FILE]\n"
    "  FILE                 a video file; without it the built-in test clip plays\n"
    "  --raw WxH:PIXFMT[:FPS]  FILE is headerless raw video (FFmpeg pixel-format name)\n"
    "  --fast               no pacing: each picture goes as soon as the display has taken\n"
    "                       the one before; progress each second\n"
    "  --snapshot FILE.png  draw one picture, write the window's pixels to FILE.png, exit\n"
    "  --frame N            the picture --snapshot draws, a whole number counted from\n"
    "                       --start (default 0)\n"
    "  --start TIME         start at TIME: seconds, or [[HH:]MM:]SS[.mmm]\n"
    "  --loop               at the end, play again from the start\n"
    "  --keep-open          at the end, pause on the last picture until q\n"
    "  --seconds S          stop after S seconds\n"
    "  --no-autorotate      show pictures as stored, not turned by the display matrix\n"
    "  --strict             exit status 1 when parts of the file are damaged or missing\n"
    "  --usage-log FILE     where the usage records go (default\n"
    "                       $XDG_DATA_HOME/Lumenpane/usage.jsonl)\n"
    "  --draw-times FILE    write \"PICTURE SECONDS\" to FILE for each picture presented:\n"
    "                       its number and the monotonic clock's time\n"
    "keys: space pause, left/right step a picture, up/down 5 s on/back, page up/page down\n"
    "      60 s on/back, home the start, f full screen, 1/2/3 first/second/both fields,\n"
    "      s safe areas, g checkerboard under alpha, d debug text, c snapshot (a PNG\n"
    "      beside the file, its path printed), q or escape quit\n"
    "console (standard input): a command name, \"help\", or \"quit\"\n";

namespace {

// A finite decimal number in 0..limit; nan, inf and out-of-range values are
// refused before any conversion.
bool ParseSeconds(const std::string& text, double& value) {
    // strtod skips leading white space by itself, so " 5" would pass without this test. An empty
    // text would pass as 0, because end would already point at the terminator.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    // strtod sets errno when a number is out of range but does not clear it on success, so a value
    // left by an earlier call would refuse a good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // The test of *end refuses trailing text such as "5s". strtod reads "nan" and "inf" without an
    // error, which is why isfinite is asked as well.
    return errno == 0 && *end == '\0' && std::isfinite(value) && value >= 0 && value <= kMaxSeconds;
}

// Digits only, in 0..limit.
bool ParseWholeNumber(const std::string& text, std::int64_t limit, std::int64_t& value) {
    // Eighteen digits make at most 999999999999999999, below the 64-bit maximum of about 9.22e18,
    // so the loop cannot overflow and the limit can wait until the end. Leading zeros count
    // towards the eighteen.
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') return false;
        value = value * 10 + (digit - '0');
    }
    return value <= limit;
}

// Compares the last four characters without regard to case, so "shot.PNG" passes.
bool EndsWithPng(const std::string& path) {
    static const std::string kExtension = ".png";
    // Refuses a bare ".png" as well, and keeps the subtraction in the loop from wrapping below
    // zero on shorter paths.
    if (path.size() <= kExtension.size()) return false;
    for (std::size_t i = 0; i < kExtension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - kExtension.size() + i])) !=
            kExtension[i])
            return false;
    return true;
}

}  // namespace

// A repeated option overwrites its earlier value, so the last one wins; a second FILE is refused
// instead.
std::optional<PlayOptions> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error) {
    PlayOptions options;
    // Needed because "--frame 0" leaves snapshotFrame equal to its default, so the value alone
    // cannot show that the option was given.
    bool frameGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Moves i onto the value so that the loop does not read it again as an argument. Call it
        // once per option and only when hasValue is true, or it indexes past the end.
        auto value = [&]() -> const std::string& {
            return arguments[++i];
        };
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--fast") {
            options.fast = true;
        } else if (argument == "--no-autorotate") {
            options.autorotate = false;
        } else if (argument == "--strict") {
            options.strict = true;
        } else if (argument == "--loop") {
            options.loop = true;
        } else if (argument == "--keep-open") {
            options.keepOpen = true;
        } else if (argument == "--raw" || argument == "--snapshot" || argument == "--frame" ||
                   argument == "--seconds" || argument == "--usage-log" || argument == "--start" ||
                   argument == "--draw-times") {
            // Only the presence of a next argument is tested, not its look: "--usage-log --loop"
            // takes "--loop" as the path.
            if (!hasValue) {
                error = argument + " needs a value";
                return std::nullopt;
            }
            const std::string& text = value();
            if (argument == "--raw") {
                options.raw = ParseRawVideoLayout(text, error);
                if (!options.raw) return std::nullopt;
            } else if (argument == "--snapshot") {
                if (!EndsWithPng(text)) {
                    error =
                        "--snapshot writes PNG files only: \"" + text + "\" does not end in .png";
                    return std::nullopt;
                }
                options.snapshot = text;
            } else if (argument == "--usage-log") {
                options.usageLog = text;
            } else if (argument == "--draw-times") {
                options.drawTimes = text;
            } else if (argument == "--start") {
                const std::optional<double> start = ParseMediaTime(text);
                if (!start || *start > kMaxSeconds) {
                    error =
                        "--start wants seconds or [[HH:]MM:]SS[.mmm] (minutes and seconds "
                        "below 60), not \"" +
                        text + "\"";
                    return std::nullopt;
                }
                options.start = *start;
            } else if (argument == "--frame") {
                // A refused number may already have changed snapshotFrame; that does no harm,
                // since returning nullopt drops the whole of options.
                if (!ParseWholeNumber(text, kMaxPictureNumber, options.snapshotFrame)) {
                    error = "--frame wants a whole picture number from 0 to " +
                            std::to_string(kMaxPictureNumber) + ", not \"" + text + "\"";
                    return std::nullopt;
                }
                frameGiven = true;
            } else if (!ParseSeconds(text, options.seconds)) {
                // Of the options that take a value only --seconds is left here. A new one needs
                // its own branch above, or its value would be parsed as seconds.
                error = "--seconds wants a number of seconds from 0 to 1e9, not \"" + text + "\"";
                return std::nullopt;
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" does not come here: it is one character long and is taken as a file name
            // below.
            error = "unknown option " + argument;
            return std::nullopt;
        } else if (!options.file.empty()) {
            error = "only one file plays at a time";
            return std::nullopt;
        } else {
            options.file = argument;
        }
    }
    if (options.raw && options.file.empty()) {
        error = "--raw needs a FILE";
        return std::nullopt;
    }
    if (frameGiven && options.snapshot.empty()) {
        error = "--frame goes with --snapshot";
        return std::nullopt;
    }
    if (options.fast && !options.snapshot.empty()) {
        error = "--fast and --snapshot do not go together";
        return std::nullopt;
    }
    if ((options.loop || options.keepOpen) && !options.snapshot.empty()) {
        // When both options are given with --snapshot, --loop is the one named, because their own
        // clash is tested only after this.
        error =
            std::string(options.loop ? "--loop" : "--keep-open") + " does not go with --snapshot";
        return std::nullopt;
    }
    if (options.loop && options.keepOpen) {
        error = "--loop and --keep-open do not go together";
        return std::nullopt;
    }
    return options;
}

std::string DefaultUsageLogPath(const std::function<std::string(const char*)>& getenv) {
    std::string data = getenv("XDG_DATA_HOME");
    // A variable set to nothing counts as unset. HOME=/home/user gives
    // /home/user/.local/share/Lumenpane/usage.jsonl.
    if (data.empty()) data = getenv("HOME") + "/.local/share";
    return data + "/Lumenpane/usage.jsonl";
}

}  // namespace play
