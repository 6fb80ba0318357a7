#include "core/source/procprefix.h"

#include "core/text/sjistext.h"

#include <array>
#include <string>

namespace tovrik {
namespace {

// Bytes below 0x40 are never trail bytes, so "(", "'", '"', ":", space and tab can be
// looked for byte by byte in CP932 text.

std::size_t matchOne(std::string_view s, std::size_t at, std::initializer_list<std::string_view> words)
{
    for (const auto w : words) {
        if (s.compare(at, w.size(), w) == 0 && at + w.size() < s.size()
            && (s[at + w.size()] == ' ' || s[at + w.size()] == '\t'))
            return w.size() + 1;
    }
    return 0;
}

bool isWordChar(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'
           || c >= 0x80;
}

} // namespace

std::size_t procPrefixLength(std::string_view s)
{
    // Every word a header can start with begins with one of these; most lines end here.
    if (s.empty() || (s[0] != 'P' && s[0] != 'F' && s[0] != 'S'))
        return 0;
    std::size_t at = 0;
    at += matchOne(s, at, {"Public", "Private", "Friend"});
    at += matchOne(s, at, {"Static"});
    const std::size_t kind = matchOne(s, at, {"Sub", "Function", "Property"});
    return kind == 0 ? 0 : at + kind;
}

std::optional<std::string_view> headerName(std::string_view line)
{
    const std::size_t m = procPrefixLength(line);
    if (m == 0)
        return std::nullopt;
    const std::size_t q = line.find('(');
    if (q == std::string_view::npos || q < m)
        return std::nullopt;
    // Tabs count as the spaces the list scan turns them into.
    return Trim(line.substr(m, q - m), kBlanks);
}

namespace {
constexpr std::array<std::string_view, 3> kEnds = {"End Sub", "End Function", "End Property"};
}

bool isProcedureEnd(std::string_view line)
{
    if (line.empty() || line[0] != 'E')
        return false; // the common case, before three comparisons
    for (const auto e : kEnds) {
        if (startsWith(line, e)) {
            if (line.size() == e.size())
                return true;
            const char next = line[e.size()];
            if (next == ' ' || next == '\'' || next == '\t')
                return true;
        }
    }
    return false;
}

std::string codePart(std::string_view line)
{
    std::string code;
    code.reserve(line.size());
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); i += charBytesAt(line, i)) {
        const char c = line[i];
        if (c == '"') {
            inString = !inString; // a doubled quote closes and reopens: still empty inside
            code += c;
            continue;
        }
        if (inString)
            continue;
        if (c == '\'')
            break;
        code.append(line.substr(i, charBytesAt(line, i)));
    }
    const auto trimmed = LTrim(code);
    if (startsWith(trimmed, "Rem")
        && (trimmed.size() == 3 || trimmed[3] == ' ' || trimmed[3] == '\t'))
        return {};
    return code;
}

bool endsWithProcedureEnd(std::string_view line)
{
    // The end needs a ":" before it, which is never the second byte of a double-byte
    // character: most headers stop here.
    if (line.find(':') == std::string_view::npos)
        return false;
    const std::string code = codePart(line);
    const std::string_view c = RTrim(code, kBlanks);
    for (const auto e : kEnds) {
        if (c.size() > e.size() && c.substr(c.size() - e.size()) == e) {
            const std::string_view before = RTrim(c.substr(0, c.size() - e.size()), kBlanks);
            if (!before.empty() && before.back() == ':')
                return true;
        }
    }
    return false;
}

bool containsWord(std::string_view s, std::string_view word)
{
    // Walks by character so that a double-byte character (a Japanese identifier) counts as
    // part of a word, whatever its trail byte is.
    bool previousIsWord = false;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = charBytesAt(s, i);
        if (!previousIsWord && s.compare(i, word.size(), word) == 0) {
            const std::size_t end = i + word.size();
            if (end >= s.size() || !isWordChar(static_cast<unsigned char>(s[end])))
                return true;
        }
        previousIsWord = n == 2 || isWordChar(static_cast<unsigned char>(s[i]));
        i += n;
    }
    return false;
}

} // namespace tovrik
