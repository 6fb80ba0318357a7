/*
 * Cleans line text, tests whether a path can be read as a regular file, and turns the start of a
 * text into a number. The functions share no state and work on bytes, so calls can come in any
 * order.
 */
#include "core/text/utilities.h"

#include "core/text/sjistext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tovrik {

std::string StripCrLf(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        if (c != '\r' && c != '\n')
            out += c;
    }
    return out;
}

void TabsToSpaces(std::string &s)
{
    // Most lines hold no tab; finding that out is cheaper than rewriting them.
    for (char *p = static_cast<char *>(std::memchr(s.data(), '\t', s.size())); p;
         p = static_cast<char *>(std::memchr(p + 1, '\t', s.size() - (p + 1 - s.data()))))
        *p = ' ';
}

bool FileExists(const std::string &path)
{
    // Without O_NONBLOCK, opening a named pipe that has no writer would wait. The type is then
    // asked of the open descriptor, so the answer holds for the very file that was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

double leadingNumber(std::string_view text)
{
    std::size_t i = text.size() - LTrim(text, kBlanks).size();
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const std::size_t intBegin = i;
    while (i < text.size() && isAsciiDigit(text[i]))
        ++i;
    const std::string_view intDigits = text.substr(intBegin, i - intBegin);
    std::string_view fracDigits;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fracBegin = ++i;
        while (i < text.size() && isAsciiDigit(text[i]))
            ++i;
        fracDigits = text.substr(fracBegin, i - fracBegin);
    }
    if (intDigits.empty() && fracDigits.empty())
        return 0.0;

    // Digits are put on both sides of the point, so ".5" is parsed as "0.5" and "12." as "12.0".
    std::string number(intDigits.empty() ? "0" : intDigits);
    number += '.';
    number += fracDigits.empty() ? "0" : fracDigits;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                           std::chars_format::fixed);
    (void)end;
    // from_chars leaves value unchanged here, so the digits decide: a nonzero one before the point
    // means too large, otherwise too small.
    if (ec == std::errc::result_out_of_range) {
        const bool large = intDigits.find_first_not_of('0') != std::string_view::npos;
        value = large ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

} // namespace tovrik
