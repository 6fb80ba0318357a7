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
    metrics.PageWidth = c.pageColumns * 120 + 50; // the fraction is dropped
    OptionSettings options;
    options.ListNo = c.listNo;
    std::vector<std::string_view> pieces;
    WrapLine(metrics, options, c.text, c.indent, c.extra, pieces);
    EXPECT_EQ(pieces, test::piecesOf(c.expected));
    EXPECT_EQ(static_cast<int>(pieces.size()), c.pieces);
}

const std::string kJa = "\x93\xFA\x96\x7B"; // 日本: four columns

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

} // namespace
