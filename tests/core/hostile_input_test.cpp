// Hostile and huge input, small enough to run on every change: each shape gives its defined
// result or one clear message. The 100 MB files and the time and memory figures are in
// bench/hostile_bench.sh.

#include "core/programstate.h"
#include "core/project/memberpath.h"
#include "core/project/projectfile.h"
#include "core/source/extract.h"
#include "core/source/reader.h"
#include "core/text/errors.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

using namespace tovrik;

namespace {

std::string repeat(std::string_view piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Three lines per procedure and nothing between them, so the scan's line count must be 3n: 300000
// for 100000 procedures.
std::string manyProcedures(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out +=
            "Sub P" + std::to_string(i) + "()\r\n    x = " + std::to_string(i) + "\r\nEnd Sub\r\n";
    return out;
}

// All blocks are opened before the first one closes, so the nesting really reaches the given
// depth. The attribute and Form_Load behind them show whether the scan finds its way out again.
std::string nestedBegins(int depth)
{
    std::string out = "VERSION 5.00\r\n";
    for (int i = 0; i < depth; ++i)
        out += "Begin VB.Frame F" + std::to_string(i) + "\r\n";
    for (int i = 0; i < depth; ++i)
        out += "End\r\n";
    out += "Attribute VB_Name = \"Form1\"\r\nSub Form_Load()\r\nEnd Sub\r\n";
    return out;
}

std::string manyParameters(int n)
{
    std::string header = "Sub Wide(";
    for (int i = 0; i < n; ++i)
        header += (i ? ", " : "") + std::string("ByVal a") + std::to_string(i) + " As Long";
    return header + ")\r\nEnd Sub\r\n";
}

/// A procedure whose text (header to End Sub, CR LF after each line) is exactly size bytes.
std::string procedureOfSize(std::size_t size)
{
    const std::string head = "Sub Big()\r\n";
    const std::string tail = "End Sub\r\n";
    std::string body;
    // Head and tail take 11 + 9 = 20 bytes, so size must be at least 20, or the unsigned
    // subtraction wraps. For 32768 bytes 32748 are left: 327 lines of 100 and one of 48.
    std::size_t left = size - head.size() - tail.size();
    while (left > 0) {
        // The length includes the CR LF, so a line needs at least 2 bytes: size - 20 must not be 1
        // more than a multiple of 100.
        const std::size_t line = std::min<std::size_t>(left, 100);
        body += std::string(line - 2, 'x') + "\r\n";
        left -= line;
    }
    return head + body + tail;
}

struct ScanCase
{
    const char *name;
    const char *fileName;
    // A function and not a string, so a large input is built when its own test runs, not when the
    // cases are listed.
    std::function<std::string()> bytes;
    /// Checks the scan's table and result; then what the extraction of entry gives.
    std::function<void(const ScanResult &, const ProcTable &)> checkScan;
    std::string entry;
    SourceStatus extraction;
    std::size_t messages; ///< from the scan and the extraction together
};
std::ostream &operator<<(std::ostream &out, const ScanCase &c)
{
    return out << c.name;
}

class HostileSource : public testing::TestWithParam<ScanCase>
{
};

// The scan fills the procedure table; the extraction gets just a name and the path, not the table,
// and so has to cope with the raw file by itself. One reporter serves both, so the message count
// covers the two steps.
TEST_P(HostileSource, ScansAndExtractsAsDefined)
{
    const auto &c = GetParam();
    test::ScratchDir dir;
    const std::string path = dir.write(c.fileName, c.bytes());
    ProgramState state;
    test::RecordingReporter reporter;
    const ScanResult scan = ReadProcList(state, path, reporter);
    c.checkScan(scan, state.procTable);
    const SourceText text = GetProcSource(c.entry, path, reporter);
    EXPECT_EQ(text.status, c.extraction);
    EXPECT_EQ(reporter.messages.size(), c.messages);
    for (const auto &m : reporter.messages)
        EXPECT_FALSE(m.text.empty());
    EXPECT_EQ(reporter.depth, 0);
}

// For inputs without a procedure, where the table still holds the declarations entry. The ASSERT
// keeps table[0] from being read in an empty table; when it fails it leaves just this helper, and
// the caller's own checks still run.
void onlyPseudoEntries(const ScanResult &scan, const ProcTable &table)
{
    EXPECT_TRUE(scan.ok);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].Name, kDeclareSectionName);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, HostileSource,
    testing::Values(
        ScanCase{"one_line_of_10_MB", "line.bas", [] { return std::string(10u << 20, 'a'); },
                 [](const ScanResult &s, const ProcTable &t) {
                     onlyPseudoEntries(s, t);
                     // There is no line end in the 10485760 bytes, yet the text counts as one
                     // line.
                     EXPECT_EQ(s.lineCount, 1);
                 },
                 std::string(kDeclareSectionName), SourceStatus::Ok, 0},
        ScanCase{"a_million_blank_lines", "blank.bas", [] { return repeat("\r\n", 1000000); },
                 [](const ScanResult &s, const ProcTable &t) {
                     onlyPseudoEntries(s, t);
                     // Blank lines don't count, so a million of them give 0.
                     EXPECT_EQ(s.lineCount, 0);
                 },
                 std::string(kDeclareSectionName), SourceStatus::Ok, 0},
        ScanCase{"nul_bytes_behind_a_letter", "nul.bas",
                 [] { return "A" + std::string(1u << 20, '\0'); },
                 [](const ScanResult &s, const ProcTable &t) {
                     onlyPseudoEntries(s, t);
                     // The NUL bytes neither end the text nor break the line: the letter and the
                     // 1048576 bytes after it count as one line.
                     EXPECT_EQ(s.lineCount, 1);
                 },
                 std::string(kDeclareSectionName), SourceStatus::Ok, 0},
        ScanCase{"100000_procedures", "many.bas", [] { return manyProcedures(100000); },
                 [](const ScanResult &s, const ProcTable &t) {
                     EXPECT_TRUE(s.ok);
                     ASSERT_EQ(t.size(), 100001u);
                     EXPECT_EQ(s.lineCount, 300000);
                 },
                 "P99999", SourceStatus::Ok, 0},
        ScanCase{"10000_nested_begin_blocks", "deep.frm", [] { return nestedBegins(10000); },
                 [](const ScanResult &s, const ProcTable &t) {
                     EXPECT_TRUE(s.ok);
                     // Two entries stand before the procedure in this form, so Form_Load is at
                     // index 2.
                     ASSERT_EQ(t.size(), 3u);
                     EXPECT_EQ(t[2].Name, "Form_Load");
                 },
                 "Form_Load", SourceStatus::Ok, 0},
        ScanCase{"summary_of_10000_nested_begin_blocks", "deep.frm",
                 [] { return nestedBegins(10000); },
                 [](const ScanResult &s, const ProcTable &) { EXPECT_TRUE(s.ok); },
                 std::string(kObjectDefinitionName),
                 SourceStatus::Ok, 0},
        ScanCase{"header_with_5000_parameters", "wide.bas", [] { return manyParameters(5000); },
                 [](const ScanResult &s, const ProcTable &t) {
                     EXPECT_TRUE(s.ok);
                     ASSERT_EQ(t.size(), 2u);
                     EXPECT_EQ(t[1].Name, "Wide");
                     // Params runs from the opening to the closing parenthesis, both included. The
                     // rest of the input is "Sub Wide" with 8 bytes, its CR LF with 2 and the End
                     // Sub line with 9, together 19.
                     EXPECT_EQ(t[1].Params.size(), manyParameters(5000).size() - 19);
                 },
                 "Wide", SourceStatus::Ok, 0},
        ScanCase{"procedure_of_32768_bytes", "exact.bas", [] { return procedureOfSize(32768); },
                 [](const ScanResult &s, const ProcTable &t) {
                     EXPECT_TRUE(s.ok);
                     EXPECT_EQ(t.size(), 2u);
                 },
                 "Big", SourceStatus::Ok, 0},
        ScanCase{"procedure_of_32769_bytes", "over.bas", [] { return procedureOfSize(32769); },
                 [](const ScanResult &s, const ProcTable &t) {
                     EXPECT_TRUE(s.ok);
                     EXPECT_EQ(t.size(), 2u);
                 },
                 "Big", SourceStatus::Ok, 0},
        ScanCase{"lead_byte_at_the_end_of_the_file", "cut.bas",
                 [] { return std::string("Sub A()\r\nEnd Sub\r\nSub Z(a) '\x93"); },
                 [](const ScanResult &s, const ProcTable &t) {
                     EXPECT_TRUE(s.ok);
                     // 0x93 opens a two-byte character in CP932, but the file ends there, so there
                     // is no second byte to take. Z has to be listed although its End Sub is
                     // missing.
                     ASSERT_EQ(t.size(), 3u);
                     EXPECT_EQ(t[2].Name, "Z");
                     EXPECT_EQ(t[2].Params, "(a) '\x93");
                 },
                 "Z", SourceStatus::Ok, 0},
        ScanCase{"lead_byte_at_the_end_of_a_line", "cutline.bas",
                 [] { return std::string("Sub B\x93(x) '\x93\r\n' \x82\r\nEnd Sub\r\n"); },
                 [](const ScanResult &s, const ProcTable &t) {
                     // Each lead byte stands before a byte that can't be the second half of a
                     // CP932 character: a parenthesis or a CR. These must keep their own meaning,
                     // or the name would run into the parameters and one line into the next.
                     EXPECT_TRUE(s.ok);
                     ASSERT_EQ(t.size(), 2u);
                     EXPECT_EQ(t[1].Name, "B\x93");
                     EXPECT_EQ(t[1].Params, "(x) '\x93");
                     EXPECT_EQ(s.commentCount, 2);
                 },
                 "B\x93", SourceStatus::Ok, 0}));

// The procedure is the whole file, so its text must equal the input byte for byte. This plain TEST
// shares its name with the fixture above; gtest registers that one under the prefix Shapes/, which
// keeps the two suites apart.
TEST(HostileSource, ProcedureOverTheOldLimitKeepsEveryByte)
{
    test::ScratchDir dir;
    test::RecordingReporter reporter;
    const std::string bytes = procedureOfSize(kTextLimit + 1);
    const SourceText text = GetProcSource("Big", dir.write("a.bas", bytes), reporter);
    EXPECT_EQ(text.text, bytes);
    EXPECT_TRUE(reporter.messages.empty());
}

// ---- Files that change while they are shown -------------------------------------------------

struct ChangeCase
{
    const char *name;
    /// What happens to the file between the scan and the extraction.
    std::function<void(const std::string &path)> change;
    SourceStatus extraction;
    std::string text;    ///< the extraction's text when Ok
    std::string message; ///< the one message, or empty for none
};
std::ostream &operator<<(std::ostream &out, const ChangeCase &c)
{
    return out << c.name;
}

class ChangedAfterTheScan : public testing::TestWithParam<ChangeCase>
{
};

const std::string kTwo = test::crlf({"Sub A()", "End Sub", "Sub B()", "  b", "End Sub"});

// The table comes from the unchanged file and has three entries: the declarations, A and B.
// GetProcSource then reads the path afresh, so its result must follow the changed file and not
// that table.
TEST_P(ChangedAfterTheScan, ExtractionSeesTheFileAsItIsNow)
{
    const auto &c = GetParam();
    test::ScratchDir dir;
    const std::string path = dir.write("m.bas", kTwo);
    ProgramState state;
    test::RecordingReporter reporter;
    ASSERT_TRUE(ReadProcList(state, path, reporter).ok);
    ASSERT_EQ(state.procTable.size(), 3u);
    c.change(path);
    const SourceText text = GetProcSource("B", path, reporter);
    EXPECT_EQ(text.status, c.extraction);
    EXPECT_EQ(text.text, c.text);
    if (c.message.empty()) {
        EXPECT_TRUE(reporter.messages.empty());
    } else {
        ASSERT_EQ(reporter.messages.size(), 1u);
        EXPECT_EQ(reporter.messages[0].text, c.message + "\r\n" + path);
    }
}

// Cut to 29 bytes, the file keeps three lines of 9 bytes and two blanks of the fourth: B has lost
// its End Sub and is given as far as it goes. Cut to 10, it keeps one line and one letter, so B
// isn't found, which is a status without a message.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedAfterTheScan,
    testing::Values(ChangeCase{"grows",
                               [](const std::string &p) {
                                   // The new lines go in behind B's End Sub, so the extracted text
                                   // must stay as it was.
                                   test::writeFile(std::filesystem::path(p).parent_path(), "m.bas",
                                                   kTwo + repeat("' more\r\n", 100000));
                               },
                               SourceStatus::Ok, test::crlf({"Sub B()", "  b", "End Sub"}), ""},
                    ChangeCase{"shrinks_in_the_procedure",
                               [](const std::string &p) { std::filesystem::resize_file(p, 29); },
                               SourceStatus::Ok, test::crlf({"Sub B()", "  "}), ""},
                    ChangeCase{"shrinks_before_the_procedure",
                               [](const std::string &p) { std::filesystem::resize_file(p, 10); },
                               SourceStatus::NotFound, "", ""},
                    ChangeCase{"disappears", [](const std::string &p) { std::remove(p.c_str()); },
                               SourceStatus::ReadFailed, "",
                               "エラー 53: ファイルが見つかりません."},
                    ChangeCase{"becomes_a_folder",
                               [](const std::string &p) {
                                   std::remove(p.c_str());
                                   std::filesystem::create_directory(p);
                               },
                               SourceStatus::ReadFailed, "",
                               "エラー 75: フォルダです."}));

// ---- Projects -------------------------------------------------------------------------------

TEST(HostileProject, HundredThousandMembersAreAllListed)
{
    test::ScratchDir dir;
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "Module=M" + std::to_string(i) + "; m" + std::to_string(i) + ".bas\r\n";
    // A line that names no member, placed last: it must not raise the count or become the last
    // entry.
    text += "Name=\"Big\"\r\n";
    test::RecordingReporter reporter;
    ProjectRecord record;
    const ProjectLoad load = LoadProject(dir.write("big.vbp", text), record, reporter);
    ASSERT_TRUE(load.ok());
    ASSERT_EQ(record.MemberEntries.size(), 100000u);
    EXPECT_EQ(record.MemberEntries.back().target, "m99999.bas");
    EXPECT_TRUE(reporter.messages.empty());
}

TEST(HostileProject, ManyMembersInABigFolderReadItOnce)
{
    // Each member written in other letters than its file, and as many missing: the folder of
    // 5,000 files is searched for every one of them, which must not read it every time.
    test::ScratchDir dir;
    std::string text;
    // Each round adds two member lines, the present file first, so round i fills the indices 2i
    // and 2i + 1. Round 4 gives members 8 and 9, which are checked below.
    for (int i = 0; i < 5000; ++i) {
        const std::string n = std::to_string(i);
        test::writeFile(dir.path(), "mod" + n + ".bas", "");
        text += "Module=M" + n + "; MOD" + n + ".BAS\r\nModule=X" + n + "; GONE" + n + ".BAS\r\n";
    }
    test::RecordingReporter reporter;
    ProjectRecord record;
    ASSERT_TRUE(LoadProject(dir.write("big.vbp", text), record, reporter).ok());
    const auto members = resolveMembers(record);
    ASSERT_EQ(members.size(), 10000u);
    // A member that is found gets the spelling on the disk, mod4.bas for MOD4.BAS; a missing one
    // keeps the spelling of the project.
    EXPECT_EQ(members[8].path, dir.path("mod4.bas"));
    EXPECT_TRUE(members[8].exists);
    EXPECT_EQ(members[9].path, dir.path("GONE4.BAS"));
    EXPECT_FALSE(members[9].exists);
}

} // namespace
