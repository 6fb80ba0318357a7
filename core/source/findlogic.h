#pragma once
// The find dialog without its widgets: the history of searched strings and one search
// step over the target's text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

/// Whether s is one of the history's strings, compared exactly (CP932 bytes).
bool InHistory(const std::vector<std::string> &history, std::string_view s);

/// Adds s unless it is there already; a known string keeps its place. The single empty
/// element of a fresh history is taken by the first string.
void AddToHistory(std::vector<std::string> &history, std::string_view s);

/// The history as the combo box lists it, newest first; empty for a fresh history.
std::vector<std::string> FillHistory(const std::vector<std::string> &history);

/// The 1-based position of the first s in text that starts at or after character
/// searchPos + 1, or 0. Without matchCase, ASCII and full-width Latin letters match
/// either case; no other character is folded. An empty s is never found.
std::size_t findFrom(std::u16string_view text, std::u16string_view s, std::size_t searchPos,
                     bool matchCase);

/// What one click on the search button leaves behind.
struct FindStep
{
    std::size_t searchPos = 0; ///< 1-based start of the match, 0 when none
    bool found = false;
    std::size_t selStart = 0; ///< 0-based, to select in the target
    std::size_t selLength = 0;
};

/// One search. Unless fromTop, it starts at the target's selection (0-based; the caret
/// when nothing is selected), one further on with repeat so the current match is passed
/// over. With fromTop, it goes on after the dialog's previous match (searchPos), which is
/// the top of the text for a dialog just opened.
FindStep findInText(std::u16string_view text, std::u16string_view s, std::size_t selectionStart,
                    std::size_t searchPos, bool fromTop, bool repeat, bool matchCase);

} // namespace tovrik
