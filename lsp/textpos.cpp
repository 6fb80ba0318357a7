#include "lsp/textpos.h"

#include "core/text/codec.h"
#include "core/vb/tokenizer.h"

#include <algorithm>

namespace tovrik::lsp {
namespace {

/// Bytes of the character at byte i; never past the line.
std::size_t charLength(std::string_view line, std::size_t i)
{
    if (static_cast<unsigned char>(line[i]) < 0x80)
        return 1;
    return std::clamp<std::size_t>(cp932CharBytes(line, i), 1, line.size() - i);
}

/// UTF-16 code units of one source character.
std::uint32_t utf16Units(std::string_view character)
{
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80)
        return 1;
    std::uint32_t units = 0;
    for (const char c : sourceToUtf8(character)) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80) // a lead byte starts a code point; past the BMP it takes two
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

} // namespace

std::string sourceToUtf8(std::string_view bytes)
{
    return cp932ToUtf8(bytes);
}

std::string utf8ToSource(std::string_view text)
{
    return utf8ToCp932(text);
}

std::uint32_t utf16Column(std::string_view line, std::uint32_t byteColumn)
{
    const std::size_t end = std::min<std::size_t>(byteColumn, line.size());
    std::uint32_t column = 0;
    for (std::size_t i = 0; i < end;) {
        const std::size_t n = charLength(line, i);
        column += utf16Units(line.substr(i, n));
        i += n;
    }
    return column;
}

std::uint32_t byteColumn(std::string_view line, std::uint32_t column)
{
    std::uint32_t at = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t n = charLength(line, i);
        at += utf16Units(line.substr(i, n));
        if (at > column)
            break;
        i += n;
    }
    return static_cast<std::uint32_t>(i);
}

} // namespace tovrik::lsp
