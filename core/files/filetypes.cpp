/*
 * Carries a file type from a table row to a yes or no for a file name. fileTypeEntries formats the
 * rows as display text, FilterFromType cuts the patterns back out of such text, patternsOf splits
 * them and matchesPatterns tries them on a name. The patterns travel inside the visible entry, so
 * the parentheses written by the first step must stay as the second expects them.
 */
#include "core/files/filetypes.h"

#include "core/text/codec.h"
#include "core/text/sjistext.h"

namespace tovrik {

namespace {

struct TypeRow
{
    const char *name;
    const char *patterns;
};

constexpr TypeRow kTypes[] = {
    {"VB ﾌｧｲﾙ", "*.FRM;*.BAS;*.TXT;*.MAK;*.VBP;*.CLS"},
    {"ﾌｫｰﾑ", "*.FRM"},
    {"ﾓｼﾞｭｰﾙ", "*.BAS"},
    {"ｸﾗｽﾓｼﾞｭｰﾙ", "*.CLS"},
    {"ﾃｷｽﾄ", "*.TXT"},
    {"ﾌﾟﾛｼﾞｪｸﾄ", "*.MAK;*.VBP"},
    {"全てのﾌｧｲﾙ", "*.*"},
};

constexpr std::size_t kTypeColumns = 10;

constexpr const char *kFormLike[] = {"*.CTL", "*.PAG", "*.DOB", "*.DSR"};

bool globMatch(std::string_view pattern, std::string_view name)
{
    // Iterative match with one remembered "*": linear enough for file names.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || asciiUpper(pattern[p]) == asciiUpper(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // Retry with the last "*" taking one more byte. With "*.FRM" and "a.b.frm", the first
            // dot matches but "b" is not "F", so the search resumes and succeeds at the second
            // dot.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern may only be stars, which match nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

std::vector<std::string> fileTypeEntries()
{
    std::vector<std::string> out;
    for (const TypeRow &row : kTypes) {
        std::string entry = row.name;
        // A CP932 byte is a column: half-width characters take one, full-width two.
        const std::size_t columns = utf8ToCp932(entry).size();
        if (columns < kTypeColumns)
            entry.append(kTypeColumns - columns, ' ');
        entry += '(';
        entry += row.patterns;
        entry += ')';
        out.push_back(std::move(entry));
    }
    return out;
}

std::string FilterFromType(std::string_view entry)
{
    const auto open = entry.find('(');
    if (open == std::string_view::npos)
        return {};
    const std::string_view rest = entry.substr(open + 1);
    // The last character is dropped without a look at what it is. The empty check keeps size() - 1
    // from wrapping when "(" ends the entry.
    return std::string(rest.substr(0, rest.empty() ? 0 : rest.size() - 1));
}

std::vector<std::string> patternsOf(std::string_view filter)
{
    std::vector<std::string> out;
    bool forms = false;
    while (!filter.empty()) {
        const auto semi = filter.find(';');
        const std::string_view one = Trim(filter.substr(0, semi));
        if (!one.empty()) {
            out.emplace_back(one);
            forms = forms || equalsNoCase(one, "*.FRM");
        }
        filter = semi == std::string_view::npos ? std::string_view() : filter.substr(semi + 1);
    }
    // Added after the loop, so they come last and once, even if *.FRM is named twice.
    if (forms) {
        for (const char *p : kFormLike)
            out.emplace_back(p);
    }
    return out;
}

bool matchesPatterns(std::string_view name, const std::vector<std::string> &patterns)
{
    for (const std::string &p : patterns) {
        // "*.*" is tested apart because globMatch would insist on a dot and refuse "Makefile". An
        // empty pattern list matches nothing.
        if (p == "*.*" || globMatch(p, name))
            return true;
    }
    return false;
}

std::string pathInFolder(std::string_view folder, std::string_view name)
{
    std::string out(Trim(folder));
    // An empty folder gives "/" + name, a path in the root and not a relative one.
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

} // namespace tovrik
