#pragma once
// Character-level operations on CP932 (Shift-JIS) byte strings.
//
// A character is one byte, or two when the first is a lead byte. Positions and
// lengths are 1-based and count characters unless a name says Bytes. A lone
// lead byte at the end of a string counts as one character.

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrik {

constexpr bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

constexpr bool isTrailByte(unsigned char c)
{
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

/// Bytes taken by the character that starts at byte index i: 2 for a lead byte with a
/// trail byte after it, else 1. A lead byte followed by a space, a quote or a line end
/// stands alone, so those bytes are never swallowed by a broken character.
inline std::size_t charBytesAt(std::string_view s, std::size_t i)
{
    return (isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()
            && isTrailByte(static_cast<unsigned char>(s[i + 1])))
               ? 2
               : 1;
}

/// Number of characters.
std::size_t Len(std::string_view s);

/// Byte index of the character at 1-based position pos; s.size() when pos is past the end.
std::size_t byteIndexOf(std::string_view s, std::size_t pos);

/// Up to length characters from 1-based position start; empty when start is past the end.
std::string_view Mid(std::string_view s, std::size_t start, std::size_t length);
/// From 1-based position start to the end.
std::string_view Mid(std::string_view s, std::size_t start);
std::string_view Left(std::string_view s, std::size_t length);

/// Trimming removes spaces (32) only, tabs staying, unless blanks says which bytes go;
/// kBlanks (spaces and tabs) is how profile files and header lines are read.
inline constexpr std::string_view kBlanks = " \t";
std::string_view LTrim(std::string_view s, std::string_view blanks = " ");
std::string_view RTrim(std::string_view s, std::string_view blanks = " ");
std::string_view Trim(std::string_view s, std::string_view blanks = " ");

/// The one ASCII case folding: letters A-Z and a-z only, every other byte unchanged.
constexpr char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
/// The letter-case folding of names and searches: ASCII a-z and the full-width Latin
/// letters U+FF41..U+FF5A (Japanese source often spells keywords with them) to upper case.
constexpr char32_t foldLetterUpper(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return c - U'a' + U'A';
    if (c >= U'\uFF41' && c <= U'\uFF5A')
        return c - U'\uFF41' + U'\uFF21';
    return c;
}
constexpr char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Upper-cases the ASCII letters; a trail byte is never changed.
std::string UCase(std::string_view s);

/// True when a and b differ only in the case of ASCII letters, byte for byte, as profile
/// files compare their names (a trail byte folds too, unlike UCase).
bool equalsNoCase(std::string_view a, std::string_view b);

/// 1-based character position of the first t in s at or after position start, or 0
/// (also for an empty t). Matches only where a character starts.
std::size_t InStr(std::string_view s, std::string_view t, std::size_t start = 1);

/// Byte index of the first t in s that begins at a character start, or npos.
std::size_t findAtCharStart(std::string_view s, std::string_view t, std::size_t fromByte = 0);

inline bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

/// s followed by spaces up to width characters; unchanged when already that wide.
std::string padRight(std::string_view s, std::size_t width);

enum class Encoding : unsigned char;

/// The same rules for a file's bytes in any encoding (encoding.h): characters are stepped
/// as charBytesAt(encoding, ...) steps them. For Cp932 they are the functions above.
std::size_t Len(Encoding encoding, std::string_view s);
std::size_t byteIndexOf(Encoding encoding, std::string_view s, std::size_t pos);
std::size_t InStr(Encoding encoding, std::string_view s, std::string_view t,
                  std::size_t start = 1);
std::string padRight(Encoding encoding, std::string_view s, std::size_t width);

} // namespace tovrik
