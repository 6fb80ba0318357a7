// Memory: what a file costs does not depend on its shape, and running out is an error
// like any other, never an abort.

#include "core/programstate.h"
#include "core/source/extract.h"
#include "core/source/proctable.h"
#include "core/text/errors.h"
#include "core/source/reader.h"
#include "tests/support/memorylimit.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace tovrik;
using tovrik::test::limitMemory;

namespace {

/// Each death test here runs in a process of its own, started afresh: the free heap that
/// earlier tests leave in this one would hold what a limit is meant to deny.
void inFreshProcesses()
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

bool toldOutOfMemory(const test::RecordingReporter &reporter)
{
    return reporter.messages.size() == 1 && reporter.messages[0].text.starts_with("エラー 7 が発生しました.") &&
           reporter.depth == 0;
}

} // namespace

TEST(OutOfMemory, ScanReportsError7AndKeepsAnEmptyTable)
{
    if (test::kAddressSanitizer)
        GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    test::ScratchDir dir;
    std::string text;
    for (int i = 0; i < 2000000; ++i)
        text += "Sub a()\r\n";
    const auto path = dir.write("many.bas", text);
    inFreshProcesses();
    EXPECT_EXIT(
        {
            limitMemory(std::size_t{16} << 20);
            ProgramState state;
            test::RecordingReporter reporter;
            const ScanResult scan = ReadProcList(state, path, reporter);
            const bool good = !scan.ok && scan.error == 7 && toldOutOfMemory(reporter) &&
                              state.procTable.size() == 1;
            std::_Exit(good ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(OutOfMemory, ExtractionReportsError7)
{
    if (test::kAddressSanitizer)
        GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    test::ScratchDir dir;
    const auto path = dir.path("huge.bas");
    {
        std::ofstream(path, std::ios::binary) << "";
    }
    ASSERT_EQ(::truncate(path.c_str(), std::int64_t{96} << 20), 0); // sparse: costs no disk
    inFreshProcesses();
    EXPECT_EXIT(
        {
            limitMemory(std::size_t{16} << 20);
            test::RecordingReporter reporter;
            // The summary reads the whole file; the other sections are bound while read.
            const SourceText text = GetProcSource(kObjectDefinitionName, path, reporter);
            const bool good = text.status == SourceStatus::ReadFailed && text.error == 7 &&
                              toldOutOfMemory(reporter);
            std::_Exit(good ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

namespace {

/// A file whose section asked for is far over the bound, or lies past one that is: read under
/// a limit far below the file's size, the answer costs about the bound.
struct BoundCase
{
    const char *name;
    std::string_view head;
    std::string_view line; ///< repeated to make the file large
    std::string_view tail;
    std::string_view entry;
    SourceStatus status;
    std::string_view text; ///< when Ok
};

std::ostream &operator<<(std::ostream &out, const BoundCase &c)
{
    return out << c.name;
}

class SectionBound : public testing::TestWithParam<BoundCase> {};

constexpr std::string_view kSixtyFour =
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";

} // namespace

// No limit of its own: a section that cannot be held is error 7, told once with the file and
// the section named, and never an abort.
TEST_P(SectionBound, SectionThatCannotBeHeldIsErrorSeven)
{
    if (test::kAddressSanitizer)
        GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    const BoundCase &c = GetParam();
    test::ScratchDir dir;
    // Written a line at a time: a large string freed again would stay in the address space
    // the limit is measured from.
    const auto path = dir.path("big.bas");
    {
        std::ofstream out(path, std::ios::binary);
        out << c.head;
        for (std::size_t n = 0; n < (std::size_t{12} << 20); n += c.line.size())
            out << c.line;
        out << c.tail;
    }
    inFreshProcesses();
    EXPECT_EXIT(
        {
            limitMemory(std::size_t{4} << 20);
            test::RecordingReporter reporter;
            const SourceText text = GetProcSource(c.entry, path, reporter);
            bool good = text.status == c.status && reporter.depth == 0;
            if (c.status == SourceStatus::ReadFailed)
                good = good && text.error == 7 && reporter.messages.size() == 1 &&
                       reporter.messages[0].text == sectionErrorText(7, path, c.entry);
            else
                good = good && text.text == c.text && reporter.messages.empty();
            std::_Exit(good ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sections, SectionBound,
    testing::Values(
        BoundCase{"Declarations", "Option Explicit\r\n", "Dim a As Long\r\n",
                  "Sub A()\r\nEnd Sub\r\n", kDeclareSectionName, SourceStatus::ReadFailed, ""},
        BoundCase{"DeclarationsToTheEnd", "", "Dim a As Long\r\n", "", kDeclareSectionName,
                  SourceStatus::ReadFailed, ""},
        BoundCase{"OneLongLine", "", kSixtyFour, "", kDeclareSectionName, SourceStatus::ReadFailed,
                  ""},
        BoundCase{"LongLineInTheProcedure", "Sub Big()\r\n", kSixtyFour, "\r\nEnd Sub\r\n",
                  "Big", SourceStatus::ReadFailed, ""},
        // A line is read whole, so one too long to hold fails the sections past it too.
        BoundCase{"ProcedureAfterALongLine", "", kSixtyFour, "\r\nSub A()\r\nEnd Sub\r\n", "A",
                  SourceStatus::ReadFailed, ""},
        BoundCase{"Procedure", "Sub Big()\r\n", "    x = x + 1\r\n", "End Sub\r\n", "Big",
                  SourceStatus::ReadFailed, ""},
        BoundCase{"CommentsAboveTheProcedure", "Dim a\r\n", "' note\r\n", "Sub A()\r\nEnd Sub\r\n",
                  "A", SourceStatus::ReadFailed, ""},
        // The comments are held until a header says they are the procedure's.
        BoundCase{"DeclarationsBeforeManyComments", "Dim a\r\n", "' note\r\n",
                  "Sub A()\r\nEnd Sub\r\n", kDeclareSectionName, SourceStatus::ReadFailed, ""},
        // No header after them: the comments are the declarations' own.
        BoundCase{"CommentsToTheEnd", "Dim a\r\n", "' note\r\n", "", kDeclareSectionName,
                  SourceStatus::ReadFailed, ""},
        BoundCase{"CommentsThenCode", "Dim a\r\n", "' note\r\n", "Dim b\r\nSub A()\r\nEnd Sub\r\n",
                  kDeclareSectionName, SourceStatus::ReadFailed, ""},
        BoundCase{"SmallProcedurePastALargeOne", "Sub Big()\r\n", "    x = x + 1\r\n",
                  "End Sub\r\n' small\r\nSub Small()\r\nEnd Sub\r\n", "Small", SourceStatus::Ok,
                  "' small\r\nSub Small()\r\nEnd Sub\r\n"}));
