#pragma once
// The code pages VB wrote its files in, and UTF-8: decoding to UTF-8, encoding back, stepping
// by characters, and telling which one a file is in. Every reading of a file's bytes as text
// goes through here, so that what is shown, found and listed agree.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovrik {

/// Ascii is never chosen, only found: a file with no byte above 0x7F. It reads as CP932, what
/// detection falls back to, so bytes past the part detection looked at stay as they were.
enum class Encoding : unsigned char {
    Cp932,
    Utf8,
    Cp1252,
    Cp1250,
    Cp1251,
    Cp1253,
    Cp1254,
    Cp1257,
    Cp936,
    Cp949,
    Cp950,
    Ascii,
};

struct EncodingNames
{
    Encoding encoding;
    std::string_view name;        ///< as the command line and JSON say it: "cp932", "utf-8"
    std::string_view displayName; ///< as the options dialog shows it
};

/// Every encoding a user may choose, in the order the options list them; Ascii is not one.
std::span<const EncodingNames> choosableEncodings();

std::string_view encodingName(Encoding encoding);
std::string_view encodingDisplayName(Encoding encoding);

/// The encoding a name stands for: encodingName's names in any case, and the usual others
/// ("shift_jis", "windows-1252", "gbk", "big5", "uhc", "utf8", ...). "auto" is not an encoding.
std::optional<Encoding> encodingFromName(std::string_view name);

/// bytes to UTF-8. Bytes the page does not define become U+FFFD, one for each byte; the byte
/// after a lead byte that makes no character with it is read afresh. A byte-order mark is
/// text like any other here (see withoutByteOrderMark).
std::string decodeToUtf8(Encoding encoding, std::string_view bytes);
void appendDecodedUtf8(std::string &out, Encoding encoding, std::string_view bytes);

/// UTF-8 to the page. A character the page lacks, or a broken UTF-8 sequence, becomes "?".
std::string encodeFromUtf8(Encoding encoding, std::string_view text);

/// Bytes taken by the character starting at byte index i (i < s.size()): 2 for a lead byte
/// with one of the page's trail bytes after it, the length of a well-formed UTF-8 character,
/// else 1. So a broken character never swallows the byte after it.
std::size_t charBytesAt(Encoding encoding, std::string_view s, std::size_t i);

/// The first byte at or after from that is above 0x7F, or s.size(): eight bytes a step, as
/// source text is mostly ASCII.
inline std::size_t nextHighByte(std::string_view s, std::size_t from)
{
    std::size_t i = from;
#if defined(__SSE2__)
    for (; i + 16 <= s.size(); i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.data() + i));
        if (const auto high = static_cast<unsigned>(_mm_movemask_epi8(chunk)))
            return i + static_cast<std::size_t>(std::countr_zero(high));
    }
#endif
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (word & 0x8080808080808080u)
            break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    return i;
}

/// bytes less a UTF-8 byte-order mark at their start, which a file's text never shows.
std::string_view withoutByteOrderMark(std::string_view bytes);

/// How much of a file detection reads.
inline constexpr std::size_t kDetectionPrefix = 64 * 1024;

/// The encoding a file's bytes (or their start) are most likely in, from the first
/// kDetectionPrefix bytes: UTF-8 for a byte-order mark or valid UTF-8 with bytes above 0x7F,
/// Ascii for none such, else CP932 or another page. Japanese CP932 text always comes out CP932,
/// and so does anything no page fits better.
Encoding detectEncoding(std::string_view bytes);

} // namespace tovrik
