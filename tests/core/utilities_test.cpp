#include "core/programstate.h"
#include "core/text/utilities.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovrik;

TEST(StripCrLf, RemovesEveryLineBreakCharacter)
{
    EXPECT_EQ(StripCrLf("\r\n\r\r\n"), "");
    EXPECT_EQ(StripCrLf("a\rb\nc\r\n"), "abc");
    EXPECT_EQ(StripCrLf("\x95\x5C"), "\x95\x5C");
}

TEST(TabsToSpaces, ReplacesEachTabByOneSpace)
{
    std::string s = "\ta\tb\t";
    TabsToSpaces(s);
    EXPECT_EQ(s, " a b ");
}

struct FindLastCase
{
    const char *name;
    std::string_view s;
    int start;
    std::string_view t;
    std::size_t expected;
};
std::ostream &operator<<(std::ostream &out, const FindLastCase &c) { return out << c.name; }

class FindLastTest : public testing::TestWithParam<FindLastCase> {};

TEST_P(FindLastTest, FindsLastWholeCharacterMatch)
{
    const auto &c = GetParam();
    EXPECT_EQ(FindLast(c.s, c.start, c.t), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindLastTest, testing::Values(
    FindLastCase{"windows_path", "C:\\VB\\SAMPLE\\A.FRM", 0, "\\", 13},
    FindLastCase{"native_path", "/home/u/vb/a.frm", 0, "/", 11},
    FindLastCase{"none", "A.FRM", 0, "\\", 0},
    FindLastCase{"trail_byte_is_no_backslash", "C:\\\x95\x5C.FRM", 0, "\\", 3},
    FindLastCase{"from_start", "a\\b\\c", 3, "\\", 2},
    FindLastCase{"start_beyond_end", "a\\b", 99, "\\", 2},
    FindLastCase{"longer_t", "abcabc", 0, "bc", 5},
    FindLastCase{"empty_t", "abc", 0, "", 0}));

TEST(FileExists, TrueOnlyForReadableRegularFiles)
{
    test::ScratchDir dir;
    EXPECT_TRUE(FileExists(dir.write("a.txt", "x")));
    EXPECT_TRUE(FileExists(dir.write("empty.txt", "")));
    EXPECT_FALSE(FileExists(dir.path("missing.txt")));
    EXPECT_FALSE(FileExists(dir.path("no/such/file")));
    EXPECT_FALSE(FileExists(dir.path())) << "a folder is not a file";
}

TEST(IfElse, PicksByNonZeroCondition)
{
    EXPECT_EQ(IfElse(-1, 1, 2), 1);
    EXPECT_EQ(IfElse(1, 1, 2), 1);
    EXPECT_EQ(IfElse(0, 1, 2), 2);
    EXPECT_EQ(IfElse<std::string>(0, "a", "b"), "b");
}

struct WrapCase
{
    const char *name;
    int pageColumns;   // PageWidth in "@" widths
    bool listNo;
    int indent;
    int extra;
    std::string text;
    std::string expected;
    int pieces;
};
std::ostream &operator<<(std::ostream &out, const WrapCase &c) { return out << c.name; }

class WrapLineTest : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapLineTest, CutsByColumns)
{
    const auto &c = GetParam();
    ProgramState state;
    state.printer.CharWidth = 120;
    state.printer.PageWidth = c.pageColumns * 120 + 50; // the fraction is dropped
    state.options.ListNo = c.listNo;
    std::int16_t pieces = -1;
    EXPECT_EQ(WrapLine(state, c.text, static_cast<std::int16_t>(c.indent),
                       static_cast<std::int16_t>(c.extra), pieces),
              c.expected);
    EXPECT_EQ(pieces, c.pieces);
}

const std::string kJa = "\x93\xFA\x96\x7B"; // 日本: four columns

INSTANTIATE_TEST_SUITE_P(Cases, WrapLineTest, testing::Values(
    WrapCase{"fits", 10, false, 0, 0, "abcdefghij", "abcdefghij", 1},
    WrapCase{"empty", 10, false, 0, 0, "", "", 1},
    WrapCase{"exactly_two_pieces", 4, false, 0, 0, "abcdefgh", "abcd\r\nefgh", 2},
    WrapCase{"indent_on_continuations", 6, false, 2, 0, "abcdefgh", "abcd\r\n  efgh", 2},
    WrapCase{"line_numbers_take_nine", 13, true, 0, 0, "abcdefgh", "abcd\r\nefgh", 2},
    WrapCase{"extra_columns", 6, false, 0, 2, "abcdef", "abcd\r\nef", 2},
    WrapCase{"longer_than_w_but_under_page_is_cut", 10, false, 0, 2, "abcdefghi",
             "abcdefgh\r\ni", 2},
    WrapCase{"double_byte_counts_two", 4, false, 0, 0, kJa + "a", kJa.substr(0, 4) + "\r\na", 2},
    WrapCase{"never_splits_a_double_byte_char", 3, false, 0, 0, "a" + kJa,
             "a" + kJa.substr(0, 2) + "\r\n" + kJa.substr(2), 2},
    WrapCase{"width_below_one_is_one", 2, true, 0, 0, "abc", "a\r\nb\r\nc", 3},
    WrapCase{"wide_char_in_width_one", 1, false, 0, 0, kJa, kJa.substr(0, 2) + "\r\n" + kJa.substr(2),
             2}));

TEST(WrapLine, UnknownMetricsLeaveTheLineWhole)
{
    ProgramState state; // CharWidth 0: no printer measured
    std::int16_t pieces = 0;
    EXPECT_EQ(WrapLine(state, std::string(500, 'x'), 0, 0, pieces), std::string(500, 'x'));
    EXPECT_EQ(pieces, 1);
}
