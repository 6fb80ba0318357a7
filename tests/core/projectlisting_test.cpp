/*
 * Checks that a project's members are listed in project order, that missing or unreadable ones are
 * noted without stopping the rest, and that members built in parallel print exactly what they
 * print one after another. Project loads a p.vbp from a scratch folder; each test then writes the
 * member files and builds a ProjectListing from the record. Sections are asked for by place:
 * open(g) gives a member's section names and fetch(g, k) the text of section k. For the parallel
 * comparison DrawnLines turns drawn pages into a string, while text listings are read back from
 * disk.
 */
#include "core/listing/pagelayout.h"
#include "core/listing/pagemetrics.h"
#include "core/listing/projectlisting.h"
#include "core/listing/textdevice.h"
#include "core/listing/textencoding.h"
#include "core/programstate.h"
#include "core/project/projectfile.h"
#include "core/source/proctable.h"
#include "core/text/errors.h"
#include "tests/support/listingsupport.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

using namespace tovrik;

namespace {

const std::string kDecl = std::string(kDeclareSectionName);

// A project on disk and the record loaded from it. Only p.vbp exists when the constructor ends.
// The tests write the member files through dir afterwards, and must do so before they build the
// ProjectListing, which settles at once which members are missing.
struct Project
{
    test::ScratchDir dir;
    ProjectRecord record;
    test::RecordingReporter reporter;

    explicit Project(std::string_view members)
    {
        const std::string path = dir.write("p.vbp", members);
        // EXPECT, because the fatal ASSERT macros cannot be used in a constructor. After a failed
        // load the test still runs on.
        EXPECT_TRUE(LoadProject(path, record, reporter).ok());
    }
};

TEST(ProjectListing, ListsEveryMemberThatIsThereInOrder)
{
    Project p(test::crlf({"Module=A; a.bas", "Module=Gone; gone.bas", "Module=B; b.bas"}));
    p.dir.write("a.bas", test::crlf({"Sub Z()", "End Sub", "Sub Y()", "End Sub"}));
    p.dir.write("b.bas", test::crlf({"Dim x", "Sub X()", "End Sub"}));
    OptionSettings options;
    // Sorting would put Y before Z. Without it the sections stay in file order, which the places
    // fetched below rely on.
    options.ProcSort = false;
    ProjectListing listing(p.record, options);
    // Known before anything is opened.
    ASSERT_EQ(listing.notes().size(), 1u);
    EXPECT_TRUE(listing.notes()[0].missing);
    EXPECT_EQ(listing.notes()[0].path, p.dir.path("gone.bas"));
    EXPECT_EQ(listing.memberFiles().size(), 3u);

    ASSERT_EQ(listing.count(), 3u);
    const auto names = [&](std::size_t g) {
        const std::span<const std::string> got = listing.open(g);
        return std::vector<std::string>(got.begin(), got.end());
    };
    // The declarations section is listed even when it is empty: a.bas starts straight with Sub Z,
    // yet its first name is kDecl. The missing member keeps its place as group 1 and just has no
    // sections.
    EXPECT_EQ(names(0), (std::vector<std::string>{kDecl, "Z", "Y"}));
    EXPECT_EQ(names(1), std::vector<std::string>{});
    EXPECT_EQ(names(2), (std::vector<std::string>{kDecl, "X"}));
    EXPECT_EQ(names(2), (std::vector<std::string>{kDecl, "X"})) << "opened once, asked again";
    EXPECT_EQ(listing.notes().size(), 1u);
    EXPECT_FALSE(listing.incomplete()) << "a missing member is skipped, not a failure";

    // Each item's own member, whatever the names: both declarations are asked for by place.
    EXPECT_EQ(listing.fetch(0, 2).text(), test::crlf({"Sub Y()", "End Sub"}));
    // Section 0 is the declarations: b.bas has "Dim x" there, while a.bas has nothing before Sub Z
    // and gives an empty text.
    EXPECT_EQ(listing.fetch(2, 0).text(), test::crlf({"Dim x"}));
    EXPECT_EQ(listing.fetch(0, 0).text(), "");
    EXPECT_EQ(listing.fetch(2, 1).text(), test::crlf({"Sub X()", "End Sub"}));
    EXPECT_EQ(listing.fetch(2, 2).source.status, SourceStatus::NotFound) << "past the end";
    EXPECT_EQ(listing.fetch(3, 0).source.status, SourceStatus::NotFound) << "no such member";
}

TEST(ProjectListing, AMembersTitleNamesItsModuleByItsVbName)
{
    // The first module has three names to choose from: Billing in the project line, m1 as the
    // file's stem and modBilling in the attribute, which wins. In the second, the lower-case
    // "plain" shows that the stem is used and not the project line's Plain.
    Project p(test::crlf({"Module=Billing; m1.bas", "Module=Plain; plain.bas"}));
    p.dir.write("m1.bas", test::crlf({"Attribute VB_Name = \"modBilling\"", "Sub A()", "End Sub"}));
    p.dir.write("plain.bas", test::crlf({"Sub B()", "End Sub"}));
    OptionSettings options;
    options.ProcSort = false;
    ProjectListing listing(p.record, options);
    ASSERT_EQ(listing.open(0).size(), 2u);
    EXPECT_EQ(listing.member(0).moduleUtf8, "modBilling");
    // No attribute: the file's stem.
    ASSERT_EQ(listing.open(1).size(), 2u);
    EXPECT_EQ(listing.member(1).moduleUtf8, "plain");
    listing.listed(1);
    EXPECT_EQ(listing.member(1).moduleUtf8, "plain") << "told after the bytes are let go";
}

TEST(ProjectListing, NotesWhatCannotBeListedAndGoesOn)
{
    Project p(test::crlf({"Module=Bin; bin.bas", "Module=Big; big.bas"}));
    p.dir.write("bin.bas", std::string("\x01\x02", 2));
    // Sub S has no End Sub, so its section has to end with the file and still be fetched as Ok.
    p.dir.write("big.bas", "Sub Big()\r\n" + std::string(40000, 'x') + "\r\nEnd Sub\r\nSub S()\r\n");
    OptionSettings options;
    options.ProcSort = false;
    ProjectListing listing(p.record, options);
    EXPECT_FALSE(listing.incomplete()) << "nothing is known of a member before it is opened";

    EXPECT_TRUE(listing.open(0).empty());
    const std::span<const std::string> names = listing.open(1);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
              (std::vector<std::string>{kDecl, "Big", "S"}));
    ASSERT_EQ(listing.notes().size(), 1u);
    EXPECT_EQ(listing.notes()[0].path, p.dir.path("bin.bas"));
    EXPECT_EQ(listing.notes()[0].messages.size(), 1u);
    EXPECT_TRUE(listing.incomplete());
    EXPECT_TRUE(listing.open(0).empty());
    EXPECT_EQ(listing.notes().size(), 1u) << "a second open says nothing again";

    // No 32K limit: the long procedure is listed like any other.
    const GroupText big = listing.fetch(1, 1);
    EXPECT_EQ(big.source.status, SourceStatus::Ok);
    // The 22 beyond the x's are 9 characters of "Sub Big()", 7 of "End Sub" and three line ends of
    // 2 each.
    EXPECT_EQ(big.text().size(), 40000u + 22u);
    EXPECT_EQ(listing.notes().size(), 1u);
    EXPECT_EQ(listing.fetch(1, 2).source.status, SourceStatus::Ok);
}

TEST(ProjectListing, EachItemKnowsItsMemberAndItsEncoding)
{
    Project p(test::crlf({"Module=A; a.bas", "Module=U; u.bas", "Module=Fixed; f.bas"}));
    p.dir.write("a.bas", test::crlf({"Sub Z()", "    ' \x93\xFA\x96\x7B", "End Sub"}));
    p.dir.write("u.bas", test::crlf({"Sub Y()", "    ' \xE6\x97\xA5\xE6\x9C\xAC", "End Sub"}));
    p.dir.write("f.bas", test::crlf({"Sub X()", "End Sub"}));
    OptionSettings options;
    options.ProcSort = false;
    ProjectListing detected(p.record, options);
    for (std::size_t g = 0; g < detected.count(); ++g)
        ASSERT_EQ(detected.open(g).size(), 2u) << g;
    const ListingMember a = detected.member(0);
    EXPECT_EQ(a.pathUtf8, p.dir.path("a.bas"));
    EXPECT_EQ(a.moduleUtf8, "a");
    EXPECT_EQ(a.encoding, Encoding::Cp932);
    const ListingMember u = detected.member(1);
    EXPECT_EQ(u.encoding, Encoding::Utf8) << "each member in its own encoding";
    EXPECT_EQ(u.lines, 3);

    // A page chosen for the project reads every member in it.
    ProjectListing chosen(p.record, options, Encoding::Cp1252);
    // f.bas is plain ASCII, so nothing in its bytes points to Cp1252: the value has to come from
    // the constructor's argument.
    chosen.open(2);
    EXPECT_EQ(chosen.member(2).encoding, Encoding::Cp1252);
}

/// Every line a paged listing draws, with its ink, in the order drawn.
class DrawnLines : public PageSurface
{
public:
    int begin() override
    {
        drawn += "<page>\n";
        return 0;
    }
    int newPage() override { return begin(); }
    using PageSurface::drawText;
    // Writes a line as its height, its text and each ink run as [begin+length:ink]. "End" at
    // height 12.5 with one run of ink 1 becomes "12.500000 End [0+3:1]". The using declaration
    // above keeps the base class's other overloads visible, which this override would otherwise
    // hide.
    int drawText(double y, std::string_view utf8, std::span<const InkRun> runs) override
    {
        drawn += std::to_string(y) + " " + std::string(utf8);
        for (const InkRun &r : runs)
            drawn += " [" + std::to_string(r.begin) + "+" + std::to_string(r.length) + ":" +
                     std::to_string(static_cast<int>(r.ink)) + "]";
        drawn += '\n';
        return 0;
    }
    void mark(double y, const PageMark &m) override
    {
        drawn += "mark " + std::to_string(y) + " " + m.titleUtf8 + "\n";
    }
    int end() override { return 0; }

    std::string drawn;
};

/// lines, each ended by CR LF.
std::string crlfLines(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines)
        out += l + "\r\n";
    return out;
}

/// A project of many members of every sort: enough of them that the parallel build runs
/// several at once and out of turn.
std::string manyMembersProject()
{
    // With the form and the missing module this makes 152 members. That exceeds 8 *
    // listingThreads(), as the test requires, for up to 18 threads (8 * 18 = 144).
    std::vector<std::string> lines;
    for (int m = 0; m < 150; ++m)
        lines.push_back("Module=M" + std::to_string(m) + "; m" + std::to_string(m) + ".bas");
    lines.push_back("Form=f.frm");
    lines.push_back("Module=Gone; gone.bas");
    return crlfLines(lines);
}

// Module m gets m % 7 + 1 procedures and m * 3 letters in each trailing comment: M9 has P0 to P2
// and 27 y's. gone.bas is not written, so that it stays missing.
void writeManyMembers(Project &p)
{
    for (int m = 0; m < 150; ++m) {
        std::vector<std::string> text{"Attribute VB_Name = \"M" + std::to_string(m) + "\"",
                                      "Option Explicit", "' \x93\xFA\x96\x7B\x8C\xEA"};
        for (int k = 0; k <= m % 7; ++k) {
            text.push_back("Public Sub P" + std::to_string(k) + "(ByVal a As Long)");
            text.push_back("\tDim s As String: s = \"x\" ' note\t" + std::string(m * 3, 'y'));
            text.push_back("    If a > 1 Then a = a + &H10 + 12.5: " + std::string(120, 'z'));
            text.push_back("End Sub");
            text.push_back("");
        }
        // The two T sections share a name, so a lookup by name alone could not tell them apart.
        if (m % 5 == 0) { // a twin under #If and a trailing comment
            text.insert(text.end(), {"#If DEBUG Then", "Sub T()", "End Sub", "#Else",
                                     "Sub T()", "End Sub", "#End If", "' the end"});
        }
        p.dir.write("m" + std::to_string(m) + ".bas", crlfLines(text));
    }
    p.dir.write("f.frm", test::crlf({"VERSION 5.00", "Begin VB.Form Form1", "   Caption = \"F\"",
                                     "End", "Attribute VB_Name = \"Form1\"",
                                     "Private Sub Form_Load()", "End Sub"}));
}

/// A device the listing goes to, and how its pages look.
struct ParallelCase
{
    const char *name;
    bool paged;
    bool header;
    std::optional<Encoding> textEncoding; ///< a text file's; nothing: the source's bytes
};

void PrintTo(const ParallelCase &c, std::ostream *out)
{
    *out << c.name;
}

/// The same listing with its members built in parallel and one after another.
class InParallel : public testing::TestWithParam<ParallelCase>
{
};

// Lists the project twice and requires equal output: first item by item, through the overload that
// takes names and a fetcher, then by groups, through the one that takes a ProjectListing. A change
// to what is printed therefore has to reach both paths.
TEST_P(InParallel, PrintsWhatOneThreadPrints)
{
    const bool paged = GetParam().paged;
    Project p(manyMembersProject());
    writeManyMembers(p);
    ProgramState state;
    state.options.ProcSort = false;
    state.listingStyle.pageHeader = GetParam().header;
    state.listingStyle.colour = ListingColour::Always;
    state.printer = listingPageMetrics(state.listingStyle, 9); // folds the long lines
    // More members than runs of them, so that a run holds several.
    ASSERT_GT(ProjectListing(p.record, state.options).count(), 8u * listingThreads());

    // One after another: every member opened first, and its sections listed as the items
    // of one file are.
    ProjectListing inTurn(p.record, state.options);
    std::vector<std::string> items;
    // Leads from a flat item number back to its member and section. If the first member has four
    // sections, items 0 to 3 are (0, 0) to (0, 3) and item 4 is (1, 0). The missing member has no
    // sections and adds no items.
    std::vector<std::pair<std::size_t, std::size_t>> places; // member and section of each item
    for (std::size_t g = 0; g < inTurn.count(); ++g) {
        const std::span<const std::string> names = inTurn.open(g);
        for (std::size_t k = 0; k < names.size(); ++k) {
            items.push_back(names[k]);
            places.emplace_back(g, k);
        }
    }
    // Kept apart from inTurn and not opened here: the parallel run opens these members itself and
    // frees them as it goes.
    ProjectListing inGroups(p.record, state.options);
    const auto list = [&](bool parallel) {
        ListingRun run{state.options, state.printer, state.ListingBusy, state.ListingCancel,
                       state.listingStyle};
        run.titleUtf8 = "p.vbp";
        // A fixed time, since the clock could move on between the two runs and make their output
        // differ.
        run.runTimeUtf8 = "2026/12/20 12:00";
        run.member = [&](std::size_t i) {
            ListingMember m = inTurn.member(places[i].first);
            m.start = places[i].second == 0;
            return m;
        };
        // The name passed in is ignored. kDecl occurs in one module after another, so only the
        // item's number says which text is meant.
        const SourceFetcher fetch = [&](std::size_t i, std::string_view) {
            GroupText text = inTurn.fetch(places[i].first, places[i].second);
            SourceText made = std::move(text.source);
            if (text.held)
                made.text = std::string(*text.held);
            return made;
        };
        const auto print = [&](ListingDevice &device) {
            ListingHost host;
            test::RecordingReporter reporter;
            const ListingOutcome out =
                parallel ? PrintListing(run, inGroups, device, host, reporter)
                         : PrintListing(run, items, ModeProcedures, fetch, device, host, reporter);
            EXPECT_EQ(out.status, ListingStatus::Done);
            EXPECT_EQ(out.itemsDone, items.size());
            EXPECT_TRUE(reporter.messages.empty());
        };
        if (paged) {
            DrawnLines surface;
            PagedDevice device(state.printer, state.options, surface);
            print(device);
            return surface.drawn;
        }
        const std::string name = p.dir.path(parallel ? "parallel.txt" : "serial.txt");
        test::NamedPrompt prompt(name);
        TextFileDevice file(prompt);
        ReencodingDevice device(file, Encoding::Cp932, GetParam().textEncoding);
        print(device);
        // Read while the devices are still in scope, so what is compared is what had reached the
        // file when PrintListing returned.
        return test::readBytes(name);
    };
    const std::string serial = list(false);
    const std::string parallel = list(true);
    // Freed as they are built: a page count before the printing must not free them.
    const SourceText gone = inGroups.fetch(0, 0).source;
    EXPECT_EQ(gone.status, SourceStatus::ReadFailed) << "a member let go is not listed again";
    EXPECT_EQ(gone.error, err::InvalidCall);
    if (GetParam().header) {
        // Two listings that both lacked their headers would also be equal, so page marks or form
        // feeds are looked for separately.
        EXPECT_NE(serial.find(paged ? "mark" : "\f"), std::string::npos);
        EXPECT_NE(serial.find("1 / "), std::string::npos) << "headers carry the total";
    }
    if (GetParam().textEncoding == Encoding::Utf8) {
        EXPECT_NE(serial.find("\xE6\x97\xA5\xE6\x9C\xAC"), std::string::npos) << "in UTF-8";
    }
    EXPECT_EQ(parallel, serial);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Devices, InParallel,
    testing::Values(ParallelCase{"text_file", false, true, std::nullopt},
                    ParallelCase{"text_file_in_utf8", false, true, Encoding::Utf8},
                    ParallelCase{"text_file_without_headers", false, false, std::nullopt},
                    ParallelCase{"paper", true, true, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
