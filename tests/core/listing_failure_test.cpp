// A listing that cannot read what it lists stops and keeps the old output; a listing never
// writes over a file it reads.

#include "core/files/safefile.h"
#include "core/listing/listing.h"
#include "core/listing/pagelayout.h"
#include "core/listing/projectlisting.h"
#include "core/listing/sourcecache.h"
#include "core/listing/textdevice.h"
#include "core/listing/wrapline.h"
#include "core/programstate.h"
#include "core/project/projectfile.h"
#include "core/source/proctable.h"
#include "core/text/errors.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace tovrik;
using tovrik::test::RecordingReporter;
using tovrik::test::ScratchDir;

namespace {

class NamePrompt : public SavePrompt
{
public:
    explicit NamePrompt(std::string name) : m_name(std::move(name)) {}
    std::string askFileName() override
    {
        ++asked;
        return m_name;
    }
    bool confirmOverwrite(const std::string &) override
    {
        ++questions;
        return true;
    }
    void refuseName(const std::string &name) override { refused.push_back(name); }

    int asked = 0;
    int questions = 0;
    std::vector<std::string> refused;

private:
    std::string m_name;
};

const std::string kThree = test::crlf({"Sub A()", "End Sub", "Sub B()", "End Sub", "Sub C()",
                                       "End Sub"});

/// Pages drawn, and whether the document was ended or given up.
class CountingSurface : public PageSurface
{
public:
    int begin() override
    {
        ++pages;
        return 0;
    }
    int newPage() override
    {
        ++pages;
        return 0;
    }
    using PageSurface::drawText;
    int drawText(double, std::string_view, std::span<const InkRun>) override
    {
        ++lines;
        return 0;
    }
    int end() override { return 0; }
    void abort() override { aborted = true; }

    int pages = 0;
    int lines = 0;
    bool aborted = false;
};

/// An old output in a folder of its own, and the devices a failed run must leave it on:
/// a text file that would replace it, and paper with page headers, counted first.
struct KeptOutput
{
    ScratchDir dir;
    std::string target = dir.write("keep.txt", "old");
    ProgramState state = withHeaders();
    NamePrompt prompt{target};
    TextFileDevice file{prompt};
    CountingSurface surface;
    PagedDevice paper{state.printer, state.options, surface};
    ListingHost host;
    const ListingRun run{state.options, state.printer, state.ListingBusy, state.ListingCancel,
                         state.listingStyle};

    static ProgramState withHeaders()
    {
        ProgramState state;
        state.listingStyle.pageHeader = true;
        return state;
    }
    ListingDevice &device(bool onPaper)
    {
        return onPaper ? static_cast<ListingDevice &>(paper) : file;
    }
    /// Nothing saved, nothing asked, nothing printed, the run over.
    void expectKept()
    {
        EXPECT_EQ(prompt.asked, 0) << "nothing to save, so no name is asked";
        EXPECT_EQ(test::readBytes(target), "old");
        EXPECT_EQ(test::entries(dir.path()), std::vector<std::string>{"keep.txt"});
        EXPECT_EQ(surface.pages, 0);
        EXPECT_EQ(surface.lines, 0);
        EXPECT_FALSE(state.ListingBusy);
    }
};

struct GoneCase
{
    const char *name;
    bool paper; ///< paper with page headers; else a text file
    std::size_t itemsDone;
    int fetches;
};

std::ostream &operator<<(std::ostream &out, const GoneCase &c)
{
    return out << c.name;
}

class SourceGone : public testing::TestWithParam<GoneCase>
{
};

// The file goes while its second section is fetched. A text file has printed the first
// section into its scratch file when the run ends; paper counts its pages first, so the
// count meets the gap and nothing is printed.
TEST_P(SourceGone, MidRunEndsTheRunWithOneMessageAndKeepsTheTarget)
{
    const GoneCase &c = GetParam();
    KeptOutput kept;
    const std::string source = kept.dir.write("m.bas", kThree);
    RecordingReporter reporter;
    SourceCache cache(source);
    const SourceFetcher inner = listingFetcher(cache, reporter);
    int fetches = 0;
    const SourceFetcher fetch = [&](std::size_t index, std::string_view name) {
        ++fetches;
        if (index == 1)
            std::remove(source.c_str());
        return inner(index, name);
    };
    const ListingOutcome out = PrintListing(kept.run, {"A", "B", "C"}, ModeProcedures, fetch,
                                            kept.device(c.paper), kept.host, reporter);

    EXPECT_EQ(out.status, ListingStatus::Failed);
    EXPECT_EQ(out.error, 53);
    EXPECT_EQ(out.itemsDone, c.itemsDone);
    EXPECT_EQ(fetches, c.fetches) << "the run ends at the section it cannot read";
    kept.expectKept();
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].text,
              "エラー 53: ファイルが見つかりません.\r\n" + source + "\r\nB");
}

INSTANTIATE_TEST_SUITE_P(Devices, SourceGone,
                         testing::Values(GoneCase{"text_file", false, 1, 2},
                                         GoneCase{"paper_counted_first", true, 0, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

/// Groups of made-up sections, opened and fetched from the workers; a section named
/// "gone" cannot be read.
class MadeUpGroups : public ListingGroups
{
public:
    explicit MadeUpGroups(std::vector<std::vector<std::string>> groups)
        : m_groups(std::move(groups))
    {
    }
    std::size_t count() const override { return m_groups.size(); }
    std::span<const std::string> open(std::size_t g) override { return m_groups[g]; }
    ListingMember member(std::size_t g) const override
    {
        return {"m" + std::to_string(g) + ".bas", "M", 2, Encoding::Cp932, true};
    }
    GroupText fetch(std::size_t g, std::size_t k) override
    {
        ++fetches;
        GroupText made;
        SourceText &text = made.source;
        if (m_groups[g][k] == "gone") {
            text.status = SourceStatus::ReadFailed;
            text.error = 53;
            return made;
        }
        text.status = SourceStatus::Ok;
        text.text = "Sub " + m_groups[g][k] + "()\r\nEnd Sub\r\n";
        text.firstLine = 1;
        return made;
    }
    void listed(std::size_t) override { ++listedGroups; }

    std::atomic<int> fetches{0};
    std::atomic<int> listedGroups{0};

private:
    std::vector<std::vector<std::string>> m_groups;
};

struct GroupsCase
{
    const char *name;
    bool paper; ///< paper with page headers, counted first; else a text file
    std::vector<std::vector<std::string>> groups;
    ListingStatus status;
    int error;
    std::size_t itemsDone;
    int listed; ///< groups the printing pass was done with
};

std::ostream &operator<<(std::ostream &out, const GroupsCase &c)
{
    return out << c.name;
}

class GroupsThatFail : public testing::TestWithParam<GroupsCase>
{
};

// Groups that hold nothing make no listing at all; a section that cannot be read ends the
// run there, told by whoever read it. Either way the old output stays.
TEST_P(GroupsThatFail, EndTheRunAndKeepTheTarget)
{
    const GroupsCase &c = GetParam();
    KeptOutput kept;
    RecordingReporter reporter;
    MadeUpGroups groups(c.groups);
    const ListingOutcome out =
        PrintListing(kept.run, groups, kept.device(c.paper), kept.host, reporter);

    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.error, c.error);
    EXPECT_EQ(out.itemsDone, c.itemsDone);
    EXPECT_EQ(groups.listedGroups, c.listed);
    kept.expectKept();
    EXPECT_TRUE(reporter.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Devices, GroupsThatFail,
    testing::Values(
        GroupsCase{"nothing_in_a_text_file", false, {{}, {}, {}}, ListingStatus::Empty, 0, 0, 3},
        GroupsCase{"nothing_on_paper", true, {{}, {}, {}}, ListingStatus::Empty, 0, 0, 0},
        GroupsCase{"no_groups", false, {}, ListingStatus::Empty, 0, 0, 0},
        GroupsCase{"gone_in_a_text_file", false, {{"A", "B"}, {}, {"C", "gone", "D"}},
                   ListingStatus::Failed, 53, 3, 2},
        GroupsCase{"gone_on_paper", true, {{"A", "B"}, {}, {"C", "gone", "D"}},
                   ListingStatus::Failed, 53, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ListingReadFailure, ProjectMemberGoneAfterOpeningIsListedAsItWasRead)
{
    ScratchDir dir;
    ProjectRecord record;
    RecordingReporter reporter;
    const std::string project =
        dir.write("p.vbp", test::crlf({"Module=A; a.bas", "Module=B; b.bas"}));
    const std::string a = dir.write("a.bas", kThree);
    dir.write("b.bas", test::crlf({"Sub X()", "End Sub"}));
    ASSERT_TRUE(LoadProject(project, record, reporter).ok());
    OptionSettings options;
    options.ProcSort = false;
    ProjectListing listing(record, options);
    ASSERT_EQ(listing.open(0).size(), 4u); // the declarations, A, B, C
    ASSERT_EQ(listing.open(1).size(), 2u); // the declarations, X

    // Each member is read once, when it is opened: its sections all come from those bytes,
    // so a listing never mixes two versions of one file.
    EXPECT_EQ(listing.fetch(0, 1).source.status, SourceStatus::Ok);
    std::remove(a.c_str());
    dir.write("b.bas", test::crlf({"Sub Y()", "End Sub"}));
    EXPECT_EQ(listing.fetch(0, 2).text(), test::crlf({"Sub B()", "End Sub"}));
    EXPECT_EQ(listing.fetch(0, 3).text(), test::crlf({"Sub C()", "End Sub"}));
    EXPECT_EQ(listing.fetch(1, 1).text(), test::crlf({"Sub X()", "End Sub"}));
    EXPECT_TRUE(listing.notes().empty());
    EXPECT_FALSE(listing.incomplete());
}

struct SameFileCase
{
    const char *name;
    std::string output; ///< in the folder; "link:" a link to the source, "hard:" a hard link
    bool same;
};
std::ostream &operator<<(std::ostream &out, const SameFileCase &c)
{
    return out << c.name;
}

class SameFile : public testing::TestWithParam<SameFileCase>
{
};

TEST_P(SameFile, ByDeviceAndInodeLinksFollowed)
{
    const auto &c = GetParam();
    ScratchDir dir;
    const std::string source = dir.write("m.bas", kThree);
    const std::string project = dir.write("p.vbp", "Module=M; m.bas\r\n");
    dir.write("other.txt", "x");
    std::filesystem::create_directory(dir.path("sub"));
    std::string output = dir.path(c.output);
    if (c.output.starts_with("link:")) {
        output = dir.path("link");
        std::filesystem::create_symlink(c.output.substr(5), output);
    } else if (c.output.starts_with("hard:")) {
        output = dir.path("hard");
        std::filesystem::create_hard_link(dir.path(c.output.substr(5)), output);
    }
    EXPECT_EQ(isFileAmong(output, {project, source}), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameFile,
    testing::Values(SameFileCase{"the_source", "m.bas", true},
                    SameFileCase{"the_project", "p.vbp", true},
                    SameFileCase{"another_path", "sub/../m.bas", true},
                    SameFileCase{"a_link_to_it", "link:m.bas", true},
                    SameFileCase{"a_hard_link", "hard:p.vbp", true},
                    SameFileCase{"another_file", "other.txt", false},
                    SameFileCase{"a_new_name", "new.txt", false},
                    SameFileCase{"a_dangling_link", "link:gone.txt", false}));

TEST(SameFile, SavedListingRefusesAFileItReadsBeforeTheOverwriteQuestion)
{
    ScratchDir dir;
    const std::string source = dir.write("m.bas", kThree);
    ProgramState state;
    RecordingReporter reporter;
    SourceCache cache(source);
    NamePrompt prompt(source);
    TextFileDevice device(prompt);
    device.setReadFiles({source});
    ListingHost host;
    const ListingRun run{state.options, state.printer, state.ListingBusy, state.ListingCancel,
                         state.listingStyle};
    const ListingOutcome out = PrintListing(run, {"A"}, ModeProcedures,
                                            listingFetcher(cache, reporter), device, host,
                                            reporter);
    EXPECT_EQ(out.status, ListingStatus::Done);
    EXPECT_EQ(prompt.questions, 0);
    EXPECT_EQ(prompt.refused, std::vector<std::string>{source});
    EXPECT_EQ(device.savedName(), "");
    EXPECT_EQ(test::readBytes(source), kThree);
    EXPECT_EQ(test::entries(dir.path()), std::vector<std::string>{"m.bas"});
}

TEST(WrapLine, CountsEveryPiecePast32767)
{
    PrinterMetrics metrics;
    metrics.CharWidth = 266;
    metrics.PageWidth = 28521;
    const std::string line(32859, 'x');
    std::vector<std::string_view> pieces;
    WrapLine(metrics, OptionSettings{}, line, 107, 0, pieces);
    EXPECT_EQ(pieces.size(), 32859u);
    EXPECT_EQ(test::joinPieces(pieces).size(), 32859u + 32858u * 2);
}

} // namespace
