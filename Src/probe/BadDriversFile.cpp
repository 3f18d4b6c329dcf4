// Implements probe/BadDriversFile.h.
#include "probe/BadDriversFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#include "ZL/Directory.h"
#include "ZL/File.h"
#include "ZL/PathUtils.h"
#include "ZL/Strings.h"
#include "qrvcore/filesupport/RegularFile.h"

namespace LP {
namespace {

// Keeps the driver black list as a text file and tests a card against it. IsBadDriverPresent
// drives the whole path: it finds the file, reads its bytes, splits them into lines and fields,
// writes the template when no entries come back, and then compares entry by entry. Parsing and
// formatting share the separator and flag texts below, so a change to one of these affects files
// already on disk. Nothing is cached between calls except the paths already reported as
// unreadable.
const char16_t* const kTrueText = u"TRUE";
const char16_t* const kFalseText = u"FALSE";
constexpr char16_t kFieldSeparator = u'#';
constexpr char16_t kLineEnd = u'\n';

// A variable that is set but empty counts as unset and gives /var/lib.
std::u16string CommonAppDataFolder() {
    const char* configured = std::getenv("LUMENPANE_COMMON_APPDATA");
    return ZL::MakeString(std::string(configured && *configured ? configured : "/var/lib"));
}

// The list written when the file holds no entries: one empty entry that
// matches nothing, as a template for support staff.
std::vector<CardDescription> BuiltInBadDrivers() {
    return {CardDescription()};
}

// Empty fields are kept, so positions stay fixed: "a##b" gives "a", "" and "b", and an empty line
// gives one empty field. Once maximumCount fields are found, the rest of the line is dropped.
std::vector<std::u16string> SplitFields(const std::u16string& line, std::size_t maximumCount) {
    std::vector<std::u16string> fields;
    std::size_t start = 0;
    while (fields.size() < maximumCount) {
        const std::size_t end = line.find(kFieldSeparator, start);
        fields.push_back(
            line.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) break;
        // After a trailing separator start equals the line's length, which find and substr both
        // accept; the result is a last, empty field.
        start = end + 1;
    }
    return fields;
}

// A signed decimal at the start of text, clamped to 32 bits; 0 when text
// does not start with one.
std::int32_t ParseLeadingInteger(const std::u16string& text) {
    std::size_t position = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) position = 1;
    // The negative limit is one larger, 2147483648. It is negated in 64 bits because the 32-bit
    // type cannot hold it.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (; position < text.size() && text[position] >= u'0' && text[position] <= u'9'; ++position) {
        // Clamping at every digit, not at the end, keeps the product within 64 bits however long
        // the digit run is. "99999999999" ends as 2147483647.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (text[position] - u'0'), limit);
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

CardDescription ParseBadDriversLine(const std::u16string& line) {
    const std::vector<std::u16string> fields = SplitFields(line, 7);
    const auto field = [&](std::size_t index) {
        // A short line is accepted: fields it lacks read as empty, which gives false for the flags
        // and 0 for the number.
        return index < fields.size() ? fields[index] : std::u16string();
    };
    CardDescription entry;
    entry.vendor = field(0);
    entry.renderer = field(1);
    // Only the exact text TRUE counts; "true" or "TRUE " leaves the entry disabled, and so without
    // effect.
    entry.enabled = field(2) == kTrueText;
    entry.version = field(3);
    entry.glslVersion = field(4);
    entry.hasNumber = field(5) == kTrueText;
    entry.number = ParseLeadingInteger(field(6));
    return entry;
}

using qrvcore::filesupport::RegularFileRead;

// The file's bytes, at most kBadDriversFileReadLimit of them and up to the
// first zero byte.
RegularFileRead ReadBadDriversBytes(const std::u16string& path) {
    RegularFileRead file =
        qrvcore::filesupport::ReadRegularFile(ZL::MakeStdString(path), kBadDriversFileReadLimit);
    // Without a zero byte find returns npos, the largest size, so min keeps the full length.
    file.bytes.resize(std::min(file.bytes.size(), file.bytes.find('\0')));
    return file;
}

// One line on standard error for each list that cannot be read, however
// often it is asked for.
void ReportUnreadableList(const std::u16string& path, int error) {
    static std::mutex reportedMutex;
    static std::vector<std::u16string> reported;
    {
        std::lock_guard<std::mutex> lock(reportedMutex);
        // The path is recorded under the lock before the message is printed, so two threads
        // meeting the same file print one line between them.
        if (std::find(reported.begin(), reported.end(), path) != reported.end()) return;
        reported.push_back(path);
    }
    std::fprintf(stderr,
                 "Lumenpane: the driver black list %s cannot be read (%s); it is left as it is\n",
                 ZL::MakeStdString(path).c_str(), std::strerror(error));
}

// Appends the entries of the list file; says whether it was read, missing
// or there but unreadable.
RegularFileRead::Status ReadBadDriversEntries(std::vector<CardDescription>& list) {
    std::u16string file;
    std::u16string folder;
    // A folder that cannot be created counts as missing, not unreadable, so IsBadDriverPresent
    // goes on to CreateBadDriversFile, which tries the path again.
    if (!GetBadDriversFilePath(file, folder)) return RegularFileRead::Status::kMissing;
    const RegularFileRead read = ReadBadDriversBytes(file);
    if (read.status == RegularFileRead::Status::kUnreadable) ReportUnreadableList(file, read.error);
    if (read.status != RegularFileRead::Status::kRead) return read.status;
    const std::vector<CardDescription> entries = ParseBadDriversText(ZL::MakeString(
        reinterpret_cast<const unsigned char*>(read.bytes.data()), read.bytes.size()));
    list.insert(list.end(), entries.begin(), entries.end());
    return read.status;
}

}  // namespace

bool GetBadDriversFilePath(std::u16string& file, std::u16string& folder) {
    file.clear();
    folder.clear();
    const std::u16string suiteFolder =
        ZL::PathUtils::AddTrailingSlash(CommonAppDataFolder()) + u"Halvard/Reelwright Home/";
    // Runs on every call, so even a plain read of the list can create the folder.
    if (ZL::Directory::CreateOnDisk(suiteFolder, true) != 0) return false;
    folder = suiteFolder;
    file = suiteFolder + u"BadDrivers.txt";
    return true;
}

std::vector<CardDescription> ParseBadDriversText(const std::u16string& text) {
    std::vector<CardDescription> entries;
    if (!text.empty() && text[0] == kLineEnd) return entries;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(kLineEnd, start);
        // A last line without a line end still counts. "a#b\n\nc" gives two entries, as the empty
        // line between them is skipped.
        if (end == std::u16string::npos) end = text.size();
        if (end > start) entries.push_back(ParseBadDriversLine(text.substr(start, end - start)));
        start = end + 1;
    }
    return entries;
}

std::u16string FormatBadDriversLine(const CardDescription& entry) {
    const std::u16string separator(1, kFieldSeparator);
    const auto flag = [](bool value) {
        return std::u16string(value ? kTrueText : kFalseText);
    };
    const std::string number = std::to_string(static_cast<std::uint32_t>(entry.number));
    return entry.vendor + separator + entry.renderer + separator + flag(entry.enabled) + separator +
           entry.version + separator + entry.glslVersion + separator + flag(entry.hasNumber) +
           separator + ZL::MakeString(number);
}

bool MatchesBadDriver(const CardDescription& entry, const CardDescription& card) {
    return entry.vendor == card.vendor && entry.renderer == card.renderer && entry.enabled &&
           entry.version == card.version && entry.glslVersion == card.glslVersion &&
           (!card.hasNumber || entry.number == card.number);
}

bool ReadBadDriversFile(std::vector<CardDescription>& list) {
    // The status is dropped here, so a missing, an unreadable and an empty file look alike to the
    // caller.
    ReadBadDriversEntries(list);
    return !list.empty();
}

bool CreateBadDriversFile(std::vector<CardDescription>& list) {
    std::u16string file;
    std::u16string folder;
    if (!GetBadDriversFilePath(file, folder)) return false;
    if (!ZL::PathUtils::ExistsOnDisk(folder)) ZL::Directory::CreateOnDisk(folder, true);
    ZL::File output;
    if (output.Create(file, ZL::kFileAccessWrite, 0, ZL::kFileCreateAlways,
                      ZL::kFileAttributeNormal, false) != 0) {
        return false;
    }
    for (const CardDescription& entry : BuiltInBadDrivers()) {
        const std::string line = ZL::MakeStdString(FormatBadDriversLine(entry) + kLineEnd);
        if (output.Write(line.data(), line.size()) != 0) return false;
        list.push_back(entry);
    }
    // Closing can still report a failed write, so its result decides the answer even though the
    // entries are already in list.
    return output.Close() == 0;
}

bool IsBadDriverPresent(CardDescription card) {
    try {
        // A list that is there but cannot be read is never replaced.
        std::vector<CardDescription> list;
        if (ReadBadDriversEntries(list) == RegularFileRead::Status::kUnreadable) return false;
        if (list.empty() && !CreateBadDriversFile(list)) return false;
        // Checked after the file is created, so the template appears on disk even when the card
        // has no vendor or renderer text.
        if (card.vendor.empty() || card.renderer.empty()) return false;
        return std::any_of(list.begin(), list.end(), [&](const CardDescription& entry) {
            return MatchesBadDriver(entry, card);
        });
    } catch (...) {
        // A failure while checking counts as "not listed", so the driver stays in use.
        return false;
    }
}

}  // namespace LP
