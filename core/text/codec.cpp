#include "core/text/codec.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace tovrik {
namespace {

class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    /// Converts all of in; each byte that cannot be converted is replaced and skipped.
    /// skipBytes tells how many input bytes a bad sequence takes.
    template<typename SkipFn>
    std::string run(std::string_view in, std::string_view replacement, SkipFn skipBytes)
    {
        std::string out;
        out.reserve(in.size() * 3 / 2 + 16);
        char buffer[4096];
        auto *src = const_cast<char *>(in.data());
        std::size_t left = in.size();
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        while (left > 0) {
            char *dst = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t rc = iconv(m_cd, &src, &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc != static_cast<std::size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a sequence cut off at the end): replace and go on.
            const std::size_t skip = skipBytes(std::string_view(src, left));
            out.append(replacement);
            src += skip;
            left -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

std::size_t utf8SequenceLength(std::string_view s)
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

} // namespace

// The table is made from iconv's CP932 when the program is built (tools/gen_cp932_table),
// so decoding gives iconv's answers without loading a converter at run time.
#include "cp932_table.inc"

namespace {

void appendUtf8(std::string &out, unsigned cp)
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

/// Bytes of the well-formed UTF-8 character at the start of s, 0 when there is none.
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

} // namespace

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

std::string utf8ToCp932(std::string_view text)
{
    thread_local Converter conv("CP932", "UTF-8");
    return conv.run(text, "?", utf8SequenceLength);
}

} // namespace tovrik
