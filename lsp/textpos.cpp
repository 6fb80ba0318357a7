/*
 * Converts columns between byte offsets in a source-encoded line and UTF-16 code units by walking
 * characters from the line's start. Both directions measure with the same two helpers, so they
 * agree on character boundaries and widths.
 */
#include "lsp/textpos.h"

#include <algorithm>

namespace tovrik::lsp {
namespace {

/// Bytes of the character at byte i; never past the line.
std::size_t charLength(Encoding encoding, std::string_view line, std::size_t i)
{
    if (static_cast<unsigned char>(line[i]) < 0x80)
        return 1;
    // The minimum of 1 keeps the column loops advancing. Needs i < line.size(), or the clamp's
    // bounds would cross.
    return std::clamp<std::size_t>(charBytesAt(encoding, line, i), 1, line.size() - i);
}

/// UTF-16 code units of one source character.
std::uint32_t utf16Units(Encoding encoding, std::string_view character)
{
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80)
        return 1;
    std::uint32_t units = 0;
    for (const char c : decodeToUtf8(encoding, character)) {
        const auto b = static_cast<unsigned char>(c);
        // Continuation bytes add nothing: C3 A9 gives 1 unit, F0 9F 98 80 gives 2.
        if ((b & 0xC0) != 0x80) // a lead byte starts a code point; past the BMP it takes two
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

} // namespace

std::string sourceToUtf8(Encoding encoding, std::string_view bytes)
{
    return decodeToUtf8(encoding, bytes);
}

std::string utf8ToSource(Encoding encoding, std::string_view text)
{
    return encodeFromUtf8(encoding, text);
}

std::uint32_t utf16Column(Encoding encoding, std::string_view line, std::uint32_t byteColumn)
{
    // An offset past the end yields the full width; one inside a character counts that whole
    // character.
    const std::size_t end = std::min<std::size_t>(byteColumn, line.size());
    std::uint32_t column = 0;
    for (std::size_t i = 0; i < end;) {
        const std::size_t n = charLength(encoding, line, i);
        column += utf16Units(encoding, line.substr(i, n));
        i += n;
    }
    return column;
}

std::uint32_t byteColumn(Encoding encoding, std::string_view line, std::uint32_t column)
{
    std::uint32_t at = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t n = charLength(encoding, line, i);
        at += utf16Units(encoding, line.substr(i, n));
        // A column inside a surrogate pair falls back to the character's first byte: with a
        // leading 4-byte UTF-8 character, column 1 returns 0, column 2 returns 4.
        if (at > column)
            break;
        i += n;
    }
    return static_cast<std::uint32_t>(i);
}

} // namespace tovrik::lsp
