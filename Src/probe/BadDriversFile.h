// The driver black list: the file "BadDrivers.txt" in the suite's
// machine-wide folder, one driver per line, seven '#'-separated fields
// (vendor, renderer, enabled, version, GLSL version, has-number, number).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "probe/CardDescription.h"
#include "qrvcore/filesupport/RegularFile.h"

namespace LP {

// At most this many bytes of the file are read. When the file is longer,
// the text after the last line end within the limit is dropped, so no
// entry is read cut short.
constexpr std::size_t kBadDriversFileReadLimit = qrvcore::filesupport::kSettingsFileReadLimit;

// The folder is $LUMENPANE_COMMON_APPDATA (else /var/lib) followed by
// "/Halvard/Reelwright Home/", created when missing; file is that folder
// followed by "BadDrivers.txt". False, with both empty, when the folder
// cannot be created.
bool GetBadDriversFilePath(std::u16string& file, std::u16string& folder);

// Appends the file's entries to list; true when list holds at least one
// entry afterwards.
bool ReadBadDriversFile(std::vector<CardDescription>& list);

// Writes the built-in list to the file, replacing it, and appends its
// entries to list; false when the file cannot be written.
bool CreateBadDriversFile(std::vector<CardDescription>& list);

// True when an enabled entry of the black list matches card exactly. The
// list is read from the file on every call, and the file is created with
// the built-in list when it is missing or holds no entries. A file that is
// there but cannot be read (no regular file, no permission) is left alone
// and reported once on standard error. Every failure answers false.
bool IsBadDriverPresent(CardDescription card);

// The entries of a black-list text: one per non-empty line; a text that
// begins with an empty line has none.
std::vector<CardDescription> ParseBadDriversText(const std::u16string& text);
// The entry as one line of the file, without its line end.
std::u16string FormatBadDriversLine(const CardDescription& entry);
// Whether a black-list entry matches the system's description.
bool MatchesBadDriver(const CardDescription& entry, const CardDescription& card);

}  // namespace LP
