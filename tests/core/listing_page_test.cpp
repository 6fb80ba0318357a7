/*
 * Checks where lines, headers, bookmarks and page breaks land when a listing goes to paper or to a
 * text file. The layout tests feed lines straight to a PagedDevice in the order startJob,
 * prepareItem, lines, endOfItem, then finishJob or abortJob. The later ones run the whole of
 * PrintListing, with sections made up by a fetch function. Paper output ends in a
 * RecordingSurface, which keeps what was drawn so that positions can be compared in twips. Page
 * sizes are given in counted lines of 250 twips, so the expected numbers can be worked out by
 * hand.
 */
#include "core/listing/pagelayout.h"
#include "core/listing/textdevice.h"
#include "tests/support/listingsupport.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace tovrik;

namespace {

/// Pages as lists of (y, text).
class RecordingSurface : public PageSurface
{
public:
    // The first page is opened here and later ones by newPage, so the size of pages is the number
    // of sheets started, blank ones included.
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
    // A page must be open, since back() on an empty vector is undefined. The text and the runs are
    // copied because the views are only borrowed for the call. The using line above keeps the
    // base's other drawText overloads from being hidden by this one.
    int drawText(double y, std::string_view text, std::span<const InkRun> runs) override
    {
        pages.back().emplace_back(y, std::string(text));
        inks.emplace_back(runs.begin(), runs.end());
        return 0;
    }
    // The page number is the count of pages opened so far, so it starts at 1. A mark made before
    // its page is opened would be recorded on the page before.
    void mark(double y, const PageMark &m) override
    {
        marks.push_back({static_cast<int>(pages.size()), y, m.titleUtf8, m.level});
    }
    // A title is kept only if it comes before the first page; a later one leaves "too late", so a
    // plain comparison of the title also checks the order of calls.
    void setTitle(std::string_view utf8) override { title = pages.empty() ? utf8 : "too late"; }
    int end() override
    {
        ++ended;
        return 0;
    }
    struct Mark
    {
        int page;
        double y;
        std::string title;
        int level;
        // Lets whole lists of marks be compared at once. The y values are compared exactly, which
        // works because the expected ones are whole twips.
        bool operator==(const Mark &) const = default;
    };
    std::vector<std::vector<std::pair<double, std::string>>> pages;
    // One flat list over all pages, not one per page: with three draws a page, index 5 is the last
    // draw of the second page.
    std::vector<std::vector<InkRun>> inks; ///< each drawText's runs, in drawing order
    std::vector<Mark> marks;
    std::string title;
    int ended = 0;
};

// CharHeight 200: a counted line is 250 twips.
PrinterMetrics metricsFor(double countedLines)
{
    // The cast drops any fraction of a twip, but the fractional sizes used here come out whole:
    // 61.5 lines are 15375 twips and 61.6 are 15400.
    return PrinterMetrics{9000, static_cast<int>(countedLines * 250), 100, 200};
}

struct CapacityCase
{
    const char *name;
    PrinterMetrics metrics;
    int tMargin;
    int expected;
};
// GoogleTest prints a parameter through this operator, so a failure shows the case name instead of
// the raw bytes of the struct.
std::ostream &operator<<(std::ostream &out, const CapacityCase &c) { return out << c.name; }
class Capacity : public testing::TestWithParam<CapacityCase> {};

// One counted line is taken off before rounding. 61.5 lines give 60.5, which goes to the even 60,
// and 62.5 give 61.5, which goes to 62. Rounding first would give 61 for both. With the 10 mm
// margin, 61 - 2.268 - 1 = 57.732, which rounds to 58.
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

// A device with its job started and its first item prepared, ready to take lines. The device is
// declared last because members are built in declaration order and it is handed the three before
// it.
struct Printer
{
    explicit Printer(double countedLines, bool procPage = true, int tMargin = 0)
        : metrics(metricsFor(countedLines)), options(makeOptions(procPage, tMargin)),
          device(metrics, options, surface)
    {
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which a constructor
        // does not allow.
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

// The 61st line is one more than the page holds, so it must open the second page and start again
// at the top.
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

// PageLine starts at 1, so nine lines leave it at 10. A line of three pieces moves it on by three
// and takes two, one for each piece after the first, off the capacity: 60 becomes 58.
TEST(PagedDevice, FoldedLineCountsItsPiecesAndLowersTheCapacity)
{
    Printer p(61);
    p.lines(9);
    ASSERT_EQ(p.device.PageLine(), 10);
    ASSERT_EQ(p.device.linesPerPage(), 60);
    // Each CR LF in the text parts two pieces of one folded line, so this is one line in three
    // pieces and not three lines.
    EXPECT_EQ(test::emitJoined(p.device, "a\r\n b\r\n c"), 0);
    EXPECT_EQ(p.device.PageLine(), 13);
    EXPECT_EQ(p.device.linesPerPage(), 58);
    const auto &page = p.surface.pages[0];
    ASSERT_EQ(page.size(), 12u);
    // Pieces one CharHeight apart, the gap only after the last.
    EXPECT_DOUBLE_EQ(page[9].first, 9 * 250);
    EXPECT_DOUBLE_EQ(page[10].first, 9 * 250 + 200);
    EXPECT_EQ(page[11].second, " c");
    // Three pieces of 200 and one gap of 50 take 650 twips, so the next line starts at 2250 + 650
    // = 2900.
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
    // A line's y is its top edge, so its height is added before it is compared with the page's
    // lower edge.
    for (const auto &page : p.surface.pages)
        for (const auto &line : page)
            EXPECT_LE(line.first + p.metrics.CharHeight, p.metrics.PageHeight);
}

// The page is 1250 twips high, room for six pieces of 200. Fifteen pieces cannot fit on one page,
// so here the line has to be split, and the count at the end shows that no piece was lost.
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

// The page break after an item has to wait for the next line. If endOfItem or prepareItem opened
// the page at once, the empty third item would leave a blank third sheet.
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

// Without a page per item, a gap of two counted lines, 500 twips, parts the items. It counts in
// PageLine as well as in the position, so that the page does not overfill.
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

// The second call must find the document already over: ended stays at 1 and the surface is not
// closed twice.
TEST(PagedDevice, AbortEndsTheDocumentOnce)
{
    Printer p(61);
    p.lines(2);
    p.device.abortJob();
    p.device.abortJob();
    EXPECT_EQ(p.surface.ended, 1);
}

// The header takes two of the 60 counted lines, so 58 of the 59 lines fit on the first page and
// one goes to the second. Each page's record has one entry more than its body lines, for the
// header itself.
TEST(PagedDevice, HeaderHeadsEachPageAndTakesTwoLines)
{
    const PrinterMetrics metrics = metricsFor(61); // 60 counted lines, 58 under the header
    RecordingSurface surface;
    PagedDevice device(metrics, OptionSettings{}, surface);
    ListingJob job;
    job.pageHeader = true;
    job.titleUtf8 = "m.bas";
    job.runTimeUtf8 = "2026/01/02 03:04";
    // Set by hand, since the device is driven directly and no counting pass comes before it.
    job.pageTotal = 2;
    device.prepareJob(job);
    EXPECT_EQ(device.startJob(), 0);
    ListingItemInfo item;
    item.titleUtf8 = "m.bas";
    item.sectionUtf8 = "Main";
    EXPECT_EQ(device.prepareItem(item), 0);
    for (int i = 0; i < 59; ++i)
        EXPECT_EQ(test::emitJoined(device, "x"), 0);
    ASSERT_EQ(surface.pages.size(), 2u);
    ASSERT_EQ(surface.pages[0].size(), 59u);
    EXPECT_EQ(surface.pages[1].size(), 2u);
    EXPECT_EQ(surface.pages[0][0],
              (std::pair<double, std::string>{0, "m.bas  Main  2026/01/02 03:04  1 / 2"}));
    // The run covers the whole header: 5 + 2 + 4 + 2 + 16 + 2 + 5 = 36 bytes.
    EXPECT_EQ(surface.inks[0], (std::vector<InkRun>{{0, 36, Ink::Header}}));
    EXPECT_DOUBLE_EQ(surface.pages[0][1].first, 500);
    EXPECT_EQ(surface.pages[1][0].second, "m.bas  Main  2026/01/02 03:04  2 / 2");
    EXPECT_DOUBLE_EQ(surface.pages[1][1].first, 500);
    EXPECT_EQ(surface.title, "m.bas");
}

// A columns value of 0 means the width is not known, and a total of 0 leaves out the " / total"
// part.
struct HeaderCase
{
    const char *name;
    int columns;
    int total;
    std::string expected;
};
std::ostream &operator<<(std::ostream &out, const HeaderCase &c) { return out << c.name; }
class PageHeader : public testing::TestWithParam<HeaderCase> {};

// Widths are counted in columns, not bytes: each kanji takes two columns but three bytes in UTF-8.
// At 40 columns, 40 - 14 - 23 leaves 3 spaces. At 30 the parts do not fit, so two spaces are used
// and the header runs past the width.
TEST_P(PageHeader, PageNumberToTheRightWhenThereIsRoom)
{
    const auto &c = GetParam();
    ListingJob job;
    job.runTimeUtf8 = "2026/01/02 03:04";
    job.pageColumns = c.columns;
    job.pageTotal = c.total;
    ListingItemInfo item;
    item.titleUtf8 = "日本.bas";
    item.sectionUtf8 = "Sub1";
    EXPECT_EQ(pageHeaderText(job, item, 3), c.expected);
}

// "日本.bas  Sub1" takes 14 columns, "2026/01/02 03:04  3 / 9" 23.
INSTANTIATE_TEST_SUITE_P(Cases, PageHeader, testing::Values(
    HeaderCase{"right_aligned", 40, 9, "日本.bas  Sub1" + std::string(3, ' ') + "2026/01/02 03:04  3 / 9"},
    HeaderCase{"no_total", 40, 0, "日本.bas  Sub1" + std::string(7, ' ') + "2026/01/02 03:04  3"},
    HeaderCase{"too_narrow", 30, 9, "日本.bas  Sub1  2026/01/02 03:04  3 / 9"},
    HeaderCase{"width_unknown", 0, 9, "日本.bas  Sub1  2026/01/02 03:04  3 / 9"}));

/// A run of PrintListing onto a PagedDevice: texts by name, each of two lines.
struct PagedRun
{
    // Ten columns: the headers keep their two spaces.
    explicit PagedRun(double countedLines) : metrics(metricsFor(countedLines))
    {
        metrics.PageWidth = 1000;
    }

    ListingOutcome run(const std::vector<std::string> &items,
                       std::function<ListingMember(std::size_t)> member = {})
    {
        // The device lives for one run, but the surface belongs to the struct so that tests can
        // read it afterwards. A second run on the same object would add its pages after the first.
        PagedDevice device(metrics, options, surface);
        ListingRun r{options, metrics, busy, cancel, style};
        r.titleUtf8 = "f.bas";
        r.runTimeUtf8 = "T";
        r.member = std::move(member);
        // With headers on, the pages are counted before they are printed, so an item can be
        // fetched more than once. The text is copied out each time and stays the same for both
        // passes.
        const SourceFetcher fetch = [this](std::size_t, std::string_view name) {
            SourceText t;
            t.status = SourceStatus::Ok;
            t.text = texts.contains(std::string(name)) ? texts[std::string(name)]
                                                       : std::string(name) + "\r\nEnd\r\n";
            return t;
        };
        ListingHost host;
        test::RecordingReporter reporter;
        return PrintListing(r, items, ModeProcedures, fetch, device, host, reporter);
    }
    /// The header lines drawn, in order.
    std::vector<std::string> headers() const
    {
        std::vector<std::string> out;
        for (const auto &page : surface.pages)
            out.push_back(page.empty() ? "" : page[0].second);
        return out;
    }

    PrinterMetrics metrics;
    OptionSettings options = [] {
        OptionSettings o;
        o.ListNo = false;
        o.ProcPage = true;
        return o;
    }();
    // Page headers are on by default; a test that wants none has to turn them off.
    ListingStyle style;
    bool busy = false;
    bool cancel = false;
    std::map<std::string, std::string> texts;
    RecordingSurface surface;
};

// The first page already says "1 / 3", which is possible only if all three sections were laid out
// before anything was drawn.
TEST(PagedListing, HeadersCountEveryPageFirst)
{
    PagedRun r(61);
    r.style.colour = ListingColour::Never;
    ASSERT_EQ(r.run({"A", "B", "C"}).status, ListingStatus::Done);
    EXPECT_EQ(r.headers(), (std::vector<std::string>{"f.bas  A  T  1 / 3", "f.bas  B  T  2 / 3",
                                                      "f.bas  C  T  3 / 3"}));
    EXPECT_EQ(r.surface.title, "f.bas");
    // One bookmark per section, where its first line is.
    EXPECT_EQ(r.surface.marks, (std::vector<RecordingSurface::Mark>{
                                   {1, 500, "A", 1}, {2, 500, "B", 1}, {3, 500, "C", 1}}));
}

TEST(PagedListing, WithoutHeadersThePageIsAsBefore)
{
    PagedRun r(61);
    r.style.pageHeader = false;
    ASSERT_EQ(r.run({"A"}).status, ListingStatus::Done);
    ASSERT_EQ(r.surface.pages.size(), 1u);
    EXPECT_EQ(r.surface.pages[0], (std::vector<std::pair<double, std::string>>{{0, "A"}, {250, "End"}}));
}

TEST(PagedListing, MembersStartPagesWithTheirTitleAndBookmark)
{
    PagedRun r(61);
    r.options.ProcPage = false; // members still start pages of their own
    r.texts["X"] = "' \x93\xFA\x96\x7B\r\n";         // 日本 in CP932
    r.texts["Y"] = "' \xE6\x97\xA5\xE6\x9C\xAC\r\n"; // and in UTF-8
    const auto member = [](std::size_t i) {
        ListingMember m;
        m.pathUtf8 = i == 0 ? "a.bas" : "b.bas";
        m.moduleUtf8 = i == 0 ? "a" : "b";
        // The title prints this number as given; it is not counted from the text, which has a
        // single line here.
        m.lines = 4;
        m.encoding = i == 0 ? Encoding::Cp932 : Encoding::Utf8;
        m.start = true;
        return m;
    };
    // Both members must come out as the same UTF-8 though their bytes differ. The CP932 comment is
    // 6 bytes long and the UTF-8 one 8, so a run measured on the source bytes would be too short
    // for the first.
    ASSERT_EQ(r.run({"X", "Y"}, member).status, ListingStatus::Done);
    ASSERT_EQ(r.surface.pages.size(), 2u);
    for (const auto &page : r.surface.pages)
        ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(r.surface.pages[0][0].second, "f.bas : a.bas  X  T  1 / 2");
    EXPECT_EQ(r.surface.pages[0][1], (std::pair<double, std::string>{500, "a.bas  (a)  4 行"}));
    EXPECT_EQ(r.surface.pages[0][2].second, "' 日本");
    EXPECT_EQ(r.surface.pages[1][1].second, "b.bas  (b)  4 行");
    EXPECT_EQ(r.surface.pages[1][2].second, "' 日本");
    // The comment's run in the UTF-8 the surface draws: 2 + 6 bytes.
    EXPECT_EQ(r.surface.inks[2], (std::vector<InkRun>{{0, 8, Ink::Comment}}));
    EXPECT_EQ(r.surface.inks[5], (std::vector<InkRun>{{0, 8, Ink::Comment}}));
    // A member's bookmark has level 0 and sits at its title line; its section has level 1 and sits
    // one counted line lower, at the first line of code.
    EXPECT_EQ(r.surface.marks,
              (std::vector<RecordingSurface::Mark>{{1, 500, "a.bas", 0}, {1, 750, "X", 1},
                                                   {2, 500, "b.bas", 0}, {2, 750, "Y", 1}}));
}

// A section counts as short against a third of the page's lines, not against the room left. Long
// has 20 lines, over 19.33, so it takes a new page though it would have fitted under A and B.
TEST(PagedListing, ShortSectionsContinueOnThePageWhenAsked)
{
    PagedRun r(61); // 58 lines under the header; a third is 19.33
    r.style.continueShort = true;
    r.texts["Long"] = "";
    for (int i = 0; i < 20; ++i)
        r.texts["Long"] += "x\r\n";
    ASSERT_EQ(r.run({"A", "B", "Long", "C"}).status, ListingStatus::Done);
    // A and B share the first page; the long one takes a new one, C follows it there.
    EXPECT_EQ(r.headers(), (std::vector<std::string>{"f.bas  A  T  1 / 2", "f.bas  Long  T  2 / 2"}));
    ASSERT_EQ(r.surface.pages[0].size(), 5u);
    // After A's two lines, the gap of two counted lines.
    EXPECT_DOUBLE_EQ(r.surface.pages[0][3].first, 500 + 4 * 250);
    EXPECT_EQ(r.surface.pages[1].size(), 1u + 20 + 2);

    PagedRun plain(61);
    ASSERT_EQ(plain.run({"A", "B", "Long", "C"}).status, ListingStatus::Done);
    EXPECT_EQ(plain.surface.pages.size(), 4u) << "a page per section stays the default";
}

struct TextPagesCase
{
    const char *name;
    bool header;
    std::string expected;
};
std::ostream &operator<<(std::ostream &out, const TextPagesCase &c) { return out << c.name; }
class TextFilePages : public testing::TestWithParam<TextPagesCase> {};

/// The text file a listing of items saves, on pages of 4 lines under the header (6 counted
/// lines); a PageWidth of 0 folds nothing.
std::string textFileOf(const std::vector<std::string> &items, const SourceFetcher &fetch,
                       bool header, int pageWidth)
{
    test::ScratchDir dir;
    test::NamedPrompt prompt(dir.path("out.txt"));
    TextFileDevice device(prompt);
    PrinterMetrics metrics = metricsFor(7);
    metrics.PageWidth = pageWidth;
    OptionSettings options;
    options.ListNo = false;
    ListingStyle style;
    style.pageHeader = header;
    bool busy = false, cancel = false;
    ListingRun run{options, metrics, busy, cancel, style};
    run.titleUtf8 = "f.bas";
    run.runTimeUtf8 = "T";
    ListingHost host;
    test::RecordingReporter reporter;
    // EXPECT is needed here too, as a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(PrintListing(run, items, ModeProcedures, fetch, device, host, reporter).status,
              ListingStatus::Done);
    return test::readBytes(dir.path("out.txt"));
}

// In a text file the header's two counted lines are its text and an empty line. A form feed stands
// before the second header but not before the first. In the expected text, "\ff.bas" is a form
// feed followed by "f.bas".
TEST_P(TextFilePages, FormFeedAndHeaderPerPage)
{
    const auto &c = GetParam();
    const SourceFetcher fetch = [](std::size_t, std::string_view) {
        SourceText t;
        t.status = SourceStatus::Ok;
        t.text = "1\r\n2\r\n3\r\n4\r\n5\r\n";
        return t;
    };
    EXPECT_EQ(textFileOf({"S"}, fetch, c.header, 1000), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextFilePages, testing::Values(
    TextPagesCase{"headers", true,
                  "f.bas  S  T  1 / 2\r\n\r\n1\r\n2\r\n3\r\n4\r\n"
                  "\ff.bas  S  T  2 / 2\r\n\r\n5\r\n"},
    TextPagesCase{"none", false, "1\r\n2\r\n3\r\n4\r\n5\r\n"}));

// The headers join the body only when the file is saved: each must land before its page's
// first line, name the item that page starts in, and survive a body longer than one copy.
TEST(TextFilePages, HeadersJoinLongBodiesAtTheirPages)
{
    // Five such lines make over 500 KB of body. The width of 0 passed below keeps them from being
    // folded, so each still counts as one line.
    const std::string wide(100 * 1024, 'a');
    const SourceFetcher fetch = [&](std::size_t, std::string_view name) {
        SourceText t;
        t.status = SourceStatus::Ok;
        for (int i = 0; i < 5; ++i)
            t.text += (name == "A" ? wide : std::string(name)) + "\r\n";
        return t;
    };
    // Ten lines on pages of four fall as 4, 4 and 2. The second page starts with A's fifth line,
    // so its header names A although three lines of B follow; the third starts inside B.
    std::string expected = "f.bas  A  T  1 / 3\r\n\r\n";
    for (int i = 0; i < 4; ++i)
        expected += wide + "\r\n";
    expected += "\ff.bas  A  T  2 / 3\r\n\r\n" + wide + "\r\nB\r\nB\r\nB\r\n";
    expected += "\ff.bas  B  T  3 / 3\r\n\r\nB\r\nB\r\n";
    EXPECT_EQ(textFileOf({"A", "B"}, fetch, true, 0), expected);
}

} // namespace
