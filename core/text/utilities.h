#pragma once
// Small string and file operations shared by the reader and the listing.

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik {

/// s without any CR or LF.
std::string StripCrLf(std::string_view s);

/// Each tab becomes one space; the length does not change.
void TabsToSpaces(std::string &s);

constexpr bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// The number a text starts with, as BASIC's Val reads one: leading spaces and tabs, an
/// optional sign, digits, an optional "." and digits. 0 when the text does not start with
/// a number.
double leadingNumber(std::string_view text);

/// True when path names a regular file that can be opened for reading.
bool FileExists(const std::string &path);

} // namespace tovrik
