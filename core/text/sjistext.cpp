/*
 * Counts, finds, cuts, trims and pads text by characters while the strings stay plain bytes.
 * Counting and searching share templates that walk from one character start to the next, with a
 * step object supplying the width, so the CP932 functions and those taking an Encoding differ only
 * in that step. The cutting and trimming functions return views into the caller's bytes, which
 * must outlive them.
 */
#include "core/text/sjistext.h"
#include "core/text/encoding.h"

#include <algorithm>

namespace tovrik {

namespace {

// One walk for every encoding; step(s, i) is the bytes of the character at i.
struct Cp932Step
{
    std::size_t operator()(std::string_view s, std::size_t i) const { return charBytesAt(s, i); }
};

struct PageStep
{
    Encoding encoding;
    std::size_t operator()(std::string_view s, std::size_t i) const
    {
        // Every page keeps ASCII single, so most bytes never need the table.
        return static_cast<unsigned char>(s[i]) < 0x80 ? 1 : charBytesAt(encoding, s, i);
    }
};

template<typename Step>
std::size_t lengthWith(std::string_view s, Step step)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += step(s, i))
        ++n;
    return n;
}

// Takes pos - 1 steps from the start, so pos 0 and 1 both give 0. In the bytes 83 41 42 43 (hex),
// pos 3 steps over two bytes, then one, and gives 3.
template<typename Step>
std::size_t byteIndexWith(std::string_view s, std::size_t pos, Step step)
{
    std::size_t i = 0;
    for (std::size_t n = 1; n < pos && i < s.size(); ++n)
        i += step(s, i);
    return i < s.size() ? i : s.size();
}

// The walk to start goes by characters too, keeping pos and i in step. Looking for "A" (41 hex) in
// 83 41 41 gives 2: the first 41 is a trail byte and is stepped over.
template<typename Step>
std::size_t inStrWith(std::string_view s, std::string_view t, std::size_t start, Step step)
{
    if (t.empty())
        return 0;
    std::size_t pos = 1;
    std::size_t i = 0;
    for (; pos < start && i < s.size(); ++pos)
        i += step(s, i);
    for (; i < s.size(); i += step(s, i), ++pos) {
        if (s.compare(i, t.size(), t) == 0)
            return pos;
    }
    return 0;
}

// length is s in characters, not bytes: two double-byte characters padded to width 5 get three
// spaces, 7 bytes in all. The test also keeps the unsigned subtraction from wrapping.
std::string padWith(std::string_view s, std::size_t width, std::size_t length)
{
    std::string out(s);
    if (length < width)
        out.append(width - length, ' ');
    return out;
}

} // namespace

std::size_t Len(std::string_view s)
{
    return lengthWith(s, Cp932Step{});
}

std::size_t byteIndexOf(std::string_view s, std::size_t pos)
{
    return byteIndexWith(s, pos, Cp932Step{});
}

std::size_t Len(Encoding encoding, std::string_view s)
{
    return lengthWith(s, PageStep{encoding});
}

std::size_t byteIndexOf(Encoding encoding, std::string_view s, std::size_t pos)
{
    return byteIndexWith(s, pos, PageStep{encoding});
}

std::size_t InStr(Encoding encoding, std::string_view s, std::string_view t, std::size_t start)
{
    return inStrWith(s, t, start, PageStep{encoding});
}

std::string padRight(Encoding encoding, std::string_view s, std::size_t width)
{
    return padWith(s, width, Len(encoding, s));
}

std::string_view Mid(std::string_view s, std::size_t start, std::size_t length)
{
    // A start of 0 becomes 1 without shortening length, so Mid(s, 0, 2) still gives two
    // characters.
    if (start < 1)
        start = 1;
    const std::size_t from = byteIndexOf(s, start);
    std::size_t to = from;
    for (std::size_t n = 0; n < length && to < s.size(); ++n)
        to += charBytesAt(s, to);
    return s.substr(from, to - from);
}

std::string_view Mid(std::string_view s, std::size_t start)
{
    // byteIndexOf never goes past s.size(), so substr cannot throw.
    return s.substr(byteIndexOf(s, start < 1 ? 1 : start));
}

std::string_view Left(std::string_view s, std::size_t length)
{
    return Mid(s, 1, length);
}

// Spaces and tabs are never part of a double-byte character, so trimming works on bytes.
std::string_view LTrim(std::string_view s, std::string_view blanks)
{
    const auto i = s.find_first_not_of(blanks);
    return i == std::string_view::npos ? std::string_view{} : s.substr(i);
}

std::string_view RTrim(std::string_view s, std::string_view blanks)
{
    const auto i = s.find_last_not_of(blanks);
    return i == std::string_view::npos ? std::string_view{} : s.substr(0, i + 1);
}

std::string_view Trim(std::string_view s, std::string_view blanks)
{
    return RTrim(LTrim(s, blanks), blanks);
}

std::string UCase(std::string_view s)
{
    std::string out(s);
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t step = charBytesAt(out, i);
        // A trail byte can have the value of a small letter: 83 61 (hex) turned into 83 41 would
        // be another character.
        if (step == 1)
            out[i] = asciiUpper(out[i]);
        i += step;
    }
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // Given both ends, std::equal is false for different lengths.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// fromByte must itself be a character start, as the stepping begins there; from a trail byte it
// could run out of step. An empty t is found at fromByte, even at the very end, where InStr gives
// 0.
std::size_t findAtCharStart(std::string_view s, std::string_view t, std::size_t fromByte)
{
    if (t.empty())
        return fromByte <= s.size() ? fromByte : std::string_view::npos;
    for (std::size_t i = fromByte; i < s.size(); i += charBytesAt(s, i)) {
        if (s.compare(i, t.size(), t) == 0)
            return i;
    }
    return std::string_view::npos;
}

std::size_t InStr(std::string_view s, std::string_view t, std::size_t start)
{
    return inStrWith(s, t, start, Cp932Step{});
}

std::string padRight(std::string_view s, std::size_t width)
{
    return padWith(s, width, Len(s));
}

} // namespace tovrik
