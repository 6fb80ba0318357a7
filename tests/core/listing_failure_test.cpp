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
    ScratchDir dir;
    const std::string source = dir.write("m.bas", kThree);
    const std::string target = dir.write("keep.txt", "old");
    ProgramState state;
    state.listingStyle.pageHeader = true;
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
    NamePrompt prompt(target);
    TextFileDevice file(prompt);
    CountingSurface surface;
    PagedDevice paper(state.printer, state.options, surface);
    ListingDevice &device = c.paper ? static_cast<ListingDevice &>(paper) : file;
    ListingHost host;
    const ListingRun run{state.options, state.printer, state.ListingBusy, state.ListingCancel,
                         state.listingStyle};
    const ListingOutcome out =
        PrintListing(run, {"A", "B", "C"}, ModeProcedures, fetch, device, host, reporter);

    EXPECT_EQ(out.status, ListingStatus::Failed);
    EXPECT_EQ(out.error, 53);
    EXPECT_EQ(out.itemsDone, c.itemsDone);
    EXPECT_EQ(fetches, c.fetches) << "the run ends at the section it cannot read";
    EXPECT_EQ(prompt.asked, 0) << "nothing to save, so no name is asked";
    EXPECT_EQ(test::readBytes(target), "old");
    EXPECT_EQ(test::entries(dir.path()), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(surface.pages, 0);
    EXPECT_EQ(surface.lines, 0);
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].text,
              "エラー 53: ファイルが見つかりません.\r\n" + source + "\r\nB");
    EXPECT_FALSE(state.ListingBusy);
}

INSTANTIATE_TEST_SUITE_P(Devices, SourceGone,
                         testing::Values(GoneCase{"text_file", false, 1, 2},
                                         GoneCase{"paper_counted_first", true, 0, 2}),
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
    ASSERT_EQ(listing.items().size(), 6u); // two declarations, A, B, C, X
    EXPECT_EQ(listing.groupStarts(), (std::vector<std::size_t>{0, 4}));

    // Each member is read once, when it is opened: its sections all come from those bytes,
    // so a listing never mixes two versions of one file.
    EXPECT_EQ(listing.fetch(1).status, SourceStatus::Ok);
    std::remove(a.c_str());
    dir.write("b.bas", test::crlf({"Sub Y()", "End Sub"}));
    EXPECT_EQ(listing.fetch(2).text, test::crlf({"Sub B()", "End Sub"}));
    EXPECT_EQ(listing.fetch(3).text, test::crlf({"Sub C()", "End Sub"}));
    EXPECT_EQ(listing.fetch(5).text, test::crlf({"Sub X()", "End Sub"}));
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
