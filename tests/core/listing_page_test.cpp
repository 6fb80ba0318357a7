#include "core/listing/pagelayout.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovrik;

namespace {

/// Pages as lists of (y, text).
class RecordingSurface : public PageSurface
{
public:
    int begin() override
    {
        pages.emplace_back();
        return 0;
    }
    int newPage() override
    {
        pages.emplace_back();
        return 0;
    }
    using PageSurface::drawText;
    int drawText(double y, std::string_view text, std::span<const InkRun>) override
    {
        pages.back().emplace_back(y, std::string(text));
        return 0;
    }
    int end() override
    {
        ++ended;
        return 0;
    }
    std::vector<std::vector<std::pair<double, std::string>>> pages;
    int ended = 0;
};

// CharHeight 200: a counted line is 250 twips.
PrinterMetrics metricsFor(double countedLines)
{
    return PrinterMetrics{9000, static_cast<int>(countedLines * 250), 100, 200};
}

struct CapacityCase
{
    const char *name;
    PrinterMetrics metrics;
    int tMargin;
    int expected;
};
std::ostream &operator<<(std::ostream &out, const CapacityCase &c) { return out << c.name; }
class Capacity : public testing::TestWithParam<CapacityCase> {};

TEST_P(Capacity, RoundsHalfToEven)
{
    const auto &c = GetParam();
    EXPECT_EQ(LinesPerPage(c.metrics, c.tMargin), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Capacity, testing::Values(
    CapacityCase{"whole", metricsFor(61), 0, 60},
    CapacityCase{"half_down_to_even", metricsFor(61.5), 0, 60},
    CapacityCase{"half_up_to_even", metricsFor(62.5), 0, 62},
    CapacityCase{"above_half", metricsFor(61.6), 0, 61},
    // 10 mm = 567 twips = 2.268 counted lines.
    CapacityCase{"top_margin", metricsFor(61), 10, 58},
    CapacityCase{"negative_margin_is_none", metricsFor(61), -10, 60}));

struct Printer
{
    explicit Printer(double countedLines, bool procPage = true, int tMargin = 0)
        : metrics(metricsFor(countedLines)), options(makeOptions(procPage, tMargin)),
          device(metrics, options, surface)
    {
        EXPECT_EQ(device.startJob(), 0);
        EXPECT_EQ(device.prepareItem(), 0);
    }
    static OptionSettings makeOptions(bool procPage, int tMargin)
    {
        OptionSettings o;
        o.ProcPage = procPage;
        o.TMargin = static_cast<std::int16_t>(tMargin);
        return o;
    }
    void lines(int n, const std::string &text = "x")
    {
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(test::emitJoined(device, text), 0);
    }
    PrinterMetrics metrics;
    OptionSettings options;
    RecordingSurface surface;
    PagedDevice device;
};

TEST(PagedDevice, SinglePieceLinesFillAPageExactly)
{
    Printer p(61); // 60 lines a page
    p.lines(61);
    ASSERT_EQ(p.surface.pages.size(), 2u);
    EXPECT_EQ(p.surface.pages[0].size(), 60u);
    EXPECT_EQ(p.surface.pages[1].size(), 1u);
    // Each line 1.25 CharHeight below the last; the first at the top edge with TMargin 0.
    EXPECT_DOUBLE_EQ(p.surface.pages[0][0].first, 0);
    EXPECT_DOUBLE_EQ(p.surface.pages[0][1].first, 250);
    EXPECT_DOUBLE_EQ(p.surface.pages[1][0].first, 0);
}

TEST(PagedDevice, FoldedLineCountsItsPiecesAndLowersTheCapacity)
{
    Printer p(61);
    p.lines(9);
    ASSERT_EQ(p.device.PageLine(), 10);
    ASSERT_EQ(p.device.linesPerPage(), 60);
    EXPECT_EQ(test::emitJoined(p.device, "a\r\n b\r\n c"), 0);
    EXPECT_EQ(p.device.PageLine(), 13);
    EXPECT_EQ(p.device.linesPerPage(), 58);
    const auto &page = p.surface.pages[0];
    ASSERT_EQ(page.size(), 12u);
    // Pieces one CharHeight apart, the gap only after the last.
    EXPECT_DOUBLE_EQ(page[9].first, 9 * 250);
    EXPECT_DOUBLE_EQ(page[10].first, 9 * 250 + 200);
    EXPECT_EQ(page[11].second, " c");
    EXPECT_DOUBLE_EQ(p.device.position(), 9 * 250 + 600 + 50);
}

TEST(PagedDevice, FoldedLineAtTheFootStartsANewPage)
{
    Printer p(61);
    p.lines(58); // PageLine 59 of 60: two counted lines left
    EXPECT_EQ(test::emitJoined(p.device, "a\r\n b\r\n c"), 0);
    ASSERT_EQ(p.surface.pages.size(), 2u);
    EXPECT_EQ(p.surface.pages[0].size(), 58u);
    ASSERT_EQ(p.surface.pages[1].size(), 3u);
    EXPECT_DOUBLE_EQ(p.surface.pages[1][0].first, 0);
    for (const auto &page : p.surface.pages)
        for (const auto &line : page)
            EXPECT_LE(line.first + p.metrics.CharHeight, p.metrics.PageHeight);
}

TEST(PagedDevice, LineLongerThanAPageNeverPrintsBelowIt)
{
    Printer p(5); // 4 lines a page, 6 physical lines of CharHeight
    std::string line = "0";
    for (int i = 1; i < 15; ++i)
        line += "\r\n " + std::to_string(i);
    EXPECT_EQ(test::emitJoined(p.device, line), 0);
    int printed = 0;
    for (const auto &page : p.surface.pages) {
        for (const auto &l : page) {
            EXPECT_LE(l.first + p.metrics.CharHeight, p.metrics.PageHeight);
            ++printed;
        }
    }
    EXPECT_EQ(printed, 15);
}

TEST(PagedDevice, PagePerProcedure)
{
    Printer p(61, true, 10);
    p.lines(3, "first");
    EXPECT_EQ(p.device.endOfItem(), 0);
    EXPECT_EQ(p.device.prepareItem(), 0);
    p.lines(2, "second");
    EXPECT_EQ(p.device.endOfItem(), 0);
    // An item with no lines, then the end: no blank sheet for either.
    EXPECT_EQ(p.device.prepareItem(), 0);
    EXPECT_EQ(p.device.endOfItem(), 0);
    EXPECT_EQ(p.device.finishJob(), 0);
    ASSERT_EQ(p.surface.pages.size(), 2u);
    EXPECT_EQ(p.surface.pages[1][0].second, "second");
    EXPECT_DOUBLE_EQ(p.surface.pages[1][0].first, 10 * TwipsPerMm);
    EXPECT_EQ(p.device.pagesUsed(), 2);
    EXPECT_EQ(p.surface.ended, 1);
}

TEST(PagedDevice, ItemGapWithoutPagePerProcedure)
{
    Printer p(61, false);
    p.lines(3);
    EXPECT_EQ(p.device.endOfItem(), 0);
    EXPECT_EQ(p.device.PageLine(), 6); // 4 + the gap's 2
    EXPECT_DOUBLE_EQ(p.device.position(), 3 * 250 + 500);
    // An item with nothing in it adds no second gap.
    EXPECT_EQ(p.device.prepareItem(), 0);
    EXPECT_EQ(p.device.endOfItem(), 0);
    EXPECT_EQ(p.device.PageLine(), 6);
    EXPECT_EQ(p.device.prepareItem(), 0);
    p.lines(1, "next");
    ASSERT_EQ(p.surface.pages.size(), 1u);
    EXPECT_DOUBLE_EQ(p.surface.pages[0][3].first, 1250);
}

TEST(PagedDevice, AbortEndsTheDocumentOnce)
{
    Printer p(61);
    p.lines(2);
    p.device.abortJob();
    p.device.abortJob();
    EXPECT_EQ(p.surface.ended, 1);
}

} // namespace
