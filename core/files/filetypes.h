#pragma once
// The open dialog's file types and the name rules of both file choosers. UTF-8 names.

#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// The seven entries of the type list, in order: a name padded to ten columns (half-width
/// characters take one, full-width two) followed by the patterns in parentheses.
std::vector<std::string> fileTypeEntries();

/// The entry's text from its first "(" to its last character, the last one left out.
/// Empty when the entry has no "(".
std::string FilterFromType(std::string_view entry);

/// The patterns of a filter ("*.FRM;*.BAS"), one per element. Wherever *.FRM is asked for,
/// the form-like sources of VB5 and VB6 (*.CTL, *.PAG, *.DOB, *.DSR) are asked for too.
std::vector<std::string> patternsOf(std::string_view filter);

/// Whether name matches one of the patterns, ignoring ASCII letter case ("*" any run,
/// "?" one byte). "*.*" matches every name, with or without a dot, as it always has.
bool matchesPatterns(std::string_view name, const std::vector<std::string> &patterns);

/// folder + "/" + name, with no second "/" when folder already ends with one. The folder
/// is trimmed of spaces at both ends first.
std::string pathInFolder(std::string_view folder, std::string_view name);

/// The name the open dialog shows after each folder change; the file need not exist.
inline constexpr const char *kPlaceholderName = "work.cps";

/// Whether a name is one the file lists skip: hidden on Linux (a leading "."), which also
/// covers "." and "..".
inline bool isHiddenName(std::string_view name)
{
    return name.empty() || name.front() == '.';
}

} // namespace tovrik
