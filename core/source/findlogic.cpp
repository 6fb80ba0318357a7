/*
 * Searches UTF-16 text for a string and keeps a list of earlier search strings. It holds no state
 * itself: the caller passes in the history and the previous position. findInText picks the start
 * and findFrom scans from there, giving a 1-based position so that 0 can mean no match.
 */
#include "core/source/findlogic.h"

#include "core/text/sjistext.h"

#include <algorithm>

namespace tovrik {

namespace {
char16_t upperCased(char16_t c)
{
    return static_cast<char16_t>(foldLetterUpper(c));
}

bool sameChar(char16_t a, char16_t b, bool matchCase)
{
    return matchCase ? a == b : upperCased(a) == upperCased(b);
}
} // namespace

bool InHistory(const std::vector<std::string> &history, std::string_view s)
{
    return std::find(history.begin(), history.end(), s) != history.end();
}

void AddToHistory(std::vector<std::string> &history, std::string_view s)
{
    if (InHistory(history, s))
        return;
    // A fresh history is one empty string, so adding an empty string has already returned above.
    if (history.size() == 1 && history.front().empty())
        history.front() = s;
    else
        history.emplace_back(s);
}

std::vector<std::string> FillHistory(const std::vector<std::string> &history)
{
    if (history.size() == 1 && history.front().empty())
        return {};
    return {history.rbegin(), history.rend()};
}

std::size_t findFrom(std::u16string_view text, std::u16string_view s, std::size_t searchPos,
                     bool matchCase)
{
    // This must precede the iterator arithmetic below, which is undefined past the end of text.
    if (s.empty() || searchPos >= text.size())
        return 0;
    const auto from = text.begin() + static_cast<std::ptrdiff_t>(searchPos);
    const auto hit =
        std::search(from, text.end(), s.begin(), s.end(),
                    [matchCase](char16_t a, char16_t b) { return sameChar(a, b, matchCase); });
    if (hit == text.end())
        return 0;
    return static_cast<std::size_t>(hit - text.begin()) + 1;
}

FindStep findInText(std::u16string_view text, std::u16string_view s, std::size_t selectionStart,
                    std::size_t searchPos, bool fromTop, bool repeat, bool matchCase)
{
    // A 1-based match position is also the 0-based index just after the match's first character.
    // For "aa" in "aaa", searchPos 0 gives 1, and searching on from 1 gives 2, an overlapping
    // match.
    if (!fromTop)
        searchPos = selectionStart + (repeat ? 1 : 0);
    FindStep step;
    step.searchPos = findFrom(text, s, searchPos, matchCase);
    step.found = step.searchPos != 0;
    if (step.found) {
        step.selStart = step.searchPos - 1;
        step.selLength = s.size();
    }
    return step;
}

} // namespace tovrik
