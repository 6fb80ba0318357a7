#pragma once
// glibc's iconv as the reference the decoders and encoders are held against, with the
// program's rules for what iconv refuses: decoding replaces one byte with U+FFFD and reads
// on; encoding writes "?" and passes over the broken sequence.

#include "core/text/encoding.h"

#include <cerrno>
#include <iconv.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovrik::test {

/// glibc's name for each encoding; Ascii reads as CP932.
inline const char *iconvName(Encoding e)
{
    switch (e) {
    case Encoding::Utf8: return "UTF-8";
    case Encoding::Cp1252: return "CP1252";
    case Encoding::Cp1250: return "CP1250";
    case Encoding::Cp1251: return "CP1251";
    case Encoding::Cp1253: return "CP1253";
    case Encoding::Cp1254: return "CP1254";
    case Encoding::Cp1257: return "CP1257";
    case Encoding::Cp936: return "CP936";
    case Encoding::Cp949: return "CP949";
    case Encoding::Cp950: return "CP950";
    case Encoding::Cp932:
    case Encoding::Ascii: break;
    }
    return "CP932";
}

/// iconv from one encoding to the other; wherever it refuses, replacement is written and
/// skip(rest) bytes are passed over.
template<typename Skip>
std::string iconvRun(const char *to, const char *from, std::string_view bytes,
                     std::string_view replacement, Skip skip)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv has no ") + from + " to " + to);
    std::string out;
    char buffer[64];
    auto *src = const_cast<char *>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        char *dst = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out += replacement;
            const std::size_t n = skip(std::string_view(src, left));
            src += n;
            left -= n;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

inline std::string utf8Of(char32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | cp >> 18);
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

inline std::string utf8OfUtf32(std::string_view utf32le)
{
    std::string out;
    for (std::size_t i = 0; i + 4 <= utf32le.size(); i += 4) {
        const auto *b = reinterpret_cast<const unsigned char *>(utf32le.data() + i);
        out += utf8Of(b[0] | b[1] << 8 | b[2] << 16 | static_cast<char32_t>(b[3]) << 24);
    }
    return out;
}

/// bytes in the iconv page decoded to UTF-8, one byte replaced wherever iconv refuses.
/// Each character is offered alone, one byte and then more while iconv says it is cut
/// off: glibc's UHC passes over some pairs it refuses, even after a character it converted
/// in the same call. Through UTF-32, since glibc's UTF-8 to UTF-8 lets values past U+10FFFF
/// through.
inline std::string iconvDecode(const char *page, std::string_view bytes)
{
    iconv_t cd = iconv_open("UTF-32LE", page);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv has no ") + page);
    std::string utf32;
    for (std::size_t at = 0; at < bytes.size();) {
        bool converted = false;
        std::size_t length = 1;
        for (; length <= 4 && at + length <= bytes.size(); ++length) {
            char buffer[8];
            char *dst = buffer;
            std::size_t room = sizeof buffer;
            auto *src = const_cast<char *>(bytes.data() + at);
            std::size_t left = length;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const std::size_t rc = iconv(cd, &src, &left, &dst, &room);
            if (rc != static_cast<std::size_t>(-1) && left == 0 && dst == buffer + 4) {
                utf32.append(buffer, 4);
                converted = true;
                break;
            }
            if (rc != static_cast<std::size_t>(-1) || errno != EINVAL)
                break; // refused, or more than one character: not one character
        }
        if (converted) {
            at += length;
        } else {
            utf32.append("\xFD\xFF\0\0", 4);
            ++at;
        }
    }
    iconv_close(cd);
    return utf8OfUtf32(utf32);
}

/// Bytes of a broken UTF-8 sequence at the start of rest: up to its first byte that cannot
/// continue it.
inline std::size_t brokenSequenceLength(std::string_view rest)
{
    const auto c = static_cast<unsigned char>(rest[0]);
    std::size_t n =
        std::min<std::size_t>(c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4, rest.size());
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(rest[k]) & 0xC0) != 0x80)
            return k;
    }
    return n;
}

/// UTF-8 text encoded in the iconv page, "?" for what iconv refuses.
inline std::string iconvEncode(const char *page, std::string_view text)
{
    if (std::string_view(page) != "UTF-8")
        return iconvRun(page, "UTF-8", text, "?", brokenSequenceLength);
    // Through UTF-32 again, for the same reason.
    const std::string utf32 =
        iconvRun("UTF-32LE", "UTF-8", text, std::string_view("?\0\0\0", 4), brokenSequenceLength);
    return utf8OfUtf32(utf32);
}

} // namespace tovrik::test
