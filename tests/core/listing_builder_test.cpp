/*
 * Runs the listing code against a device, host and reporter that only record what they are told,
 * then compares the records with expected text. Lines, folds and colours are checked straight
 * through forEachListingLine, with printer metrics and options taken from a made-up ProgramState.
 * Whole runs go through BuilderRun, which owns the state, the recorders and the fetch function and
 * hands them to PrintListing. Its busy and cancel flags are shared with the running listing, so a
 * test can set one beforehand or in the middle of a run and read it afterwards.
 */
#include "core/listing/listing.h"
#include "core/listing/wrapline.h"
#include "core/programstate.h"
#include "core/text/errors.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace tovrik;
using tovrik::test::RecordingReporter;

namespace {

/// Every device step as a line of text.
class RecordingDevice : public ListingDevice
{
public:
    // The comma operator logs first and then yields the result, so a start that fails still shows
    // up in steps. Zero means success here and in the other int steps.
    int startJob() override { return log("start"), startError; }
    int prepareItem(const ListingItemInfo &item) override
    {
        items.push_back(item);
        return log("prepare"), 0;
    }
    int emitLine(LinePieces pieces) override
    {
        lines.push_back(test::joinPieces(pieces));
        log("line " + std::to_string(pieces.size()));
        // The count goes up before the comparison, so failAtLine is 1-based and its default 0
        // never matches. The failing line is already in lines and steps by then.
        return ++emitted == failAtLine ? err::DiskFull : 0;
    }
    int endOfItem() override { return log("end item"), 0; }
    int finishJob() override { return log("finish"), 0; }
    void abortJob() override { log("abort"); }

    void log(const std::string &s) { steps.push_back(s); }
    std::vector<std::string> steps;
    std::vector<std::string> lines;
    std::vector<ListingItemInfo> items;
    int emitted = 0;
    // Counted over the whole run, not per item: with two lines an item, 3 is the first line of the
    // second item.
    int failAtLine = 0;
    int startError = 0;
};

class RecordingHost : public ListingHost
{
public:
    void beginRun(std::size_t items) override { begun = items; }
    void endRun() override { ++ended; }
    void pumpEvents() override
    {
        // An empty std::function throws when called, and most tests set no hook.
        if (onPump)
            onPump();
    }
    void showProgress(std::string_view label, bool keep, std::size_t) override
    {
        // Only labels shown with keep false are recorded, which gives the tests one entry per
        // item.
        if (!keep)
            labels.emplace_back(label);
    }
    std::size_t begun = 0;
    int ended = 0;
    std::vector<std::string> labels;
    std::function<void()> onPump;
};

// A column is 150 units wide, so the page holds exactly pageColumns of them: 80 gives a width of
// 12000, and 12000 / 150 = 80.
ProgramState pageState(int pageColumns, bool listNo, int lMargin)
{
    ProgramState s;
    s.printer = PrinterMetrics{pageColumns * 150, 16000, 150, 200};
    s.options.ListNo = listNo;
    s.options.LMargin = static_cast<std::int16_t>(lMargin);
    return s;
}

// One entry per source line: its pieces joined by CR LF, and how many there were. Joining happens
// inside the callback, so the result owns its text.
std::vector<std::pair<std::string, int>> listingLines(const ProgramState &s, std::string_view text)
{
    std::vector<std::pair<std::string, int>> out;
    forEachListingLine(s.printer, s.options, text, [&](LinePieces p) {
        out.emplace_back(test::joinPieces(p), static_cast<int>(p.size()));
    });
    return out;
}

struct LineCase
{
    const char *name;
    int pageColumns;
    bool listNo;
    int lMargin;
    std::string text;
    std::vector<std::pair<std::string, int>> expected;
};
std::ostream &operator<<(std::ostream &out, const LineCase &c) { return out << c.name; }

class ListingLines : public testing::TestWithParam<LineCase> {};

TEST_P(ListingLines, NumberMarginAndFold)
{
    const auto &c = GetParam();
    EXPECT_EQ(listingLines(pageState(c.pageColumns, c.listNo, c.lMargin), c.text), c.expected);
}

// Two characters of two bytes each, so substr(0, 2) is the first one whole and a cut at an odd
// offset would split a character.
const std::string kNihon = "\x93\xFA\x96\x7B"; // 日本

// Only CR LF ends a line; a lone CR or LF is dropped, and a final CR LF adds no empty line. Tab
// stops count from the start of the code: after the nine columns of the number a tab still gives
// eight spaces, not seven. In the three-tab case the 24 spaces split as 19 and 5, and the 5 follow
// the one-space indent, hence 6. The three-piece case cuts 40 into 16, 16 and 8, each continuation
// behind 3 + 9 + 1 = 13 spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ListingLines, testing::Values(
    LineCase{"numbers", 80, true, 0, "a\r\nb\r\nc\r\n",
             {{"000001 : a", 1}, {"000002 : b", 1}, {"000003 : c", 1}}},
    LineCase{"no_numbers", 80, false, 0, "a\r\n", {{"a", 1}}},
    // 10 mm = 567 twips; 567 / 150 = 3.78, so three spaces.
    LineCase{"margin_10mm", 80, true, 10, "x\r\n", {{"   000001 : x", 1}}},
    LineCase{"negative_margin_is_none", 80, false, -5, "x\r\n", {{"x", 1}}},
    LineCase{"empty_line_keeps_its_number", 80, true, 0, "a\r\n\r\nb\r\n",
             {{"000001 : a", 1}, {"000002 : ", 1}, {"000003 : b", 1}}},
    LineCase{"one_byte_last_line", 80, true, 0, "ab\r\nc",
             {{"000001 : ab", 1}, {"000002 : c", 1}}},
    LineCase{"stray_cr_removed", 80, false, 0, "a\rb\r\n", {{"ab", 1}}},
    LineCase{"stray_lf_removed", 80, false, 0, "a\nb\r\nc", {{"ab", 1}, {"c", 1}}},
    LineCase{"cr_before_the_line_end", 80, false, 0, "a\r\r\nb", {{"a", 1}, {"b", 1}}},
    LineCase{"stray_cr_in_the_last_line", 80, false, 0, "a\r\nb\rc\r", {{"a", 1}, {"bc", 1}}},
    LineCase{"tab_to_its_stop", 80, true, 0, "\tx\r\n", {{"000001 : " + std::string(8, ' ') + "x", 1}}},
    // Three tabs take 24 columns of the 19 a piece has, so the line folds.
    LineCase{"tabs_count_their_columns_when_folding", 20, false, 0, "\t\t\tab\r\n",
             {{std::string(19, ' ') + "\r\n" + std::string(6, ' ') + "ab", 2}}},
    // 16 columns, no numbers, margin 0: w = 16 - (0 + 1) = 15; continuations get 1 space.
    LineCase{"fold_double_byte_at_w", 16, false, 0,
             "abcdefghijklm" + kNihon + "\r\n",
             {{"abcdefghijklm" + kNihon.substr(0, 2) + "\r\n " + kNihon.substr(2), 2}}},
    // With numbers: w = 29 - (3 + 1) - 9 = 16; continuations under the code, one further in.
    LineCase{"fold_three_pieces_with_margin", 29, true, 10, std::string(40, 'x'),
             {{"   000001 : " + std::string(16, 'x') + "\r\n" + std::string(13, ' ') +
                   std::string(16, 'x') + "\r\n" + std::string(13, ' ') + std::string(8, 'x'),
               3}}}));

// The pieces, stripped of their indent, give the line back, and none is wider than the page.
TEST(ListingLines, PiecesRebuildTheLine)
{
    // The standard fixes the sequence of mt19937 for a given seed, so a failing round comes back
    // on every run and platform. Taking remainders keeps that, where the standard distributions
    // may differ between libraries.
    std::mt19937 random(8);
    // One-byte and two-byte characters are mixed so that folds land on either side of a pair. In
    // CP932 0xB1 is a character by itself, so a high byte does not always begin a pair.
    const std::string alphabet[] = {"a", " ", "_", kNihon.substr(0, 2), "\xB1"};
    for (int round = 0; round < 300; ++round) {
        // Pages of 12 to 71 columns. The narrowest, with a number field and a margin, leave next
        // to no room for code, which brings in the smaller indent worked out below.
        const int columns = 12 + static_cast<int>(random() % 60);
        const bool numbered = random() % 2;
        const ProgramState s = pageState(columns, numbered, static_cast<int>(random() % 8));
        std::string line;
        const int length = static_cast<int>(random() % 200);
        for (int i = 0; i < length; ++i)
            line += alphabet[random() % std::size(alphabet)];
        const auto got = listingLines(s, line + "\r\n");
        ASSERT_EQ(got.size(), 1u);
        const int margin = MarginChars(s.printer, s.options);
        const std::string prefix =
            std::string(static_cast<std::size_t>(margin), ' ') + (numbered ? "000001 : " : "");
        // Under the code when the page has room for it.
        const int width = wrapWidth(s.printer, s.options, margin + IndentExtra, 0);
        // With 29 columns, margin 3 and numbers, under is 3 + 1 + 9 = 13 and width is 16; 29 - 16
        // = 13 leaves just enough, so continuations go under the code. Otherwise they get margin +
        // 1 spaces.
        const int under = margin + IndentExtra + (numbered ? kNumberFieldWidth : 0);
        const std::string indent(
            static_cast<std::size_t>(width >= 2 && columns - width >= under ? under : margin + 1),
            ' ');
        std::string rebuilt;
        int pieces = 0;
        std::size_t pos = 0;
        // The alphabet has no CR or LF, so every CR LF in the joined text is a fold.
        for (;;) {
            const std::size_t end = got[0].first.find("\r\n", pos);
            // On the last piece end is npos; the length is then far too large and substr cuts it
            // to the rest of the string.
            const std::string piece = got[0].first.substr(pos, end - pos);
            // Bytes can stand for columns because a two-byte character is also two columns wide.
            ASSERT_LE(static_cast<int>(piece.size()), columns) << piece;
            const std::string &lead = pieces == 0 ? prefix : indent;
            ASSERT_EQ(piece.substr(0, lead.size()), lead);
            rebuilt += piece.substr(lead.size());
            ++pieces;
            if (end == std::string::npos)
                break;
            pos = end + 2;
        }
        // Spaces at a fold must survive too: nothing may be trimmed from either side of the break.
        EXPECT_EQ(rebuilt, line);
        EXPECT_EQ(pieces, got[0].second);
    }
}

// The field is appended, not assigned, so the "x" stays in front. Six digits is a minimum: 1234567
// keeps all seven and makes the field one character wider than usual.
TEST(NumberField, SixDigitsColonSpace)
{
    std::string field = "x";
    appendNumberField(field, 12);
    EXPECT_EQ(field, "x000012 : ");
    field.clear();
    appendNumberField(field, 1234567);
    EXPECT_EQ(field, "1234567 : ");
}

struct LabelCase
{
    const char *name;
    std::string item;
    bool found;
    std::string label;
};
std::ostream &operator<<(std::ostream &out, const LabelCase &c) { return out << c.name; }
class ProgressLabel : public testing::TestWithParam<LabelCase> {};

// The label is compared only when one is found; the cases without one promise nothing about what
// the view holds.
TEST_P(ProgressLabel, FileNameOfTheCaption)
{
    const auto &c = GetParam();
    std::string_view label;
    EXPECT_EQ(textProgressLabel(c.item, label), c.found);
    if (c.found) {
        EXPECT_EQ(std::string(label), c.label);
    }
}

// The last case differs from no_separator by a backslash in its second line, behind the dash. That
// is enough to give no label, rather than "a.bas".
INSTANTIATE_TEST_SUITE_P(Cases, ProgressLabel, testing::Values(
    LabelCase{"dos_path", "C:\\VB\\FORM1.FRM - 120 Line\r\n", true, "FORM1.FRM"},
    LabelCase{"unix_path", "/home/u/m.bas - 1 Line\r\nSub a\r\n", true, "m.bas"},
    LabelCase{"no_separator", "m.bas - 1 Line\r\n", true, "m.bas"},
    LabelCase{"no_dash", "C:\\VB\\FORM1.FRM\r\n", false, ""},
    LabelCase{"separator_behind_dash", "a.bas - 1\r\nSub b(p As String) 'x\\y\r\n", false, ""}));

// Everything one run needs. The fetch function captures this, so a BuilderRun must stay where it
// was made: a copy's fetch would still write to the first object's list.
struct BuilderRun
{
    ProgramState state;
    RecordingDevice device;
    RecordingHost host;
    RecordingReporter reporter;
    std::vector<std::string> fetched;
    SourceFetcher fetch = [this](std::size_t index, std::string_view name) {
        // Compared before the name is added, so the first call must have index 0; a skipped or
        // repeated item breaks the match.
        EXPECT_EQ(index, fetched.size()) << "each item is asked for once, in order";
        fetched.emplace_back(name);
        SourceText t;
        if (name == "unreadable") {
            t.status = SourceStatus::ReadFailed;
            t.error = err::OutOfMemory;
        } else if (name != "missing") {
            t.status = SourceStatus::Ok;
            // Two lines per item is what the line counts in the tests below rest on. For "missing"
            // the result keeps its default status and has no text.
            t.text = std::string(name) + " 1\r\n" + std::string(name) + " 2\r\n";
        }
        return t;
    };
    ListingOutcome run(const std::vector<std::string> &items, ListingMode mode = ModeProcedures)
    {
        // The flags are passed from state itself, so a pump hook that sets ListingCancel reaches
        // the run under way, and the tests see how the run leaves both.
        return PrintListing({state.options, state.printer, state.ListingBusy, state.ListingCancel,
                      state.listingStyle},
                            items, mode, fetch, device, host, reporter);
    }
};

TEST(PrintListing, ListsEveryItemThenFinishes)
{
    BuilderRun r;
    r.state.options.ListNo = false;
    const auto out = r.run({"a", "b"});
    EXPECT_EQ(out.status, ListingStatus::Done);
    EXPECT_EQ(out.itemsDone, 2u);
    EXPECT_EQ(r.device.steps,
              (std::vector<std::string>{"start", "prepare", "line 1", "line 1", "end item",
                                        "prepare", "line 1", "line 1", "end item", "finish"}));
    EXPECT_EQ(r.device.lines, (std::vector<std::string>{"a 1", "a 2", "b 1", "b 2"}));
    EXPECT_EQ(r.host.labels, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(r.host.begun, 2u);
    EXPECT_EQ(r.host.ended, 1);
    EXPECT_FALSE(r.state.ListingBusy);
    EXPECT_TRUE(r.reporter.messages.empty());
}

TEST(PrintListing, ListPrintOfTwoEntriesGivesThreeLines)
{
    BuilderRun r;
    const auto out = r.run({"/v/f.frm - 3 Line (Comment: 0)\r\nSub a()\r\nSub b()\r\n"}, ModeText);
    EXPECT_EQ(out.status, ListingStatus::Done);
    ASSERT_EQ(r.device.lines.size(), 3u);
    EXPECT_EQ(r.device.lines[0].substr(0, 9), "000001 : ");
    EXPECT_EQ(r.device.lines[2], "000003 : Sub b()");
    EXPECT_EQ(r.host.labels, (std::vector<std::string>{"f.frm"}));
    EXPECT_TRUE(r.fetched.empty());
}

// A cancel takes effect between items, not between lines. Item b still gets its second line and
// its "end item", so two items count as done; c is never fetched, and the job is aborted instead
// of finished.
TEST(PrintListing, CancelDuringItemTwoCompletesItAndStops)
{
    BuilderRun r;
    r.host.onPump = [&r] {
        if (r.device.lines.size() == 3) // the first line of item 2 is out
            r.state.ListingCancel = true;
    };
    const auto out = r.run({"a", "b", "c", "d", "e"});
    EXPECT_EQ(out.status, ListingStatus::Cancelled);
    EXPECT_EQ(out.itemsDone, 2u);
    EXPECT_EQ(r.fetched, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(r.device.steps.back(), "abort");
    EXPECT_EQ(std::count(r.device.steps.begin(), r.device.steps.end(), "end item"), 2);
    EXPECT_EQ(std::count(r.device.steps.begin(), r.device.steps.end(), "finish"), 0);
    EXPECT_FALSE(r.state.ListingBusy);
    EXPECT_FALSE(r.state.ListingCancel);
    EXPECT_EQ(r.host.ended, 1);
}

// A read error stops the run with the fetcher's own error code. Only "a" counts as done, and "c"
// is not asked for.
TEST(PrintListing, UnreadableItemAbortsTheRun)
{
    BuilderRun r;
    const auto out = r.run({"a", "unreadable", "c"});
    EXPECT_EQ(out.status, ListingStatus::Failed);
    EXPECT_EQ(out.error, err::OutOfMemory);
    EXPECT_EQ(out.itemsDone, 1u);
    EXPECT_EQ(r.fetched, (std::vector<std::string>{"a", "unreadable"}));
    EXPECT_EQ(r.device.steps.back(), "abort");
    EXPECT_FALSE(r.state.ListingBusy);
}

// Unlike a read error, an unknown name is no failure: the item is still prepared and ended, just
// with no lines between.
TEST(PrintListing, UnknownNameGivesNoLinesAndTheRunGoesOn)
{
    BuilderRun r;
    const auto out = r.run({"missing", "b"});
    EXPECT_EQ(out.status, ListingStatus::Done);
    EXPECT_EQ(r.device.steps,
              (std::vector<std::string>{"start", "prepare", "end item", "prepare", "line 1",
                                        "line 1", "end item", "finish"}));
}

// The refusal comes before the device or host is touched. ListingBusy must stay true, since it
// belongs to the run that set it and not to the refused one.
TEST(PrintListing, SecondRunWhileBusyDoesNothing)
{
    BuilderRun r;
    r.state.ListingBusy = true;
    const auto out = r.run({"a"});
    EXPECT_EQ(out.status, ListingStatus::Busy);
    EXPECT_TRUE(r.device.steps.empty());
    EXPECT_TRUE(r.state.ListingBusy);
    EXPECT_EQ(r.host.begun, 0u);
}

TEST(PrintListing, DeviceFailureEndsTheRunWithItsMessage)
{
    BuilderRun r;
    r.device.failAtLine = 3;
    const auto out = r.run({"a", "b", "c"});
    EXPECT_EQ(out.status, ListingStatus::Failed);
    EXPECT_EQ(out.error, err::DiskFull);
    EXPECT_EQ(r.device.steps.back(), "abort");
    ASSERT_EQ(r.reporter.messages.size(), 1u);
    EXPECT_EQ(r.reporter.messages[0].text, "エラー 61 が発生しました.");
    EXPECT_FALSE(r.state.ListingBusy);

    // When the start itself fails there is no job to abort, so "start" is the only step, but the
    // message is still reported.
    BuilderRun s;
    s.device.startError = err::PathNotFound;
    EXPECT_EQ(s.run({"a"}).status, ListingStatus::Failed);
    EXPECT_EQ(s.device.steps, (std::vector<std::string>{"start"}));
    ASSERT_EQ(s.reporter.messages.size(), 1u);
    EXPECT_EQ(s.reporter.messages[0].text, "エラー 76: パスが見つかりません.");
}

// Each run is an offset, a length and an ink. Offsets are bytes within the piece, indent or number
// field included, and text without an ink gets no run.
struct InkCase
{
    const char *name;
    int pageColumns;
    std::string text;
    /// Per line, per piece, its runs.
    std::vector<std::vector<std::vector<InkRun>>> expected;
};
std::ostream &operator<<(std::ostream &out, const InkCase &c) { return out << c.name; }

class ListingInks : public testing::TestWithParam<InkCase> {};

TEST_P(ListingInks, RunsOfEachPieceInItsOwnOffsets)
{
    const auto &c = GetParam();
    const ProgramState s = pageState(c.pageColumns, true, 0);
    ListingLineStyle style;
    style.colour = true;
    std::vector<std::vector<std::vector<InkRun>>> got;
    // The runs are copied into vectors of their own, so the comparison after the call does not
    // lean on what the callback was handed.
    forEachListingLine(s.printer, s.options, c.text, style, [&](LinePieces, PieceInks inks) {
        auto &line = got.emplace_back();
        for (const auto piece : inks)
            line.emplace_back(piece.begin(), piece.end());
    });
    EXPECT_EQ(got, c.expected);
}

constexpr Ink kNo = Ink::LineNumber;

// In the first case the code starts at offset 9, behind the number field: x is at 9, the string
// takes 13 to 15 and the comment starts at 17. In the folded one the pieces hold four characters
// each: s = and its space, then "abc, then def", so the string's quotes end up in different
// pieces.
INSTANTIATE_TEST_SUITE_P(Cases, ListingInks, testing::Values(
    InkCase{"number_string_comment", 80, "x = \"a\" ' c\r\n",
            {{{{0, 9, kNo}, {13, 3, Ink::String}, {17, 3, Ink::Comment}}}}},
    InkCase{"keyword", 80, "Dim x\r\n", {{{{0, 9, kNo}, {9, 3, Ink::Keyword}}}}},
    // w = 14 - 1 - 9 = 4; continuations at column 10, the string split over two of them.
    InkCase{"string_over_a_fold", 14, "s = \"abcdef\"\r\n",
            {{{{0, 9, kNo}}, {{10, 4, Ink::String}}, {{10, 4, Ink::String}}}}},
    // The "_" carries the comment on: the next line is comment too.
    InkCase{"state_kept_across_lines", 80, "' a _\r\nb\r\n",
            {{{{0, 9, kNo}, {9, 5, Ink::Comment}}}, {{{0, 9, kNo}, {9, 1, Ink::Comment}}}}}));

// "Dim" would be a keyword run with colour on; the default style must hand over no inks at all,
// not even for the line number.
TEST(ListingInks, NoneWithoutColour)
{
    const ProgramState s = pageState(80, true, 0);
    bool any = false;
    forEachListingLine(s.printer, s.options, "Dim x\r\n", ListingLineStyle{},
                       [&](LinePieces, PieceInks inks) { any = any || !inks.empty(); });
    EXPECT_FALSE(any);
}

/// A fetch whose texts say which file line they start at.
struct NumberCase
{
    const char *name;
    ListingNumbers numbers;
    // 0 means the text has no place in the file, and numbering then starts at 1 even when file
    // lines are asked for.
    std::int32_t firstLine;
    std::vector<std::string> expected;
};
std::ostream &operator<<(std::ostream &out, const NumberCase &c) { return out << c.name; }

class ListingNumbering : public testing::TestWithParam<NumberCase> {};

TEST_P(ListingNumbering, FileOrSectionLines)
{
    const auto &c = GetParam();
    BuilderRun r;
    r.state.listingStyle.numbers = c.numbers;
    // Replaces the default fetch before the run starts; run() passes whatever the member holds at
    // that time.
    r.fetch = [&c](std::size_t, std::string_view) {
        SourceText t;
        t.status = SourceStatus::Ok;
        t.text = "Sub A()\r\nEnd Sub\r\n";
        t.firstLine = c.firstLine;
        return t;
    };
    EXPECT_EQ(r.run({"A"}).status, ListingStatus::Done);
    EXPECT_EQ(r.device.lines, c.expected);
    ASSERT_EQ(r.device.items.size(), 1u);
    // The device gets the file line unchanged whichever numbering is printed: the section case
    // prints 000001 and still passes on 120.
    EXPECT_EQ(r.device.items[0].firstLine, c.firstLine);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingNumbering, testing::Values(
    NumberCase{"file", ListingNumbers::File, 120, {"000120 : Sub A()", "000121 : End Sub"}},
    NumberCase{"section", ListingNumbers::Section, 120, {"000001 : Sub A()", "000002 : End Sub"}},
    // Not the file's own lines (the object definition's summary): counted from 1.
    NumberCase{"file_without_a_first_line", ListingNumbers::File, 0,
               {"000001 : Sub A()", "000002 : End Sub"}}));

TEST(PrintListing, TellsTheDeviceEachItemAndItsMember)
{
    BuilderRun r;
    r.state.options.ListNo = false;
    // Built by hand because run() sets neither a title nor a member function.
    ListingRun run{r.state.options, r.state.printer, r.state.ListingBusy, r.state.ListingCancel,
                   r.state.listingStyle};
    run.titleUtf8 = "p.vbp";
    run.runTimeUtf8 = "2026/01/02 03:04";
    run.member = [](std::size_t i) {
        ListingMember m;
        m.pathUtf8 = i < 2 ? "a.bas" : "b.bas";
        m.encoding = i < 2 ? Encoding::Cp932 : Encoding::Utf8;
        m.lines = 7;
        // Items 0 and 1 belong to a.bas and item 2 to b.bas, so a new member starts at 0 and at 2.
        m.start = i == 0 || i == 2;
        return m;
    };
    // 日本 as the item's name, in each member's own bytes.
    const std::vector<std::string> items{"a", "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"};
    // Items 1 and 2 are the same name in different bytes, CP932 and UTF-8. Both must arrive as the
    // same UTF-8 text, which works only if each name is decoded with its own member's encoding.
    EXPECT_EQ(PrintListing(run, items, ModeProcedures, r.fetch, r.device, r.host, r.reporter).status,
              ListingStatus::Done);
    ASSERT_EQ(r.device.items.size(), 3u);
    const auto &a = r.device.items[0];
    EXPECT_EQ(a.titleUtf8, "p.vbp : a.bas");
    EXPECT_EQ(a.memberUtf8, "a.bas");
    EXPECT_TRUE(a.memberStart);
    // The 7 comes from the member function, while the item's 2 is counted from the fetched text.
    EXPECT_EQ(a.memberLines, 7);
    EXPECT_EQ(a.itemLines, 2);
    EXPECT_EQ(r.device.items[1].sectionUtf8, "日本");
    EXPECT_FALSE(r.device.items[1].memberStart);
    EXPECT_EQ(r.device.items[2].sectionUtf8, "日本");
    EXPECT_EQ(r.device.items[2].encoding, Encoding::Utf8);
    EXPECT_TRUE(r.device.items[2].memberStart);
}

} // namespace
