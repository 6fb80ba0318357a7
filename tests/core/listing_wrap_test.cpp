/*
 * Checks how a listing line is cut to the page and how its tabs are widened, both counted in
 * columns rather than bytes. WrapLine works out the width from the printer's metrics, less the
 * indent, the extra columns and the line number, and fills a vector of views. Tables of cases give
 * the expected pieces as one string with CR LF between them, which piecesOf splits for the
 * comparison.
 */
#include "core/listing/wrapline.h"
#include "core/programstate.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovrik;

namespace {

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
    PrinterMetrics metrics;
    metrics.CharWidth = 120;
    // 10 columns give 1250, and 1250 / 120 is 10 with 50 left over, too little for another column.
    metrics.PageWidth = c.pageColumns * 120 + 50; // the fraction is dropped
    OptionSettings options;
    options.ListNo = c.listNo;
    // A string_view owns no bytes; the text it points into has to outlive it, as c.text does.
    std::vector<std::string_view> pieces;
    WrapLine(metrics, options, c.text, c.indent, c.extra, pieces);
    EXPECT_EQ(pieces, test::piecesOf(c.expected));
    // Counted apart from piecesOf, so an empty line must really give one piece, not none.
    EXPECT_EQ(static_cast<int>(pieces.size()), c.pieces);
}

const std::string kJa = "\x93\xFA\x96\x7B"; // 日本: four columns

// With line numbers, 13 columns leave 13 - 9 = 4, and 2 would leave -7, which is raised to 1. A
// character wider than the whole piece still gets a piece to itself, so the cutting moves on.
INSTANTIATE_TEST_SUITE_P(Cases, WrapLineTest, testing::Values(
    WrapCase{"fits", 10, false, 0, 0, "abcdefghij", "abcdefghij", 1},
    WrapCase{"empty", 10, false, 0, 0, "", "", 1},
    WrapCase{"exactly_two_pieces", 4, false, 0, 0, "abcdefgh", "abcd\r\nefgh", 2},
    // The indent narrows every piece; the builder puts it in front of the later ones.
    WrapCase{"indent_narrows_the_pieces", 6, false, 2, 0, "abcdefgh", "abcd\r\nefgh", 2},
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
    const std::string line(500, 'x');
    // CharWidth 0: no printer measured
    std::vector<std::string_view> pieces;
    WrapLine(PrinterMetrics{}, OptionSettings{}, line, 0, 0, pieces);
    EXPECT_EQ(pieces, std::vector<std::string_view>{line});
}

struct FoldCase
{
    const char *name;
    int width; // columns a piece may take
    Encoding encoding;
    std::string text;
    std::string expected;
};
std::ostream &operator<<(std::ostream &out, const FoldCase &c) { return out << c.name; }

class FoldPlace : public testing::TestWithParam<FoldCase> {};

TEST_P(FoldPlace, AtASpaceOrOperatorNearTheEdgeByColumns)
{
    const auto &c = GetParam();
    // Width 30 gives 3000 units at 100 a column, so exactly 30 columns. Line numbers are turned
    // off below, as they would take nine of them.
    const PrinterMetrics metrics{c.width * 100, 10000, 100, 200};
    OptionSettings options;
    options.ListNo = false;
    std::vector<std::string_view> pieces;
    WrapLine(metrics, options, c.text, 0, 0, pieces, c.encoding);
    EXPECT_EQ(pieces, test::piecesOf(c.expected));
}

// "Call Foo(alpha, beta) + " is 24 columns, between 10 and 30, so the fold comes after its last
// space. In "a b" and forty x the space is at column 2, out of reach, so the first piece takes 3 +
// 27 = 30 columns and 13 remain.
INSTANTIATE_TEST_SUITE_P(Cases, FoldPlace, testing::Values(
    // Width 30: a fold may come back as far as column 10.
    FoldCase{"after_the_last_space_in_reach", 30, Encoding::Cp932,
             "Call Foo(alpha, beta) + gamma_delta_epsilon",
             "Call Foo(alpha, beta) + \r\ngamma_delta_epsilon"},
    FoldCase{"after_an_operator", 30, Encoding::Cp932,
             std::string(25, 'y') + "=" + std::string(20, 'z'),
             std::string(25, 'y') + "=\r\n" + std::string(20, 'z')},
    FoldCase{"space_out_of_reach_cuts_at_the_width", 30, Encoding::Cp932,
             "a b" + std::string(40, 'x'),
             "a b" + std::string(27, 'x') + "\r\n" + std::string(13, 'x')},
    FoldCase{"a_line_that_fits_is_not_folded_at_its_spaces", 30, Encoding::Cp932,
             "a = b + c", "a = b + c"},
    // 日本語 in UTF-8: three bytes, two columns each.
    FoldCase{"utf8_wide_takes_two_columns", 5, Encoding::Utf8,
             "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
             "\xE6\x97\xA5\xE6\x9C\xAC\r\n\xE8\xAA\x9E"},
    // é: two bytes, one column; six of them fit six columns.
    FoldCase{"utf8_narrow_takes_one_column", 6, Encoding::Utf8,
             "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
             "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
    // 你好 in CP936.
    FoldCase{"cp936_double_byte_never_split", 3, Encoding::Cp936, "\xC4\xE3\xBA\xC3",
             "\xC4\xE3\r\n\xBA\xC3"}));

struct TabCase
{
    const char *name;
    Encoding encoding;
    std::string line;
    std::string expected;
};
std::ostream &operator<<(std::ostream &out, const TabCase &c) { return out << c.name; }

class TabStops : public testing::TestWithParam<TabCase> {};

TEST_P(TabStops, EveryEightColumns)
{
    const auto &c = GetParam();
    // Shows that the result is appended, and that columns are counted from the start of the line:
    // a leading tab still gives 8 spaces after these four characters.
    std::string out = "kept";
    expandTabs(c.encoding, c.line, out);
    EXPECT_EQ(out, "kept" + c.expected);
}

// In "ab\x93\xFA" "cd\tx\ty" the text before the first tab takes 2 + 2 + 2 = 6 columns, so that
// tab gives 2 spaces; x is the ninth column and the next tab gives 7. The literal is split because
// c and d are hex digits and would be read as part of \xFA.
INSTANTIATE_TEST_SUITE_P(Cases, TabStops, testing::Values(
    TabCase{"leading", Encoding::Cp932, "\tx", std::string(8, ' ') + "x"},
    TabCase{"to_the_next_stop", Encoding::Cp932, "ab\tc", "ab" + std::string(6, ' ') + "c"},
    TabCase{"at_a_stop_a_whole_stop", Encoding::Cp932, "12345678\tx",
            "12345678" + std::string(8, ' ') + "x"},
    TabCase{"two", Encoding::Cp932, "\t\tx", std::string(16, ' ') + "x"},
    TabCase{"after_a_double_byte_char", Encoding::Cp932, "\x93\xFA\tx",
            "\x93\xFA" + std::string(6, ' ') + "x"},
    TabCase{"after_a_wide_utf8_char", Encoding::Utf8, "\xE6\x97\xA5\tx",
            "\xE6\x97\xA5" + std::string(6, ' ') + "x"},
    TabCase{"after_a_narrow_utf8_char", Encoding::Utf8, "\xC3\xA9\tx",
            "\xC3\xA9" + std::string(7, ' ') + "x"},
    TabCase{"ascii_around_a_double_byte_char", Encoding::Cp932, "ab\x93\xFA" "cd\tx\ty",
            "ab\x93\xFA" "cd" + std::string(2, ' ') + "x" + std::string(7, ' ') + "y"},
    TabCase{"none", Encoding::Cp932, "a b", "a b"}));

} // namespace
