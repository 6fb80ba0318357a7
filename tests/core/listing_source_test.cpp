/*
 * Checks SourceCache, which hands out single procedures of a source file, against GetProcSource,
 * which extracts them from the path it is given. The names come from the table ReadProcList
 * builds, and each entry is fetched by name and by its place, since names can repeat. A second
 * check adopts the file's bytes and compares the views given without a copy with the text fetch
 * makes. Fixtures, small written files and random modules go through the same two helpers; the
 * remaining tests cover a file that changes and a long procedure.
 */
#include "core/listing/sourcecache.h"
#include "core/programstate.h"
#include "core/source/reader.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <random>
#include <sys/stat.h>

using namespace tovrik;
using tovrik::test::RecordingReporter;
using tovrik::test::ScratchDir;

namespace {

// The counts and the first line are compared only for Ok; for another status just the status and
// the text have to agree. The trace puts the name into a failure's output.
void expectSame(const SourceText &a, const SourceText &b, std::string_view name)
{
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.text, b.text);
    if (a.status == SourceStatus::Ok) {
        EXPECT_EQ(a.lineCount, b.lineCount);
        EXPECT_EQ(a.commentCount, b.commentCount);
        EXPECT_EQ(a.firstLine, b.firstLine);
    }
}

/// Every entry of the file's table, and names that are not there, as the extraction gives
/// them: by name, and by each entry's place among those of its name.
void expectSameAsExtraction(const std::string &path)
{
    ProgramState state;
    RecordingReporter reporter;
    // ASSERT_TRUE returns from the function it stands in, which therefore has to be void. It ends
    // this helper only; the calling test goes on.
    ASSERT_TRUE(ReadProcList(state, path, reporter, 0).ok);
    SourceCache cache(path);
    // Names that are empty, blank or made of brackets must fail in the cache just as they do in
    // the extraction, with the same status and text.
    std::vector<std::string> names{"Nope", " ", "", "[[", "<<", "[Nope]"};
    for (const ProcEntry &e : state.procTable)
        names.emplace_back(e.Name);
    for (const std::string &name : names)
        expectSame(cache.fetch(name, reporter), GetProcSource(name, path, reporter), name);
    std::vector<std::string> entries;
    for (const ProcEntry &e : state.procTable)
        entries.emplace_back(e.Name);
    // With the same name twice in the table, the name alone cannot tell the two sections apart;
    // the place picks one of them, and both sides must take it the same way.
    const std::vector<std::size_t> places = entryOccurrences(entries);
    // A name only one entry has is found by name alone, to the same section.
    const std::vector<std::size_t> byNameWhereUnique = entryPlaces(entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SourceText byPlace = cache.fetch(entries[i], reporter, places[i]);
        expectSame(byPlace, GetProcSource(entries[i], path, reporter, nullptr, places[i]),
                   entries[i] + " #" + std::to_string(places[i]));
        expectSame(cache.fetch(entries[i], reporter, byNameWhereUnique[i]), byPlace,
                   entries[i] + " by name where unique");
    }
    // All the fetches above, by name and by place, must have been served from one reading of the
    // file.
    EXPECT_EQ(cache.loads(), 1);
}

/// Every entry's section of path, adopted, by place, as view gives it without a copy:
/// where it gives one, the text fetch makes, with its line count and first line. True when
/// it gave any.
bool viewsAreWhatFetchMakes(const std::string &path)
{
    ProgramState state;
    RecordingReporter reporter;
    EXPECT_TRUE(ReadProcList(state, path, reporter, 0).ok);
    SourceCache cache(path);
    // The cache is given the bytes here instead of reading them from the path itself.
    EXPECT_TRUE(cache.adopt(readWholeFile(path)));
    std::vector<std::string> entries;
    for (const ProcEntry &e : state.procTable)
        entries.emplace_back(e.Name);
    const std::vector<std::size_t> places = entryPlaces(entries);
    bool any = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (const bool whole : {false, true}) {
            const std::optional<SectionView> view = cache.view(entries[i], places[i], whole);
            // No view is an allowed answer, not a failure. The caller decides through the result
            // whether the file should have given any.
            if (!view)
                continue;
            any = true;
            const SourceText made = cache.fetch(entries[i], reporter, places[i], whole);
            SCOPED_TRACE(path + " " + entries[i] + (whole ? " whole" : ""));
            EXPECT_EQ(made.status, SourceStatus::Ok);
            EXPECT_EQ(view->text, made.text);
            EXPECT_EQ(view->lines, made.lines);
            EXPECT_EQ(view->firstLine, made.firstLine);
        }
    }
    EXPECT_FALSE(cache.view("Nope"));
    return any;
}

TEST(SourceCache, ViewsOnlyWhatIsTheFilesBytesAsTheyStand)
{
    for (const char *f : {"form1.frm", "oldform.frm", "class1.cls", "module1.bas"})
        EXPECT_TRUE(viewsAreWhatFetchMakes(test::fixture(f))) << f;
    EXPECT_FALSE(viewsAreWhatFetchMakes(test::fixture("form1_lf.frm")));

    ScratchDir dir;
    struct Row
    {
        const char *name;
        std::string text;
        bool views;
    };
    // A single line end other than CR LF, or a last line without one, is enough for the whole file
    // to give no view: in one_lf only the second line differs.
    const Row rows[] = {
        {"crlf", test::crlf({"Dim a", "", "' banner", "", "Sub A()", "End Sub", "' end"}), true},
        {"no_end_on_the_last_line", "Dim a\r\nSub A()\r\nEnd Sub", false},
        {"one_lf", "Dim a\r\nSub A()\nEnd Sub\r\n", false},
        {"one_lone_cr", "Dim a\r\nSub A()\rEnd Sub\r\n", false},
        {"cr_only", "Dim a\rSub A()\rEnd Sub\r", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(viewsAreWhatFetchMakes(dir.write(std::string(r.name) + ".bas", r.text)), r.views)
            << r.name;
}

TEST(SourceCache, GivesWhatTheExtractionGives)
{
    for (const char *f : {"form1.frm", "form1_lf.frm", "oldform.frm", "class1.cls", "module1.bas",
                          "noprocs.bas", "empty.bas"})
        expectSameAsExtraction(test::fixture(f));
}

TEST(SourceCache, ProceduresNamedInBracketsAreProcedures)
{
    test::ScratchDir dir;
    expectSameAsExtraction(dir.write(
        "brackets.bas", test::crlf({"Dim x", "Sub [Select]()", "End Sub", "Sub <(x)", "End Sub"})));
}

TEST(SourceCache, GivesWhatTheExtractionGivesOnRandomModules)
{
    const char *pieces[] = {"Sub A()\r\n", "End Sub\r\n", "' note\r\n", "Function B(x)\r\n",
                            "End Function\r\n", "  x = 1\r\n", "Sub A(): End Sub\r\n",
                            "Private Sub C()\r\n", "Dim s\r\n", "\r\n", "Property Get D()\r\n",
                            "End Property\r\n", "Sub E() ' \x93\xfa\x96\x7b\r\n",
                            "Public Event A(x)\r\n", "#If X Then\r\n"};
    // The seed is fixed and the standard lays down mt19937's numbers, so the same modules come up
    // in each run. Taking the remainder keeps it so, as the results of the library's distributions
    // may differ between implementations.
    std::mt19937 random(4);
    ScratchDir dir;
    for (int round = 0; round < 40; ++round) {
        std::string text;
        const int lines = static_cast<int>(random() % 60);
        for (int i = 0; i < lines; ++i)
            text += pieces[random() % std::size(pieces)];
        // Some files end their lines with LF or CR alone.
        const char *ends[] = {"\r\n", "\n", "\r"};
        // Rounds 0, 1 and 2 use CR LF, LF and CR, then it starts over. In round 1 "End Sub\r\n"
        // becomes "End Sub\n"; the extra ++i steps over the LF of the pair just replaced.
        std::string ended;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 2, "\r\n") == 0) {
                ended += ends[round % 3];
                ++i;
            } else {
                ended += text[i];
            }
        }
        text = ended;
        const std::string path = dir.write("m" + std::to_string(round) + ".bas", text);
        expectSameAsExtraction(path);
        // Only the rounds that kept CR LF may give views.
        EXPECT_EQ(viewsAreWhatFetchMakes(path), round % 3 == 0) << round;
    }
}

TEST(SourceCache, ReadsAgainWhenTheFileChanges)
{
    ScratchDir dir;
    RecordingReporter reporter;
    const std::string path = dir.write("m.bas", test::crlf({"Sub A()", "  old", "End Sub"}));
    SourceCache cache(path);
    EXPECT_EQ(cache.fetch("A", reporter).text, test::crlf({"Sub A()", "  old", "End Sub"}));
    EXPECT_EQ(cache.fetch("A", reporter).text, test::crlf({"Sub A()", "  old", "End Sub"}));
    EXPECT_EQ(cache.loads(), 1);

    // Same size, only the time differs: still read again.
    dir.write("m.bas", test::crlf({"Sub A()", "  new", "End Sub"}));
    // "old" and "new" have the same length, so the time is the only sign of the change. It is set
    // outright because two quick writes can get the same time; UTIME_OMIT leaves the access time
    // alone.
    const timespec times[2] = {{0, UTIME_OMIT}, {12345, 678}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(cache.fetch("A", reporter).text, test::crlf({"Sub A()", "  new", "End Sub"}));
    EXPECT_EQ(cache.loads(), 2);

    // Renamed since: not found, and the run goes on.
    dir.write("m.bas", test::crlf({"Sub B()", "End Sub"}));
    EXPECT_EQ(cache.fetch("A", reporter).status, SourceStatus::NotFound);

    // Gone: the extraction's own message.
    std::remove(path.c_str());
    EXPECT_EQ(cache.fetch("B", reporter).status, SourceStatus::ReadFailed);
    // One message in all, so the procedure that was merely not found before added none.
    EXPECT_EQ(reporter.messages.size(), 1u);
}

TEST(SourceCache, ProcedureOver32KIsGivenWhole)
{
    ScratchDir dir;
    RecordingReporter reporter;
    std::string text = "Sub Big()\r\n";
    // 4000 lines of 15 bytes with the 11 and 9 bytes around them make 60020, well past 32768.
    for (int i = 0; i < 4000; ++i)
        text += "  x = 1234567\r\n";
    text += "End Sub\r\n";
    const std::string big = dir.write("big.bas", text);
    SourceCache cache(big);
    const SourceText got = cache.fetch("Big", reporter);
    EXPECT_EQ(got.status, SourceStatus::Ok);
    EXPECT_EQ(got.text, text);
    EXPECT_TRUE(reporter.messages.empty());
}

} // namespace
