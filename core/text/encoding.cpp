/*
 * Converts source text between UTF-8 and the encodings a file can be in, and maps those encodings
 * to their names and back. CP932 and ASCII are handed to the CP932 functions of codec.cpp, UTF-8
 * is checked character by character, and each other page goes through generated tables that pageOf
 * selects. Decoding reads those tables directly; encoding needs the reverse direction, which
 * encodeTableOf builds from the same tables on first use and then shares. Input that cannot be
 * converted doesn't stop a conversion: it becomes U+FFFD when decoding and "?" when encoding.
 */
#include "core/text/encoding.h"

#include "core/text/codec.h"
#include "core/text/sjistext.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tovrik {
namespace {

// One override for EncodeTable: the code to write for character, whatever the decoding tables
// suggest.
struct CodeException
{
    std::uint16_t character;
    std::uint16_t code;
};

// Made from glibc's iconv when the program is built (tools/gen_codepage_tables). Tables
// rather than iconv at run time: decoding a 3 MB module is several times faster, and a
// converter that cannot be opened is not a failure every caller must handle.
#include "codepage_tables.inc"

// Marks a byte in a single table that starts a pair. It can't be confused with 0, which marks an
// undefined byte, or with a character.
constexpr std::uint32_t kLeadByte = 0xFFFFFFFFu;
constexpr char32_t kReplacement = 0xFFFD;

/// A code page other than CP932, as its tables hold it.
struct Page
{
    // Indexed by the whole byte value; charBytesAt looks up ASCII bytes here too, so all 256
    // entries must exist.
    const std::uint32_t *single;
    const std::uint16_t (*pairs)[256] = nullptr; ///< [lead - 0x80][trail]; none for one byte
    // Tells which bytes may follow a lead byte, whatever the lead; null for one-byte pages, so
    // test single for kLeadByte before reading it.
    const bool *trail = nullptr;
    std::span<const CodeException> exceptions;
};

// Returns null for the three encodings that have no Page here. Callers dereference the result
// unchecked, so they must deal with CP932, UTF-8 and ASCII first.
const Page *pageOf(Encoding encoding)
{
    static const Page k1250{kCp1250Single, nullptr, nullptr, kCp1250EncodeExceptions};
    static const Page k1251{kCp1251Single, nullptr, nullptr, kCp1251EncodeExceptions};
    static const Page k1252{kCp1252Single, nullptr, nullptr, kCp1252EncodeExceptions};
    static const Page k1253{kCp1253Single, nullptr, nullptr, kCp1253EncodeExceptions};
    static const Page k1254{kCp1254Single, nullptr, nullptr, kCp1254EncodeExceptions};
    static const Page k1257{kCp1257Single, nullptr, nullptr, kCp1257EncodeExceptions};
    static const Page k936{kCp936Single, kCp936Double, kCp936Trail, kCp936EncodeExceptions};
    static const Page k949{kCp949Single, kCp949Double, kCp949Trail, kCp949EncodeExceptions};
    static const Page k950{kCp950Single, kCp950Double, kCp950Trail, kCp950EncodeExceptions};
    switch (encoding) {
    case Encoding::Cp1250: return &k1250;
    case Encoding::Cp1251: return &k1251;
    case Encoding::Cp1252: return &k1252;
    case Encoding::Cp1253: return &k1253;
    case Encoding::Cp1254: return &k1254;
    case Encoding::Cp1257: return &k1257;
    case Encoding::Cp936: return &k936;
    case Encoding::Cp949: return &k949;
    case Encoding::Cp950: return &k950;
    case Encoding::Cp932:
    case Encoding::Utf8:
    case Encoding::Ascii: break;
    }
    return nullptr;
}

/// Appends the run of ASCII at i and returns where it ends.
std::size_t copyAscii(std::string &out, std::string_view bytes, std::size_t i)
{
    // Both callers have already seen an ASCII byte at i, so the run is never empty and their loops
    // move on.
    std::size_t j = i;
    while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) < 0x80)
        ++j;
    out.append(bytes.data() + i, j - i);
    return j;
}

// Only a kLeadByte entry leads to pairs, so a page whose pairs is null must have no such entry in
// its single table.
void decodePage(std::string &out, const Page &page, std::string_view bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        if (b[i] < 0x80) {
            i = copyAscii(out, bytes, i);
            continue;
        }
        const std::uint32_t single = page.single[b[i]];
        if (single != kLeadByte) {
            appendUtf8(out, single != 0 ? single : kReplacement);
            ++i;
            continue;
        }
        // A lead byte at the end of the input, or one whose pair is undefined, is replaced alone.
        // The next byte is then read afresh, so an ASCII quote or line break after a stray lead
        // byte survives.
        if (i + 1 < n) {
            if (const char32_t cp = page.pairs[b[i] - 0x80][b[i + 1]]) {
                appendUtf8(out, cp);
                i += 2;
                continue;
            }
        }
        appendUtf8(out, kReplacement);
        ++i;
    }
}

// Marks each bad byte separately, while encodeUtf8 replaces a whole broken sequence once: E3 81 41
// decodes to two U+FFFD and "A", but encodes to "?A".
void decodeUtf8(std::string &out, std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            i = copyAscii(out, bytes, i);
            continue;
        }
        const std::size_t n = validUtf8At(bytes.substr(i));
        if (n == 0) {
            appendUtf8(out, kReplacement);
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
}

/// Unicode (BMP) to a page's code: below 0x100 one byte, above a lead and a trail byte, 0 none.
struct EncodeTable
{
    // Indexed by code point and zero-filled, so a character that no step below sets stays "none".
    // ASCII needs no entries, because encodeEachCharacter copies it without asking.
    std::array<std::uint16_t, 0x10000> codes{};

    explicit EncodeTable(const Page &page)
    {
        // Where a page has one character twice, the first code wins, as iconv encodes it;
        // the generator lists where iconv chooses otherwise.
        for (unsigned c = 0x80; c < 0x100; ++c) {
            const std::uint32_t cp = page.single[c];
            // Characters index codes directly, so single may hold only BMP values besides
            // kLeadByte. This loop runs before the pairs, so a character with both forms gets its
            // one-byte code.
            if (cp != kLeadByte && cp != 0 && codes[cp] == 0)
                codes[cp] = static_cast<std::uint16_t>(c);
        }
        if (page.pairs) {
            for (unsigned lead = 0x80; lead < 0x100; ++lead) {
                for (unsigned trail = 0; trail < 0x100; ++trail) {
                    const std::uint16_t cp = page.pairs[lead - 0x80][trail];
                    // Lead 0x81 with trail 0x40 is stored as 0x8140, which encodeEachCharacter
                    // splits into the two bytes again. With leads from 0x80 up, a pair's code is
                    // never below 0x100 and can't be taken for a single byte.
                    if (cp != 0 && codes[cp] == 0)
                        codes[cp] = static_cast<std::uint16_t>(lead << 8 | trail);
                }
            }
        }
        // Must come last, as it overwrites what the loops chose. A code of 0 would make the
        // character unencodable; an entry with character 0 is skipped.
        for (const CodeException &e : page.exceptions) {
            if (e.character != 0)
                codes[e.character] = e.code;
        }
    }
};

// Only for encodings that have a Page. The enum value is the index into both arrays, so it must
// stay below 16.
const EncodeTable &encodeTableOf(Encoding encoding)
{
    // Each built the first time it is asked for, in static storage: encoding never fails
    // half-way, and a program that reads only CP932 never builds one.
    static std::array<std::unique_ptr<const EncodeTable>, 16> tables;
    static std::array<std::once_flag, 16> once;
    const auto k = static_cast<std::size_t>(encoding);
    // Threads asking for the same page at once wait here until one has built the table; afterwards
    // it is const and is read without a lock.
    std::call_once(once[k], [&] { tables[k] = std::make_unique<EncodeTable>(*pageOf(encoding)); });
    return *tables[k];
}

/// Well-formed UTF-8 kept, each broken sequence "?", as the other encoders do.
std::string encodeUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        const std::size_t n = validUtf8At(rest);
        if (n == 0) {
            out += '?';
            // At least 1 for non-empty text, so the loop always advances.
            i += brokenUtf8Length(rest);
        } else {
            out.append(rest.substr(0, n));
            i += n;
        }
    }
    return out;
}

} // namespace

// --- Names -------------------------------------------------------------------------------

namespace {

// The order here is the order choosableEncodings returns. ASCII is kept apart, so it has a name
// but is not offered as a choice.
constexpr EncodingNames kNames[] = {
    {Encoding::Cp932, "cp932", "日本語 (Shift_JIS)"},
    {Encoding::Utf8, "utf-8", "Unicode (UTF-8)"},
    {Encoding::Cp1252, "cp1252", "西ヨーロッパ (Windows-1252)"},
    {Encoding::Cp1250, "cp1250", "中央ヨーロッパ (Windows-1250)"},
    {Encoding::Cp1251, "cp1251", "キリル (Windows-1251)"},
    {Encoding::Cp1253, "cp1253", "ギリシャ語 (Windows-1253)"},
    {Encoding::Cp1254, "cp1254", "トルコ語 (Windows-1254)"},
    {Encoding::Cp1257, "cp1257", "バルト (Windows-1257)"},
    {Encoding::Cp936, "cp936", "簡体字中国語 (GBK)"},
    {Encoding::Cp949, "cp949", "韓国語 (CP949)"},
    {Encoding::Cp950, "cp950", "繁体字中国語 (Big5)"},
};
constexpr EncodingNames kAsciiNames = {Encoding::Ascii, "ascii", "ASCII"};

const EncodingNames &namesOf(Encoding encoding)
{
    for (const EncodingNames &n : kNames) {
        if (n.encoding == encoding)
            return n;
    }
    // An encoding without a row in kNames ends up here and would be named "ascii", so a new one
    // needs its row.
    return kAsciiNames;
}

} // namespace

std::span<const EncodingNames> choosableEncodings()
{
    return kNames;
}

std::string_view encodingName(Encoding encoding)
{
    return namesOf(encoding).name;
}

std::string_view encodingDisplayName(Encoding encoding)
{
    return namesOf(encoding).displayName;
}

// Accepts whatever encodingName returns, "ascii" included, then the aliases; an unknown name gives
// nullopt, leaving the fallback to the caller.
std::optional<Encoding> encodingFromName(std::string_view name)
{
    static constexpr std::pair<std::string_view, Encoding> kOtherNames[] = {
        {"shift_jis", Encoding::Cp932},    {"shift-jis", Encoding::Cp932},
        {"sjis", Encoding::Cp932},         {"windows-31j", Encoding::Cp932},
        {"ms932", Encoding::Cp932},        {"utf8", Encoding::Utf8},
        {"windows-1250", Encoding::Cp1250}, {"windows-1251", Encoding::Cp1251},
        {"windows-1252", Encoding::Cp1252}, {"windows-1253", Encoding::Cp1253},
        {"windows-1254", Encoding::Cp1254}, {"windows-1257", Encoding::Cp1257},
        {"gbk", Encoding::Cp936},          {"uhc", Encoding::Cp949},
        {"big5", Encoding::Cp950},         {"us-ascii", Encoding::Ascii},
    };
    for (const EncodingNames &n : kNames) {
        if (equalsNoCase(name, n.name))
            return n.encoding;
    }
    if (equalsNoCase(name, kAsciiNames.name))
        return Encoding::Ascii;
    for (const auto &[other, encoding] : kOtherNames) {
        if (equalsNoCase(name, other))
            return encoding;
    }
    return std::nullopt;
}

// --- Conversion --------------------------------------------------------------------------

void appendDecodedUtf8(std::string &out, Encoding encoding, std::string_view bytes)
{
    switch (encoding) {
    case Encoding::Cp932:
    // Bytes above 0x7F in text labelled ASCII are read as CP932 rather than replaced;
    // encodeFromUtf8 pairs the two in the same way.
    case Encoding::Ascii:
        appendCp932AsUtf8(out, bytes);
        return;
    case Encoding::Utf8:
        decodeUtf8(out, bytes);
        return;
    default:
        decodePage(out, *pageOf(encoding), bytes);
        return;
    }
}

std::string decodeToUtf8(Encoding encoding, std::string_view bytes)
{
    std::string out;
    // A two-byte character usually takes three bytes in UTF-8, so 100 bytes of kanji need about
    // 150. Text that grows more only makes the string reallocate.
    out.reserve(bytes.size() + bytes.size() / 2);
    appendDecodedUtf8(out, encoding, bytes);
    return out;
}

std::string encodeFromUtf8(Encoding encoding, std::string_view text)
{
    switch (encoding) {
    case Encoding::Cp932:
    case Encoding::Ascii:
        return utf8ToCp932(text);
    case Encoding::Utf8:
        return encodeUtf8(text);
    default: {
        const EncodeTable &table = encodeTableOf(encoding);
        return encodeEachCharacter(text, [&](char32_t cp) -> unsigned {
            // The table covers the BMP only, so a character such as U+1F600 gets 0 and is written
            // as "?".
            return cp < 0x10000 ? table.codes[cp] : 0;
        });
    }
    }
}

// i must lie inside s. The result is 1 or more even for malformed input, so a caller stepping
// through the text always advances.
std::size_t charBytesAt(Encoding encoding, std::string_view s, std::size_t i)
{
    switch (encoding) {
    case Encoding::Cp932:
    case Encoding::Ascii:
        return charBytesAt(s, i);
    case Encoding::Utf8: {
        const std::size_t n = validUtf8At(s.substr(i));
        return n == 0 ? 1 : n;
    }
    default: {
        const Page &page = *pageOf(encoding);
        const auto c = static_cast<unsigned char>(s[i]);
        // The order of the tests matters: trail is null for one-byte pages and is reached only
        // after a lead byte. Whether the pair is defined isn't checked, whereas decodePage looks
        // it up.
        return page.single[c] == kLeadByte && i + 1 < s.size() &&
                       page.trail[static_cast<unsigned char>(s[i + 1])]
                   ? 2
                   : 1;
    }
    }
}

// The result is a view into the caller's bytes. detectEncoding compares its size with the input's:
// three bytes fewer means a mark was there, and so UTF-8.
std::string_view withoutByteOrderMark(std::string_view bytes)
{
    return startsWith(bytes, "\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

} // namespace tovrik
