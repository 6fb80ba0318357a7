#include "core/text/codec.h"
#include "core/text/encoding.h"

#include <array>
#include <cstdint>

namespace tovrik {
std::size_t brokenUtf8Length(std::string_view s)
{
    const auto c = static_cast<unsigned char>(s[0]);
    std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (n > s.size())
        n = s.size();
    for (std::size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return i;
    }
    return n;
}

// The table is made from iconv's CP932 when the program is built (tools/gen_cp932_table),
// so decoding gives iconv's answers without loading a converter at run time.
#include "cp932_table.inc"

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

int leadIndex(unsigned char lead)
{
    return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
}

} // namespace

std::string cp932ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    appendCp932AsUtf8(out, bytes);
    return out;
}

namespace {

/// Decodes bytes onto out; returns false when some byte sequence was not CP932.
bool decodeCp932(std::string &out, std::string_view bytes)
{
    constexpr unsigned kReplacement = 0xFFFD;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    bool clean = true;
    for (std::size_t i = 0; i < n;) {
        if (b[i] < 0x80) {
            // ASCII is the same in both: copy the whole run at once.
            std::size_t j = i + 1;
            while (j < n && b[j] < 0x80)
                ++j;
            out.append(bytes.data() + i, j - i);
            i = j;
            continue;
        }
        const unsigned char c = b[i];
        const unsigned single = kSingle[c];
        if (single != 0xFFFFFFFFu) {
            clean = clean && single != 0;
            appendUtf8(out, single != 0 ? single : kReplacement);
            ++i;
            continue;
        }
        // A lead byte: a defined pair is one character; otherwise the lead byte alone is
        // replaced and the next byte is read afresh.
        if (i + 1 < n && b[i + 1] >= 0x40 && b[i + 1] <= 0xFC) {
            const unsigned cp = kDouble[leadIndex(c)][b[i + 1] - 0x40];
            if (cp != 0) {
                appendUtf8(out, cp);
                i += 2;
                continue;
            }
        }
        clean = false;
        appendUtf8(out, kReplacement);
        ++i;
    }
    return clean;
}

} // namespace

std::size_t cp932Undefined(std::string_view bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t undefined = 0;
    // The steps of decodeCp932, counting what it would replace.
    for (std::size_t i = nextHighByte(bytes, 0); i < n; i = nextHighByte(bytes, i)) {
        const unsigned char c = b[i];
        const unsigned single = kSingle[c];
        if (single != 0xFFFFFFFFu) {
            undefined += single == 0 ? 1 : 0;
            ++i;
            continue;
        }
        if (i + 1 < n && b[i + 1] >= 0x40 && b[i + 1] <= 0xFC &&
            kDouble[leadIndex(c)][b[i + 1] - 0x40] != 0) {
            i += 2;
            continue;
        }
        ++undefined;
        ++i;
    }
    return undefined;
}

std::size_t validUtf8At(std::string_view s)
{
    const auto *b = reinterpret_cast<const unsigned char *>(s.data());
    const unsigned char c = b[0];
    if (c < 0x80)
        return 1;
    std::size_t n;
    unsigned cp;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n)
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b[k] & 0x3F);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

void appendCp932AsUtf8(std::string &out, std::string_view bytes)
{
    decodeCp932(out, bytes);
}

bool isValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = validUtf8At(bytes.substr(i));
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string displayPath(std::string_view nativePath)
{
    if (isValidUtf8(nativePath))
        return std::string(nativePath);
    std::string decoded;
    if (decodeCp932(decoded, nativePath))
        return decoded;
    // Neither: keep what is UTF-8 and mark each other byte.
    std::string out;
    for (std::size_t i = 0; i < nativePath.size();) {
        const std::size_t n = validUtf8At(nativePath.substr(i));
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(nativePath.substr(i, n));
            i += n;
        }
    }
    return out;
}

namespace {

/// Unicode (BMP) to CP932, the decoding table turned round: a byte value below 0x100 is one
/// byte, a larger one a lead and a trail byte, 0 none.
struct EncodeTable
{
    std::array<std::uint16_t, 0x10000> bytes{};

    EncodeTable()
    {
        for (unsigned c = 0x80; c < 0x100; ++c) {
            if (kSingle[c] != 0xFFFFFFFFu && kSingle[c] != 0 && kSingle[c] < 0x10000)
                take(kSingle[c], c);
        }
        // Where CP932 has one character twice, the first code wins, as Windows encodes it:
        // JIS X 0208 before the NEC row 13, that before the IBM extensions, and those before
        // their NEC-selected copies at 0xED and 0xEE.
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead != 0xED && lead != 0xEE)
                takeRow(lead);
        }
        takeRow(0xED);
        takeRow(0xEE);
        // Characters CP932 takes in but never gives out.
        constexpr std::pair<unsigned, unsigned> kOneWay[] = {
            {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00A5, 0x5C},   {0x00AC, 0x81CA},
            {0x2014, 0x815C}, {0x2016, 0x8161}, {0x203E, 0x7E},   {0x2212, 0x817C},
            {0x301C, 0x8160},
        };
        for (const auto &[cp, code] : kOneWay)
            take(cp, code);
    }

    void take(unsigned cp, unsigned code)
    {
        if (bytes[cp] == 0)
            bytes[cp] = static_cast<std::uint16_t>(code);
    }

    void takeRow(unsigned lead)
    {
        if (lead > 0x9F && lead < 0xE0)
            return;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (const unsigned cp = kDouble[leadIndex(static_cast<unsigned char>(lead))][trail - 0x40])
                take(cp, lead << 8 | trail);
        }
    }
};

} // namespace

char32_t utf8CodePoint(std::string_view s, std::size_t n)
{
    const auto c = static_cast<unsigned char>(s[0]);
    if (n == 1)
        return c;
    char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    return cp;
}

std::string utf8ToCp932(std::string_view text)
{
    // Built once, in static storage: encoding never allocates a table or opens a converter,
    // so it cannot fail half-way through an event.
    static const EncodeTable table;
    return encodeEachCharacter(text, [](char32_t cp) -> unsigned {
        return cp < 0x10000 ? table.bytes[cp] : 0;
    });
}

std::string encodeEachCharacter(std::string_view text,
                                const std::function<unsigned(char32_t)> &code)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        const std::size_t n = validUtf8At(rest);
        if (n == 0) {
            out += '?';
            i += brokenUtf8Length(rest);
            continue;
        }
        const unsigned bytes = code(utf8CodePoint(rest, n));
        if (bytes == 0) {
            out += '?';
        } else if (bytes < 0x100) {
            out += static_cast<char>(bytes);
        } else {
            out += static_cast<char>(bytes >> 8);
            out += static_cast<char>(bytes & 0xFF);
        }
        i += n;
    }
    return out;
}

} // namespace tovrik
