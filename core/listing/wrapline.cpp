/*
 * Measures listing text in columns and cuts it to the width of a page. charColumns is the measure
 * that expandTabs and WrapLine share, applied to one character at a time so that multi-byte ones
 * stay whole. WrapLine counts a tab as a single column, so tabs have to go through expandTabs
 * beforehand to line up. Its pieces are views, so the text must outlive them.
 */
#include "core/listing/wrapline.h"

#include "core/listing/listing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tovrik {
namespace {

std::uint32_t utf8CodePoint(std::string_view s, std::size_t i, std::size_t n)
{
    // No bounds or trail-byte checks here: the caller must pass an n that stays within s. For
    // example, E3 81 82 gives 0x3000 | 0x40 | 0x02 = 0x3042, a wide character.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    switch (n) {
    case 2:
        return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
    case 3:
        return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    case 4:
        return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
               (byte(3) & 0x3Fu);
    default:
        return byte(0);
    }
}

// The wide and full-width blocks of East Asian width, coarsely: what a CJK listing meets.
bool wideCodePoint(std::uint32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool foldsAfter(char c)
{
    // strchr also matches the string's terminator, so a NUL byte would count as a fold point
    // without the first test.
    return c != '\0' && std::strchr(" +-*/\\^&=<>,;:()", c) != nullptr;
}

} // namespace

std::size_t charColumns(Encoding encoding, std::string_view s, std::size_t i, std::size_t n)
{
    if (n < 2)
        return 1;
    if (encoding == Encoding::Utf8)
        return wideCodePoint(utf8CodePoint(s, i, n)) ? 2 : 1;
    return 2;
}

void expandTabs(Encoding encoding, std::string_view line, std::string &out)
{
    std::size_t column = 0;
    for (std::size_t i = 0; i < line.size();) {
        // ASCII is a byte a column in every page: a run of it goes over at once.
        std::size_t ascii = i;
        while (ascii < line.size() && line[ascii] != '\t' &&
               static_cast<unsigned char>(line[ascii]) < 0x80)
            ++ascii;
        if (ascii > i) {
            out.append(line.substr(i, ascii - i));
            column += ascii - i;
            i = ascii;
            continue;
        }
        if (line[i] == '\t') {
            // From column 5 the next stop is 8, giving three spaces; from column 8 it is 16, so a
            // tab on a stop still advances a full eight.
            const std::size_t next = (column / kTabColumns + 1) * kTabColumns;
            out.append(next - column, ' ');
            column = next;
            ++i;
            continue;
        }
        const std::size_t n = charBytesAt(encoding, line, i);
        column += charColumns(encoding, line, i, n);
        out.append(line.substr(i, n));
        i += n;
    }
}

int wrapWidth(const PrinterMetrics &metrics, const OptionSettings &options, int indent,
              int extra)
{
    if (metrics.CharWidth <= 0 || metrics.PageWidth <= 0)
        return 0;
    const int columns = metrics.PageWidth / metrics.CharWidth;
    const int w = columns - (indent + extra + (options.ListNo ? kNumberFieldWidth : 0));
    // Indent and number field can use up the whole page; the floor of 1 keeps that case apart from
    // 0, which means unknown metrics.
    return std::max(w, 1);
}

void WrapLine(const PrinterMetrics &metrics, const OptionSettings &options, std::string_view text,
              int indent, int extra, std::vector<std::string_view> &pieces, Encoding encoding)
{
    const int width = wrapWidth(metrics, options, indent, extra);
    // Unknown metrics: nothing to measure against, so the line stays whole. No character
    // takes more columns than bytes, so a line of few bytes fits.
    if (width == 0 || text.size() <= static_cast<std::size_t>(width)) {
        pieces.push_back(text);
        return;
    }
    const auto w = static_cast<std::size_t>(width);
    // With 80 columns, fold points count from column 60 on; at 20 columns or fewer, they count
    // anywhere in the piece.
    const std::size_t reach = w > static_cast<std::size_t>(kFoldReach) ? w - kFoldReach : 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t columns = 0;
        const std::size_t pieceStart = i;
        std::size_t fold = std::string_view::npos;
        while (i < text.size()) {
            const std::size_t n = charBytesAt(encoding, text, i);
            const std::size_t c = charColumns(encoding, text, i, n);
            // A piece takes at least one character, even a double-byte one wider than w.
            if (columns + c > w && i > pieceStart)
                break;
            columns += c;
            i += n;
            // The trail byte of a double-byte character can equal an operator such as the
            // backslash, so only single-byte characters are tested. Later matches overwrite
            // earlier ones, which leaves the fold nearest the edge, with its space or operator
            // ending the piece.
            if (n == 1 && columns >= reach && foldsAfter(text[i - 1]))
                fold = i;
        }
        // Only a piece that stopped short of the text's end goes back to its fold; the last one
        // fits whole. With 80 columns and the last space in column 70, the next piece starts at
        // the character after that space and measures the rest again. A fold lies past pieceStart,
        // so the loop still advances.
        if (i < text.size() && fold != std::string_view::npos)
            i = fold;
        pieces.push_back(text.substr(pieceStart, i - pieceStart));
    }
}

} // namespace tovrik
