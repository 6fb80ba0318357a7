#include "core/source/reader.h"
#include "core/project/filekinds.h"

#include "core/text/errors.h"
#include "core/source/procprefix.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"

#include <algorithm>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

namespace tovrik {

std::size_t nameStartOf(std::string_view line, Encoding encoding)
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
        if (InStr(encoding, line, " Const ") > 0)
            return 0;
        // The name starts after the second word (Public Declare ..., Public Event ...).
        const std::size_t second = InStr(encoding, line, " ", s + 1);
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


/// Set bits of x. Written out, since the portable x86-64 build has no popcount instruction
/// and the library call costs more than this.
int bitCount(std::uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

struct Tally
{
    std::int32_t nonBlank = 0;
    std::int32_t withQuote = 0;
};

/// Bit masks of one block of up to 64 bytes: bit k stands for byte k.
struct BlockBits
{
    std::uint64_t lf = 0, ink = 0, quote = 0, blank = 0, sfp = 0;
};

BlockBits blockBitsScalar(const char *p, std::size_t count)
{
    BlockBits b;
    for (std::size_t k = 0; k < count; ++k) {
        const char c = p[k];
        const std::uint64_t bit = std::uint64_t{1} << k;
        if (c == '\n')
            b.lf |= bit;
        if (c != '\n' && c != ' ' && c != '\r')
            b.ink |= bit;
        if (c == '\'')
            b.quote |= bit;
        if (c == ' ' || c == '\t')
            b.blank |= bit;
        if (c == 'S' || c == 'F' || c == 'P')
            b.sfp |= bit;
    }
    return b;
}

#if defined(__x86_64__)
// Sixteen bytes at a time: every x86-64 processor has SSE2.
BlockBits blockBitsSse2(const char *p)
{
    BlockBits b;
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i spaces = _mm_set1_epi8(' ');
    const __m128i tabs = _mm_set1_epi8('\t');
    const __m128i quotes = _mm_set1_epi8('\'');
    const __m128i ss = _mm_set1_epi8('S');
    const __m128i fs = _mm_set1_epi8('F');
    const __m128i ps = _mm_set1_epi8('P');
    for (unsigned k = 0; k < 4; ++k) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        const __m128i lf = _mm_cmpeq_epi8(c, lfs);
        const __m128i space = _mm_cmpeq_epi8(c, spaces);
        const __m128i notInk = _mm_or_si128(_mm_or_si128(lf, space), _mm_cmpeq_epi8(c, crs));
        const __m128i blank = _mm_or_si128(space, _mm_cmpeq_epi8(c, tabs));
        const __m128i sfp = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(c, ss), _mm_cmpeq_epi8(c, fs)), _mm_cmpeq_epi8(c, ps));
        const unsigned shift = 16 * k;
        const auto bits = [](int m) { return std::uint64_t{static_cast<std::uint32_t>(m)}; };
        b.lf |= bits(_mm_movemask_epi8(lf)) << shift;
        b.ink |= (~bits(_mm_movemask_epi8(notInk)) & 0xFFFFu) << shift;
        b.quote |= bits(_mm_movemask_epi8(_mm_cmpeq_epi8(c, quotes))) << shift;
        b.blank |= bits(_mm_movemask_epi8(blank)) << shift;
        b.sfp |= bits(_mm_movemask_epi8(sfp)) << shift;
    }
    return b;
}

#endif

BlockBits blockBits(const char *p, std::size_t count)
{
#if defined(__x86_64__)
    if (count == 64)
        return blockBitsSse2(p);
#endif
    return blockBitsScalar(p, count);
}

/// Adds stop-or-start state across a block: bit p of the result is set when the latest of
/// the start and stop bits below p (carry included) is a start. Adding the starts to the
/// non-stop bits makes exactly those carries.
std::uint64_t sinceStart(std::uint64_t starts, std::uint64_t stops, bool &carry)
{
    const std::uint64_t open = ~stops;
    unsigned long long sum = 0;
    const bool overflow1 = __builtin_uaddll_overflow(open, starts, &sum);
    const bool overflow2 = __builtin_uaddll_overflow(sum, carry ? 1 : 0, &sum);
    const std::uint64_t carries = sum ^ open ^ starts;
    carry = overflow1 || overflow2;
    return carries;
}

/// Counts the lines of a piece without a lone CR, 64 bytes at a time and without a branch
/// per line, and hands every line that may be a header (S, F or P first, after at most one
/// blank) to maybeHeader. A blank line is one whose line feed comes after no ink since the
/// line before; a comment line likewise with "'".
template<typename Fn>
void tallyByMasks(std::string_view piece, Tally &tally, Fn &&maybeHeader)
{
    const std::size_t n = piece.size();
    const std::size_t blocks = (n + 63) / 64;
    bool noInkYet = true;    // the piece starts a new line
    bool noQuoteYet = true;
    std::uint64_t prevLfTop = 1; // position 0 starts a line
    std::uint64_t prevBlankStartTop = 0;
    std::int64_t lfs = 0, blankLfs = 0, quoteLfs = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t base = b * 64;
        const BlockBits m = blockBits(piece.data() + base, std::min<std::size_t>(64, n - base));
        blankLfs += bitCount(m.lf & sinceStart(m.lf, m.ink, noInkYet));
        quoteLfs += bitCount(m.lf & ~sinceStart(m.lf, m.quote, noQuoteYet));
        lfs += bitCount(m.lf);

        const std::uint64_t starts = (m.lf << 1) | prevLfTop;
        const std::uint64_t blankStarts = starts & m.blank;
        std::uint64_t candidates =
            (starts & m.sfp) | (((blankStarts << 1) | prevBlankStartTop) & m.sfp);
        prevLfTop = m.lf >> 63;
        prevBlankStartTop = blankStarts >> 63;
        for (; candidates != 0; candidates &= candidates - 1) {
            const std::size_t first = base + static_cast<std::size_t>(__builtin_ctzll(candidates));
            // The line starts at the candidate, or at the blank before it.
            const std::size_t start = (first == 0 || piece[first - 1] == '\n') ? first : first - 1;
            const auto *lf =
                static_cast<const char *>(std::memchr(piece.data() + first, '\n', n - first));
            std::size_t stop = lf ? static_cast<std::size_t>(lf - piece.data()) : n;
            if (lf && stop > start && piece[stop - 1] == '\r')
                --stop;
            maybeHeader(piece.substr(start, stop - start));
        }
    }
    tally.nonBlank += static_cast<std::int32_t>(lfs - blankLfs);
    tally.withQuote += static_cast<std::int32_t>(quoteLfs);
    // The last line of a piece that does not end with a line feed.
    if (n > 0 && piece[n - 1] != '\n') {
        if (!noInkYet)
            ++tally.nonBlank;
        if (!noQuoteYet)
            ++tally.withQuote;
    }
}

} // namespace

bool entryLine(std::string_view text, std::string &line, std::size_t &nameByte,
               std::size_t &parenByte, Encoding encoding)
{
    if (!mayNameProcedure(text))
        return false;
    line.assign(text);
    TabsToSpaces(line);

    const std::size_t p = nameStartOf(line, encoding);
    if (p == 0)
        return false;
    // Positions are characters; "(" is never part of a double-byte character, so its byte
    // index is found directly and only the name position is walked to.
    nameByte = byteIndexOf(encoding, line, p);
    parenByte = line.find('(');
    // A "(" before the name position belongs to a declaration such as
    // "Public Counts(10) As Integer", not to a procedure header.
    return parenByte != std::string::npos && parenByte >= nameByte;
}

namespace {

/// The scan of the pieces read hands on: read(take, &size) calls take with whole lines, as
/// readInChunks does, and returns its error.
template<typename Read>
ScanResult scanPieces(ProcTable &table, const std::string &path, bool sort, Encoding encoding,
                      Read &&read)
{
    ScanResult result;
    const bool objectDefinition = hasObjectDefinition(fileKindOfPath(path));
    std::string line;
    bool firstPiece = true; // an empty file has none, and so no pseudo-entries
    std::size_t fileSize = 0;
    std::size_t pieceStart = 0; // where the piece at hand lies in the file
    // The file is read in pieces: a large module never has to sit in memory whole.
    const auto scanPiece = [&](std::string_view piece) {
        if (firstPiece) {
            firstPiece = false;
            // Room for about one procedure per 1,000 bytes, as real modules have, so that the
            // table rarely has to move.
            table.clear();
            table.reserve(fileSize / 1000 + 16, fileSize / 100 + 256);
            if (objectDefinition)
                table.push_back({{}, kObjectDefinitionName, {}});
            table.push_back({{}, kDeclareSectionName, {}});
        }
        const auto maybeHeader = [&](std::string_view text) {
            std::size_t nameByte = 0;
            std::size_t parenByte = 0;
            if (!entryLine(text, line, nameByte, parenByte, encoding))
                return;

            const std::size_t entries = table.size();
            const std::size_t bytes = table.byteSize();
            if (entries == table.capacity() || bytes + line.size() > table.byteCapacity()) {
                // Grow once to what the file so far says it holds, rather than doubling:
                // while a table moves, the old and the new one are both in memory.
                const std::size_t through =
                    pieceStart + static_cast<std::size_t>(text.data() - piece.data()) + 1;
                const double ahead = static_cast<double>(fileSize) /
                                     static_cast<double>(through) * 1.125;
                const auto guess = [&](std::size_t now, std::size_t most, std::size_t least) {
                    const auto estimate = static_cast<std::size_t>(static_cast<double>(now) * ahead);
                    return std::max(std::min(estimate, most) + 16, least);
                };
                const std::size_t most = fileSize / 6 + 16; // "Sub a(" and an end mark
                table.reserve(entries < table.capacity()
                                  ? table.capacity()
                                  : guess(entries, most, table.capacity() / 2 * 3 + 16),
                              bytes + line.size() <= table.byteCapacity()
                                  ? table.byteCapacity()
                                  : guess(bytes + line.size(), fileSize,
                                          std::max(table.byteCapacity() / 2 * 3,
                                                   bytes + line.size())));
            }
            table.pushHeader(line, nameByte, parenByte);
        };

        Tally tally;
        if (!LineReader::hasLoneCr(piece)) {
            tallyByMasks(piece, tally, maybeHeader);
        } else {
            // A CR-only or mixed file: lines do not all end at line feeds.
            LineReader reader(piece);
            Line raw;
            while (reader.next(raw)) {
                if (hasNonSpace(raw.text)) {
                    ++tally.nonBlank;
                    if (raw.text.find('\'') != std::string_view::npos)
                        ++tally.withQuote;
                }
                maybeHeader(raw.text);
            }
        }
        result.lineCount += tally.nonBlank;
        result.commentCount += tally.withQuote;
        pieceStart += piece.size();
    };
    result.error = read(scanPiece, &fileSize);
    if (result.error != err::None)
        return result;
    if (sort)
        SortProcTable(table);
    result.ok = true;
    return result;
}

ScanResult scanFile(ProcTable &table, const std::string &path, bool sort, Encoding encoding)
{
    return scanPieces(table, path, sort, encoding, [&path](const auto &take, std::size_t *size) {
        return readInChunks(path, take, 64 * 1024, size);
    });
}

ScanResult scanBytes(ProcTable &table, std::string_view bytes, const std::string &path,
                     bool sort, Encoding encoding)
{
    return scanPieces(table, path, sort, encoding, [bytes](const auto &take, std::size_t *size) {
        *size = bytes.size();
        if (!bytes.empty())
            take(bytes);
        return err::None;
    });
}

/// scan(table) with the table reset first and put right after, whichever way it went; a
/// failure is reported once.
template<typename Scan>
ScanResult runScan(ProcTable &table, const std::string &path, Reporter &reporter,
                   std::int16_t kindWidth, Encoding encoding, Scan &&scan)
{
    table.assign(1, ProcEntry{});
    table.encoding = encoding;
    BusyScope busy(reporter);
    ScanResult result;
    try {
        result = scan(table);
    } catch (const std::bad_alloc &) {
        result = ScanResult{};
        result.error = err::OutOfMemory;
    } catch (const std::length_error &) {
        result = ScanResult{};
        result.error = err::OutOfMemory;
    }
    if (result.error != err::None) {
        // Nothing half-read stays behind.
        table.assign(1, ProcEntry{});
        table.shrink_to_fit();
        table.kindWidth = 0;
        const int error = result.error;
        result = ScanResult{};
        result.error = error;
        reportReaderError(reporter, error, path);
        return result;
    }
    // Sorted or not, the names line up.
    AlignKinds(table);
    table.kindWidth =
        std::max(table.kindWidth, static_cast<std::size_t>(std::max<int>(kindWidth, 0)));
    result.kindWidth = static_cast<std::int16_t>(std::min<std::size_t>(table.kindWidth, 32767));
    return result;
}

} // namespace

ScanResult ReadProcList(ProcTable &table, const std::string &path, bool sort, Reporter &reporter,
                        std::int16_t kindWidth, Encoding encoding)
{
    return runScan(table, path, reporter, kindWidth, encoding, [&](ProcTable &into) {
        return scanFile(into, path, sort, encoding);
    });
}

ScanResult ReadProcListFrom(ProcTable &table, std::string_view bytes, const std::string &path,
                            bool sort, Reporter &reporter, std::int16_t kindWidth,
                            Encoding encoding)
{
    return runScan(table, path, reporter, kindWidth, encoding, [&](ProcTable &into) {
        return scanBytes(into, bytes, path, sort, encoding);
    });
}

ScanResult ReadProcList(ProgramState &state, const std::string &path, Reporter &reporter,
                        std::int16_t kindWidth)
{
    return ReadProcList(state.procTable, path, state.options.ProcSort, reporter, kindWidth);
}

} // namespace tovrik
