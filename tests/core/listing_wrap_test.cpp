#include "core/listing/wrapline.h"
#include "core/programstate.h"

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
    std::size_t pieces;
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
    std::size_t pieces = 0;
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
    std::size_t pieces = 0;
    EXPECT_EQ(WrapLine(state, std::string(500, 'x'), 0, 0, pieces), std::string(500, 'x'));
    EXPECT_EQ(pieces, 1u);
}

} // namespace
