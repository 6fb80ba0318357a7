#include "core/source/findlogic.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace tovrik;

namespace {
using History = std::vector<std::string>;

constexpr long kNotFound = -1;

// Two occurrences of "Dim", at 5 and 11, after a Japanese comment line.
const std::u16string kTwoDims = u"' 宣言\nDim a\nDim b\n";

/// Clicks the search button a few times the way the dialog does: the target keeps its
/// selection between clicks, the dialog keeps SearchPos only while it stays open, which
/// it does with repeat on; otherwise it is opened afresh for the next click.
std::vector<long> clickSearch(std::u16string_view text, std::u16string_view s, std::size_t caret,
                              bool fromTop, bool repeat, int clicks)
{
    std::vector<long> selections;
    std::size_t selectionStart = caret;
    std::size_t searchPos = 0;
    for (int i = 0; i < clicks; ++i) {
        if (!repeat)
            searchPos = 0;
        const FindStep step = findInText(text, s, selectionStart, searchPos, fromTop, repeat, true);
        searchPos = step.searchPos;
        if (step.found) {
            EXPECT_EQ(step.selStart + 1, step.searchPos);
            EXPECT_EQ(step.selLength, s.size());
            selectionStart = step.selStart;
            selections.push_back(static_cast<long>(step.selStart));
        } else {
            EXPECT_EQ(step.searchPos, 0u);
            selections.push_back(kNotFound);
        }
    }
    return selections;
}

struct SwitchCase
{
    const char *name;
    bool fromTop;
    bool repeat;
    std::size_t caret;
    std::vector<long> selections; ///< per click: start of the selection, or kNotFound
};
std::ostream &operator<<(std::ostream &out, const SwitchCase &c) { return out << c.name; }

class FindSwitches : public testing::TestWithParam<SwitchCase> {};

struct FindCase
{
    const char *name;
    std::u16string_view text;
    std::u16string_view s;
    std::size_t searchPos;
    bool matchCase;
    std::size_t expected;
};
std::ostream &operator<<(std::ostream &out, const FindCase &c) { return out << c.name; }

class FindFrom : public testing::TestWithParam<FindCase> {};
} // namespace

TEST(FindHistory, FirstStringTakesTheEmptyElement)
{
    History history{std::string()};
    EXPECT_TRUE(FillHistory(history).empty());
    AddToHistory(history, "Dim");
    EXPECT_EQ(history, History{"Dim"});
    EXPECT_EQ(FillHistory(history), History{"Dim"});
}

TEST(FindHistory, KnownStringsStayWhereTheyAre)
{
    History history{std::string()};
    for (const char *s : {"Dim", "Sub", "Dim", "End", "Sub"})
        AddToHistory(history, s);
    EXPECT_EQ(history, (History{"Dim", "Sub", "End"}));
    EXPECT_EQ(FillHistory(history), (History{"End", "Sub", "Dim"}));
}

TEST(FindHistory, ComparesExactly)
{
    // "\x8c\x9f\x8d\xf5" is 検索 in CP932.
    History history{"Dim", "\x8c\x9f\x8d\xf5"};
    EXPECT_TRUE(InHistory(history, "Dim"));
    EXPECT_FALSE(InHistory(history, "dim"));
    EXPECT_FALSE(InHistory(history, "Di"));
    EXPECT_TRUE(InHistory(history, "\x8c\x9f\x8d\xf5"));
    AddToHistory(history, "dim");
    EXPECT_EQ(history, (History{"Dim", "\x8c\x9f\x8d\xf5", "dim"}));
}

TEST(FindHistory, EmptyElementAmongOthersIsNotFresh)
{
    // Only a history of exactly one empty element means nothing was searched yet.
    History history{std::string(), "Sub"};
    AddToHistory(history, "Dim");
    EXPECT_EQ(history, (History{"", "Sub", "Dim"}));
    EXPECT_EQ(FillHistory(history), (History{"Dim", "Sub", ""}));
}

TEST_P(FindFrom, GivesOneBasedPosition)
{
    const auto &c = GetParam();
    EXPECT_EQ(findFrom(c.text, c.s, c.searchPos, c.matchCase), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindFrom,
    testing::Values(
        FindCase{"at the very start", u"Dim a", u"Dim", 0, true, 1},
        FindCase{"start is inclusive", u"a Dim", u"Dim", 2, true, 3},
        FindCase{"passed over", u"a Dim", u"Dim", 3, true, 0},
        FindCase{"case kept", u"dim a: Dim b", u"Dim", 0, true, 8},
        FindCase{"case ignored", u"dim a: Dim b", u"Dim", 0, false, 1},
        FindCase{"case ignored in the pattern", u"Dim a", u"dIM", 0, false, 1},
        FindCase{"full-width case ignored", u"' ＤＩＭ", u"ｄｉｍ", 0, false, 3},
        FindCase{"full-width case kept", u"' ＤＩＭ", u"ｄｉｍ", 0, true, 0},
        // Only the two Latin alphabets fold; half-width and full-width stay apart.
        FindCase{"full-width is not ASCII", u"' ＤＩＭ", u"DIM", 0, false, 0},
        FindCase{"accented letters stay", u"Ä", u"ä", 0, false, 0},
        FindCase{"kanji after kana", u"かな漢字", u"漢字", 1, true, 3},
        FindCase{"half-width kana", u"ｶﾅ カナ", u"カナ", 0, false, 4},
        FindCase{"at the end", u"abc", u"c", 2, true, 3},
        FindCase{"start past the end", u"abc", u"c", 5, true, 0},
        FindCase{"longer than the rest", u"abc", u"bcd", 0, true, 0},
        FindCase{"empty string", u"abc", u"", 0, true, 0},
        FindCase{"empty text", u"", u"a", 0, true, 0}));

TEST_P(FindSwitches, SelectsInTurn)
{
    const auto &c = GetParam();
    EXPECT_EQ(clickSearch(kTwoDims, u"Dim", c.caret, c.fromTop, c.repeat, 4), c.selections);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, FindSwitches,
    testing::Values(
        // From the caret, inclusive: the match just selected is found again.
        SwitchCase{"caret, once, before both", false, false, 0, {5, 5, 5, 5}},
        SwitchCase{"caret, once, between", false, false, 8, {11, 11, 11, 11}},
        SwitchCase{"caret, once, after both", false, false, 14, {-1, -1, -1, -1}},
        // Repeat steps past the selection; it does not wrap round.
        SwitchCase{"caret, repeat", false, true, 0, {5, 11, -1, -1}},
        SwitchCase{"caret, repeat, on a match", false, true, 5, {11, -1, -1, -1}},
        // A fresh dialog searches from the top wherever the caret is.
        SwitchCase{"top, once", true, false, 8, {5, 5, 5, 5}},
        // Going on from the previous match; after a miss the top again.
        SwitchCase{"top, repeat", true, true, 14, {5, 11, -1, 5}}));

TEST(FindInText, FindsJapaneseCaseInsensitively)
{
    const std::u16string text = u"' 検索文字列：ｓｔｒｆｉｎｄ\nDim 検索 As String\n";
    const FindStep step = findInText(text, u"ＳＴＲＦＩＮＤ", 0, 0, false, false, false);
    EXPECT_TRUE(step.found);
    EXPECT_EQ(step.selStart, 8u);
    EXPECT_EQ(step.selLength, 7u);

    const FindStep next = findInText(text, u"検索", 2, 0, false, true, true);
    EXPECT_TRUE(next.found);
    EXPECT_EQ(next.selStart, 20u);
    EXPECT_EQ(next.selLength, 2u);
}
