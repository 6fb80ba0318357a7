#include "core/listing/listing.h"
#include "core/listing/pagelayout.h"
#include "core/listing/wrapline.h"
#include "core/programstate.h"
#include "core/settings/optionrules.h"
#include "core/settings/settingsfile.h"
#include "core/text/errors.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tovrik;

namespace {

// ---- The margins a page takes ---------------------------------------------------------------

/// An A4 page at a printer's narrow margins, with "@" of the 9-point Gothic font.
constexpr PrinterMetrics kNarrowA4{11500, 16439, 90, 194};

struct RangeCase
{
    const char *name;
    PrinterMetrics page;
    int top;
    int left;
};
std::ostream &operator<<(std::ostream &out, const RangeCase &c)
{
    return out << c.name;
}

class Range : public testing::TestWithParam<RangeCase>
{
};

TEST_P(Range, LeavesTwentyColumnsAndFiveLines)
{
    const auto &c = GetParam();
    EXPECT_EQ(largestMargin(c.page, MarginSide::Top), c.top);
    EXPECT_EQ(largestMargin(c.page, MarginSide::Left), c.left);
    for (const auto &[side, largest] :
         {std::pair{MarginSide::Top, c.top}, std::pair{MarginSide::Left, c.left}}) {
        EXPECT_TRUE(marginAllowed(c.page, side, 0));
        EXPECT_TRUE(marginAllowed(c.page, side, largest));
        EXPECT_FALSE(marginAllowed(c.page, side, largest + 1));
        EXPECT_FALSE(marginAllowed(c.page, side, -1));
        EXPECT_FALSE(marginAllowed(c.page, side, -32768));
    }
}

// Worked by hand: columns = PageWidth / CharWidth, less LMargin * 56.7 / CharWidth whole;
// lines = (PageHeight - TMargin * 56.7) / (1.25 CharHeight) - 1, rounded half to even.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Pages, Range, testing::Values(
    // 127 columns and 66.8 lines: 107 "@" in 171 mm (107.7); 4.58 lines at 266 mm.
    RangeCase{"a4_pdf", kNarrowA4, 266, 171},
    // The A4 PDF page, 10740 x 15680 twips, 119 columns: 99 "@" in 158 mm (99.5); 4.51
    // lines at 253 mm.
    RangeCase{"not_measured_is_the_a4_pdf", PrinterMetrics{}, 253, 158},
    RangeCase{"width_unknown_is_the_a4_pdf", PrinterMetrics{11500, 16439, 0, 194}, 253, 158},
    // 30 columns, 11 lines: 10 "@" in 29 mm (10.96), 4.65 lines at 28 mm.
    RangeCase{"small", PrinterMetrics{4500, 3000, 150, 200}, 28, 29},
    // Exactly 20 columns and 5 lines without margins: only what takes less than one "@"
    // (2 mm of 150 twips) or less than half a line (4.55 lines at 2 mm) is left.
    RangeCase{"just_enough", PrinterMetrics{3000, 1500, 150, 200}, 2, 2},
    RangeCase{"too_small_for_any", PrinterMetrics{1500, 500, 150, 200}, 0, 0},
    // Wide enough that even 32767 mm leaves room.
    RangeCase{"vast", PrinterMetrics{100000000, 100000000, 10, 10}, 32767, 32767}));
// clang-format on

// The bound as the listing sees it: at the largest left margin a numbered line still folds
// into pieces of 10 or more, never one column.
TEST(Range, TheListingFoldsNoNarrowerThanTheBoundAllows)
{
    for (const PrinterMetrics &page : {kNarrowA4, PrinterMetrics{4500, 3000, 150, 200},
                                       PrinterMetrics{28521, 16439, 266, 194}}) {
        ProgramState state;
        state.printer = page;
        state.options.LMargin = static_cast<std::int16_t>(largestMargin(page, MarginSide::Left));
        const int indent = MarginChars(state.printer, state.options) + IndentExtra;
        EXPECT_GE(wrapWidth(state.printer, state.options, indent, 0),
                  kFewestPageColumns - IndentExtra - kNumberFieldWidth);
        EXPECT_GE(LinesPerPage(page, largestMargin(page, MarginSide::Top)), kFewestPageLines);
    }
}

TEST(Range, TheDialogsMessageNamesTheRange)
{
    EXPECT_EQ(marginRangeText(kNarrowA4, MarginSide::Top),
              "上マージンは 0～266 mm の範囲で指定してください。");
    EXPECT_EQ(marginRangeText(kNarrowA4, MarginSide::Left),
              "左マージンは 0～171 mm の範囲で指定してください。");
}

// ---- Margins from a hand-edited file ------------------------------------------------------

struct FileMarginCase
{
    const char *name;
    std::string file;
    std::int16_t top;
    std::int16_t left;
    std::vector<std::string> messages;
};
std::ostream &operator<<(std::ostream &out, const FileMarginCase &c)
{
    return out << c.name;
}

class FileMargins : public testing::TestWithParam<FileMarginCase>
{
};

TEST_P(FileMargins, PastThePageFallBackToZeroAndTheFileStays)
{
    const auto &c = GetParam();
    test::ScratchDir dir;
    ProgramState state;
    state.printer = PrinterMetrics{4500, 3000, 150, 200}; // 0 ... 28 top, 0 ... 29 left
    state.SettingsPath = dir.write(kSettingsFileName, c.file);
    const auto stamp = std::filesystem::last_write_time(state.SettingsPath);
    test::RecordingReporter reporter;
    state.options = LoadSettings(state.SettingsPath, state.FontNames, state.printer, reporter);

    EXPECT_EQ(state.options.TMargin, c.top);
    EXPECT_EQ(state.options.LMargin, c.left);
    std::vector<std::string> got;
    for (const Message &m : reporter.messages) {
        got.push_back(m.text);
        EXPECT_EQ(m.title, kAppTitle);
    }
    const std::string prefix = "設定ファイル " + state.SettingsPath + " の";
    std::vector<std::string> expected;
    for (const std::string &m : c.messages)
        expected.push_back(prefix + m);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(test::readBytes(state.SettingsPath), c.file);
    EXPECT_EQ(std::filesystem::last_write_time(state.SettingsPath), stamp);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, FileMargins, testing::Values(
    FileMarginCase{"largest_kept", "[Option]\nTMargin=28\nLMargin=29mm\n", 28, 29, {}},
    FileMarginCase{"past_the_page",
                   "[Option]\nTMargin=29\nLMargin=30\n", 0, 0,
                   {"上マージン 29 mm は 0～28 mm の範囲にないため、0 mm とします。",
                    "左マージン 30 mm は 0～29 mm の範囲にないため、0 mm とします。"}},
    FileMarginCase{"clipped_huge", "[Option]\nLMargin=99999\n", 0, 0,
                   {"左マージン 32767 mm は 0～29 mm の範囲にないため、0 mm とします。"}},
    FileMarginCase{"negative", "[Option]\nTMargin=-4\nLMargin=5\n", 0, 5,
                   {"上マージン -4 mm は 0～28 mm の範囲にないため、0 mm とします。"}}));
// clang-format on

} // namespace
