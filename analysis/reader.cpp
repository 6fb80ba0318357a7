#include "analysis/reader.h"

#include "analysis/errors.h"
#include "analysis/procprefix.h"
#include "analysis/programstate.h"
#include "analysis/reporter.h"
#include "analysis/sjistext.h"
#include "analysis/textfile.h"
#include "analysis/utilities.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tovrik {

std::size_t nameStartOf(std::string_view line)
{
    // Two leading spaces or more: never a keyword. One leading space is kept in the
    // positions below, so " Sub X()" gives the kind " Sub" and the name " X".
    if (line.size() >= 2 && line[0] == ' ' && line[1] == ' ')
        return 0;
    const std::string_view trimmed = LTrim(line);
    if (trimmed.empty())
        return 0;
    const char first = trimmed[0];
    if (first != 'S' && first != 'F' && first != 'P')
        return 0;

    const std::size_t space = trimmed.find(' ');
    if (space == std::string_view::npos)
        return 0;
    // Keywords are ASCII, so the byte index of the first space is its character count
    // whenever the word can match.
    const std::string_view word = trimmed.substr(0, space);
    const std::size_t s = space + 1;

    if (word == "Sub" || word == "Function")
        return s + 1;
    if (word == "Public" || word == "Private") {
        if (const std::size_t m = procPrefixLength(trimmed))
            return m + 1;
        if (InStr(line, " Const ") > 0)
            return 0;
        // The name starts after the second word (Public Declare ..., Public Event ...).
        const std::size_t second = InStr(line, " ", s + 1);
        return second > 0 ? second + 1 : 0;
    }
    if (word == "Friend" || word == "Static" || word == "Property") {
        const std::size_t m = procPrefixLength(trimmed);
        return m > 0 ? m + 1 : 0;
    }
    return 0;
}

namespace {

/// True when the line holds anything but spaces; eight bytes at a time, since most lines
/// start with a run of indentation.
bool hasNonSpace(std::string_view text)
{
    constexpr std::uint64_t kSpaces = 0x2020202020202020ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word != kSpaces)
            return true;
    }
    for (; i < text.size(); ++i) {
        if (text[i] != ' ')
            return true;
    }
    return false;
}

/// A quick test on the line as read: only a line with a "(" whose first character, after at
/// most one space or tab, is S, F or P can name a procedure. Most lines fail it.
bool mayNameProcedure(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i >= text.size())
        return false;
    const char c = text[i];
    return (c == 'S' || c == 'F' || c == 'P') && std::memchr(text.data(), '(', text.size());
}

void addPseudoEntry(ProcTable &table, std::size_t &n, std::string_view name)
{
    if (table.size() <= n)
        table.resize(n + 1);
    table[n].Name = std::string(name);
    ++n;
}

} // namespace

ScanResult ReadProcList(ProgramState &state, const std::string &path, Reporter &reporter,
                        std::int16_t kindWidth)
{
    ScanResult result;
    result.kindWidth = kindWidth;
    state.procTable.assign(1, ProcEntry{});
    BusyScope busy(reporter);

    ProcTable &table = state.procTable;
    std::size_t n = 0;
    std::string line;
    bool firstPiece = true; // an empty file has none, and so no pseudo-entries
    // The file is read in pieces: a large module never has to sit in memory whole.
    const auto scanPiece = [&](std::string_view piece) {
        if (firstPiece) {
            firstPiece = false;
            if (state.CurrentFileExt == ".FRM" || state.CurrentFileExt == ".CLS")
                addPseudoEntry(table, n, kObjectDefinitionName);
            addPseudoEntry(table, n, kDeclareSectionName);
        }
        LineReader reader(piece);
        ByteFinder quotes(piece, '\'');
        Line raw;
        while (reader.next(raw)) {
            const std::string_view text = raw.text;
            if (hasNonSpace(text)) {
                ++result.lineCount;
                if (quotes.next(raw.offset) < raw.offset + text.size())
                    ++result.commentCount;
            }
            if (!mayNameProcedure(text))
                continue;
            line.assign(text);
            TabsToSpaces(line);

            const std::size_t p = nameStartOf(line);
            if (p == 0)
                continue;
            // Positions are characters; "(" is never part of a double-byte character, so
            // its byte index is found directly and only the name position is walked to.
            const std::size_t nameByte = byteIndexOf(line, p);
            const std::size_t parenByte = line.find('(');
            // A "(" before the name position belongs to a declaration such as
            // "Public Counts(10) As Integer", not to a procedure header.
            if (parenByte == std::string::npos || parenByte < nameByte)
                continue;

            if (table.size() <= n)
                table.emplace_back();
            const auto prefixLength =
                static_cast<std::int16_t>(std::min<std::size_t>(p - 1, 32767));
            result.kindWidth = std::max(result.kindWidth, prefixLength);
            ProcEntry &entry = table[n];
            const std::string_view fixed = line;
            entry.Kind =
                padRight(fixed.substr(0, nameByte), static_cast<std::size_t>(result.kindWidth));
            entry.Name = std::string(fixed.substr(nameByte, parenByte - nameByte));
            entry.Params = std::string(fixed.substr(parenByte));
            ++n;
        }
    };
    table.reserve(256);
    if (const int error = readInChunks(path, scanPiece); error != err::None) {
        // Nothing half-read stays behind.
        state.procTable.assign(1, ProcEntry{});
        result = ScanResult{};
        result.error = error;
        reporter.showMessage({readerErrorText(error), kAppTitle, MessageIcon::None});
        return result;
    }

    if (state.options.ProcSort)
        SortProcTable(table);
    result.ok = true;
    return result;
}

} // namespace tovrik
