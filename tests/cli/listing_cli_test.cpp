/*
 * Runs the tovrik-list command line inside the test process and compares its status, its two
 * output streams and the files it writes with exact expected text. ListingCommand makes a scratch
 * folder with three small sources for each test, and most other fixtures here derive from it and
 * reuse its folder and helpers. A test usually writes further inputs, calls run() or
 * tovrik::runLister(), then looks at the returned Outcome and at what stands in the folder. The
 * free functions rebuild a source's lines from the source and from its listing, so that the two
 * can be compared. PDF cases also depend on a helper program and skip their PDF part when the
 * lister reports that it is absent.
 */
#include "cli/lister.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Outcome
{
    // The tests expect 0, 1 or 2, so an Outcome whose status was never filled in matches none of
    // them.
    int status = -1;
    std::string out;
    std::string err;
};

// gtest builds a new fixture object for each test, so each test gets its own folder and may
// overwrite or add files without disturbing the next. Several tests count the folder's entries: a
// source added in SetUp changes those counts.
class ListingCommand : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string and
        // not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "tovrik-listing-XXXXXX");
        // A fatal failure here leaves SetUp, and gtest then does not run the test body.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_dir = pattern;
        // 日本 in a comment; Beta before alpha in the file.
        write("m.bas", "Attribute VB_Name = \"M\"\r\n"
                       "Sub Beta()\r\n"
                       "    ' \x93\xfa\x96\x7b\r\n"
                       "End Sub\r\n"
                       "Sub alpha()\r\n"
                       "End Sub\r\n");
        write("two.bas", "Sub Alpha()\r\nEnd Sub\r\n");
        // Each filler line is 23 bytes, so the loop stops just past 40000 bytes and Sub Big alone
        // is larger than 32 KB (32768). Sub After follows it, which lets a test see that listing
        // goes on after the large section.
        std::string big = "Sub Big()\r\n";
        while (big.size() < 40000)
            big += "    total = total + 1\r\n";
        write("big.bas", big + "End Sub\r\nSub After()\r\nEnd Sub\r\n");
    }
    void TearDown() override
    {
        // The error_code form keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string path(const std::string &name) const { return m_dir + "/" + name; }
    // Replaces the file if it is already there, and returns its path so that a call can go
    // straight into an argument list. Binary mode keeps CR LF and CP932 bytes exactly as given.
    std::string write(const std::string &name, const std::string &bytes) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller can hand the path to the lister.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    static std::string slurp(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    /// A text file's listing lines without its pages: each page's header and the blank line
    /// under it, and a project member's title line (the listing lines all start with their
    /// number).
    static std::string listedLines(const std::string &text)
    {
        std::string out;
        std::size_t pos = 0;
        // Counts the lines since the start of the page; the first page starts at 0 without needing
        // a form feed. For "title", a blank line and "000001 : Sub A()", the first two are dropped
        // at counts 0 and 1 and the third is kept at count 2. Text written with --no-header would
        // lose two real lines here, so it must not be passed in.
        int pageLine = 0;
        while (pos < text.size()) {
            if (text[pos] == '\f') {
                pageLine = 0;
                ++pos;
            }
            // find gives npos when the last line has no CR LF; the min turns that into the end of
            // the text.
            const std::size_t end = std::min(text.find("\r\n", pos), text.size());
            const std::string line = text.substr(pos, end - pos);
            // The count goes up for each line, kept or not, because the increment is in the first
            // operand. The digit test then drops what is left that is not a listing line, such as
            // a member's title.
            if (pageLine++ >= 2 && !line.empty() && line[0] >= '0' && line[0] <= '9')
                out += line + "\r\n";
            // This can step past the end of the text after an unfinished last line; the loop
            // condition then ends the loop.
            pos = end + 2;
        }
        return out;
    }
    /// What a shell command prints on stdout.
    static std::string commandOutput(const std::string &command)
    {
        // The command goes through the shell, so callers put quotes round their paths. Error
        // output is discarded, and a tool that is not installed simply gives empty text, which
        // then fails the caller's search.
        std::string text;
        FILE *pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
        if (!pipe)
            return text;
        char buf[256];
        // A line longer than the buffer arrives in several pieces, which join up again as they are
        // appended.
        while (std::fgets(buf, sizeof buf, pipe))
            text += buf;
        ::pclose(pipe);
        return text;
    }
    // Callers leave out the command word: "listing" is put in front here, in this function's own
    // copy of the arguments. Tests of other commands call tovrik::runLister directly.
    Outcome run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "listing");
        std::ostringstream out, err;
        Outcome r;
        r.status = tovrik::runLister(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    std::string m_dir;
};

// ---- A whole-file listing holds every line of the file once ----------------------------

/// A line as the listing may show it: tabs at 8-column stops, trailing blanks and its end
/// mark off.
std::string shown(std::string_view line)
{
    std::string out;
    for (const char c : line) {
        // The stop is counted from the text already expanded, not from the position in the source
        // line. With one character before it a tab adds 7 blanks, and with 8 before it a full 8.
        // The count is in bytes, so a two-byte CP932 character takes two columns.
        if (c == '\t')
            out.append(8 - out.size() % 8, ' ');
        else
            out += c;
    }
    // On a line of blanks only, find_last_not_of gives npos, and npos + 1 is 0, so the whole line
    // is erased and the result is empty. Both callers below rely on that to drop blank lines.
    out.erase(out.find_last_not_of(" \r") + 1);
    return out;
}

/// The non-blank lines of a source file as a whole-file listing holds them: an object
/// definition is its summary (given here, ASCII in these files), not its lines.
std::vector<std::string> fileLines(const std::string &bytes, bool objectDefinition,
                                   const std::string &summary)
{
    // Gives the expected side of the comparison with rebuiltLines(): the summary first, then the
    // source's lines after the definition. Both functions pass their lines through shown() and
    // drop the source's blank ones, so tabs and trailing blanks cannot make them differ.
    std::vector<std::string> lines;
    std::istringstream shownSummary(summary);
    for (std::string line; std::getline(shownSummary, line);)
        lines.push_back(shown(line));
    std::istringstream in(bytes);
    bool inDefinition = objectDefinition;
    for (std::string line; std::getline(in, line);) {
        // getline stops at the LF and leaves the CR, which would keep "END" from matching below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (inDefinition) {
            // Only an END at the very start of the line closes the definition; the indented ones
            // of nested controls do not match. The closing line is itself skipped, and the
            // Attribute lines after it are the first to be kept.
            inDefinition = line != "END" && line != "End";
            continue;
        }
        if (const std::string s = shown(line); !s.empty())
            lines.push_back(s);
    }
    return lines;
}

/// The file's lines rebuilt from a listing: the text after the number field of each
/// numbered line, so a page header, a form feed or a continuation piece is passed over.
std::vector<std::string> rebuiltLines(const std::string &listing)
{
    std::vector<std::string> lines;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        // A form feed stands before the first line of a page, where it would otherwise count as
        // part of the number field.
        std::erase(line, '\f');
        std::erase(line, '\r');
        // In "000002 : Sub Beta()" the separator is at 6 and the field before it is all digits, so
        // the text from position 9 is kept. Only the first separator counts; a later " : " in the
        // source text stays part of the line.
        const std::size_t sep = line.find(" : ");
        if (sep == std::string::npos)
            continue;
        const std::size_t digits = line.find_first_not_of(' ');
        // When there is nothing but blanks before the colon, the first non-blank is the colon
        // itself, past sep. The line is then passed over, and the digit test never gets a range
        // that runs backwards.
        if (digits >= sep ||
            !std::all_of(line.begin() + static_cast<std::ptrdiff_t>(digits),
                         line.begin() + static_cast<std::ptrdiff_t>(sep),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (const std::string s = shown(std::string_view(line).substr(sep + 3)); !s.empty())
            lines.push_back(s);
    }
    return lines;
}

/// A module with a procedure of 40,000 lines, tabs, and banners on both sides of it.
std::string longModule()
{
    // Each line of Huge carries its own number, so a line that is lost or doubled shows up in the
    // comparison even after both sides are sorted. Odd lines begin with a tab and even ones have a
    // tab in the middle, which exercises both places where tabs are expanded.
    std::string s = "Attribute VB_Name = \"Long\"\r\n' the banner of Huge\r\n\r\n"
                    "Sub Huge()\r\n";
    for (int i = 0; i < 40000; ++i)
        s += (i % 2 ? "\tx = x + " : "    y = y\t+ ") + std::to_string(i) + " ' \x93\xfa\r\n";
    s += "End Sub\r\n\r\n'Sub Gone()\r\n'End Sub\r\n\r\n' after Huge\r\n";
    return s;
}

TEST_F(ListingCommand, WholeFileListingRebuildsTheFile)
{
    const std::string generated = write("long.bas", longModule());
    // The flag says whether the file opens with an object definition, which a listing shows as a
    // summary instead of its own lines.
    const std::vector<std::pair<std::string, bool>> files = {
        {tovrik::test::fixture("whole/twins.bas"), false}, {tovrik::test::fixture("whole/events.cls"), true},
        {tovrik::test::fixture("form1.frm"), true},        {tovrik::test::fixture("class1.cls"), true},
        {tovrik::test::fixture("module1.bas"), false},     {generated, false}};
    for (const auto &[file, objectDefinition] : files) {
        SCOPED_TRACE(file);
        // The summary's text is taken from the lister's own show command, so this test covers
        // where the summary stands in a listing but not what it says.
        std::ostringstream summary, said;
        if (objectDefinition)
            tovrik::runLister({"show", file, "[[ Oblect Definition ]]"}, summary, said);
        const std::vector<std::string> expected =
            fileLines(slurp(file), objectDefinition, summary.str());
        // Two empty lists would compare equal, so a source that could not be read must stop the
        // test here.
        ASSERT_FALSE(expected.empty());
        const std::string out = path("out.txt");
        // Both runs write the same out.txt; the second replaces the first, so each result has to
        // be read before the next run.
        const Outcome unsorted = run({file, "--all", "--no-sort", "-o", out});
        ASSERT_EQ(unsorted.status, 0) << unsorted.err;
        // In file order, each line once.
        EXPECT_EQ(rebuiltLines(slurp(out)), expected);

        // Sorted, each section still brings the lines after it: each line once.
        const Outcome sorted = run({file, "--all", "--sort", "-o", out});
        ASSERT_EQ(sorted.status, 0) << sorted.err;
        std::vector<std::string> got = rebuiltLines(slurp(out));
        // Sorting both sides takes the order out of the comparison but still counts repeats: a
        // line missing or listed twice makes the vectors differ.
        std::vector<std::string> want = expected;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

/// What `show --index` and `listing NAME` give for the same-named entries of a file.
struct TwinCase
{
    // Also the test's name, through the generator at the end of the table, so it may hold only
    // letters, digits and underscores.
    const char *label;
    std::string file;
    // The command word comes first, then its options; the test puts the file's path between them.
    std::vector<std::string> args;
    std::string holds; ///< in the text shown; empty: nothing is shown
    std::string once;  ///< a line of a twin, or of a Sub beside an Event, seen only once
};
// gtest prints a parameter through this operator, so a failure shows the label and not a dump of
// the struct.
std::ostream &operator<<(std::ostream &out, const TwinCase &c) { return out << c.label; }

class SameNamed : public ListingCommand, public testing::WithParamInterface<TwinCase> {};

TEST_P(SameNamed, EachEntryShowsItsOwnSection)
{
    const TwinCase &c = GetParam();
    std::vector<std::string> args = c.args;
    // The fixture's path goes right after the command word, so args may never be empty.
    args.insert(args.begin() + 1, tovrik::test::fixture(c.file));
    std::ostringstream out, err;
    const int status = tovrik::runLister(args, out, err);
    // An empty holds turns the case round: the entry exists in the table but has no section of its
    // own, so show must fail with status 1 and print nothing.
    if (c.holds.empty()) {
        EXPECT_EQ(status, 1);
        EXPECT_EQ(out.str(), "");
        return;
    }
    EXPECT_EQ(status, 0) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find(c.holds), std::string::npos) << text;
    // The second search starts one past the first hit, so it finds only a repeat. If the line is
    // not there at all, at + 1 wraps to 0 and the search just comes up empty again.
    const std::size_t at = text.find(c.once);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(c.once, at + 1), std::string::npos) << text;
}

// The --index numbers depend on the sort option: the second half of Report is entry 2 in file
// order but entry 3 when sorted. Adding a procedure to either fixture file shifts these numbers.
INSTANTIATE_TEST_SUITE_P(
    Twins, SameNamed,
    testing::Values(
        // Unsorted: 0 the declarations, 1 and 2 the two halves of the #If, 3 Twice, 4 Last.
        TwinCase{"show_first_half", "whole/twins.bas", {"show", "--index", "1", "--no-sort"},
                 "' Quiet in a release", "Public Sub Report"},
        TwinCase{"show_second_half", "whole/twins.bas", {"show", "--index", "2", "--no-sort"},
                 "\tDebug.Print s", "Public Sub Report"},
        // Sorted, the halves stay in file order.
        TwinCase{"show_second_half_sorted", "whole/twins.bas", {"show", "--index", "3", "--sort"},
                 "' Loud while debugging", "Public Sub Report"},
        TwinCase{"listing_both_halves", "whole/twins.bas", {"listing", "--all", "--no-sort"},
                 "000009 : ' Quiet in a release\n000010 : Public Sub Report(ByVal s As String)\n"
                 "000011 :         mLog = mLog & s\n000012 : End Sub\n000013 : #Else\n"
                 "000014 : ' Loud while debugging\n", "        Debug.Print s"},
        // A name typed by a user means the first section of that name.
        TwinCase{"listing_by_name", "whole/twins.bas", {"listing", "Report"},
                 "' Quiet in a release", "Public Sub Report"},
        // 0 the summary, 1 the declarations, 2 the Event, 3 the Sub of its name.
        TwinCase{"show_event_is_no_section", "whole/events.cls",
                 {"show", "--index", "2", "--no-sort"}, "", ""},
        TwinCase{"show_sub_beside_the_event", "whole/events.cls",
                 {"show", "--index", "3", "--no-sort"}, "    RaiseEvent Changed(what)",
                 "Friend Sub Changed"},
        TwinCase{"listing_sub_beside_the_event_once", "whole/events.cls",
                 {"listing", "--all", "--no-sort"},
                 "000008 : Private mValue As Long\n000009 : \n"
                 "000010 : Friend Sub Changed(ByVal what As String)\n", "Friend Sub Changed"}),
    [](const testing::TestParamInfo<TwinCase> &info) { return std::string(info.param.label); });

TEST_F(ListingCommand, NamesInTheOrderGiven)
{
    // alpha stands after Beta in m.bas but is asked for first, so the numbers run 5, 6 and then 2
    // to 4. The CP932 comment in the source comes out as UTF-8 on stdout.
    const Outcome r = run({path("m.bas"), "alpha", "Beta"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Each line by its number in the file.
    EXPECT_EQ(r.out, "000005 : Sub alpha()\n000006 : End Sub\n"
                     "000002 : Sub Beta()\n000003 :     ' 日本\n000004 : End Sub\n");
}

TEST_F(ListingCommand, AnUnknownNameIsNamedAndNothingIsWritten)
{
    // alpha is valid and comes before the unknown name, yet its text must not appear either: one
    // bad name stops the whole listing before anything is written.
    const Outcome shown = run({path("m.bas"), "alpha", "Nope", "Beta"});
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.out, "");
    EXPECT_EQ(shown.err, "tovrik-list: no section named 'Nope' in " + path("m.bas") + "\n");

    // Names differing only in case are not the same section.
    const Outcome saved = run({path("m.bas"), "Alpha", "-o", path("out.txt")});
    // m.bas has only "alpha", so "Alpha" counts as unknown, and the output file must not even be
    // created.
    EXPECT_EQ(saved.status, 1);
    EXPECT_NE(saved.err.find("'Alpha'"), std::string::npos) << saved.err;
    EXPECT_FALSE(std::filesystem::exists(path("out.txt")));
}

TEST_F(ListingCommand, AllListsEveryEntryInTableOrder)
{
    // Sorting ignores case: by plain byte values "Beta" would come before "alpha". The
    // declarations stay in front in both orders.
    const Outcome sorted = run({path("m.bas"), "--all", "--sort", "--no-line-numbers"});
    EXPECT_EQ(sorted.status, 0);
    EXPECT_EQ(sorted.out, "Attribute VB_Name = \"M\"\nSub alpha()\nEnd Sub\n"
                          "Sub Beta()\n    ' 日本\nEnd Sub\n");
    const Outcome fileOrder = run({path("m.bas"), "--all", "--no-sort", "--no-line-numbers"});
    EXPECT_EQ(fileOrder.out, "Attribute VB_Name = \"M\"\nSub Beta()\n    ' 日本\nEnd Sub\n"
                             "Sub alpha()\nEnd Sub\n");
}

TEST_F(ListingCommand, ListOfTwoEntriesGivesThreeLines)
{
    // two.bas has no line before Sub Alpha, but its declare section still gets an entry, so the
    // title and two entries make three lines.
    const Outcome r = run({path("two.bas"), "--list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "000001 : " + path("two.bas") + " - 2 Line (Comment: 0)\n"
                     "000002 : <<  Declare Section  >>\n000003 : Sub Alpha()\n");
}

TEST_F(ListingCommand, LeftMarginInCharactersOfThePdfPage)
{
    // 10 mm = 567 twips; "@" is 90 twips wide at 9 points: six spaces.
    const Outcome r = run({path("two.bas"), "Alpha", "--left-margin", "10"});
    EXPECT_EQ(r.out, "      000001 : Sub Alpha()\n      000002 : End Sub\n");
}

TEST_F(ListingCommand, TheWidestMarginsThePageTakes)
{
    // 158 mm = 8958.6 twips: 99 "@" widths of the 119 on the page, 20 left.
    const Outcome r = run({path("two.bas"), "Alpha", "--left-margin", "158", "--top-margin", "253",
                           "--no-line-numbers"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string margin(99, ' ');
    EXPECT_EQ(r.out, margin + "Sub Alpha()\n" + margin + "End Sub\n");
}

/// Points XDG_CONFIG_HOME at a scratch folder holding TOVRIK.INI for the lister's run.
class ListingSettings : public ListingCommand
{
protected:
    // The base class goes first because the variable is pointed at the folder it creates.
    void SetUp() override
    {
        ListingCommand::SetUp();
        // The text behind getenv's pointer may change once setenv runs, so it is copied into m_old
        // before that. m_hadOld is kept apart because a variable that is unset and one that is
        // empty are restored differently.
        const char *old = std::getenv("XDG_CONFIG_HOME");
        m_hadOld = old != nullptr;
        m_old = old ? old : "";
        ::setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    }
    // The environment belongs to the whole process, so without this later tests would look for
    // their settings in a folder that is gone.
    void TearDown() override
    {
        if (m_hadOld)
            ::setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        ListingCommand::TearDown();
    }
    std::string settings() const { return path("TOVRIK.INI"); }

private:
    bool m_hadOld = false;
    std::string m_old;
};

// The same value that is a usage error as an option is only a warning when it comes from the
// settings file: the run goes on with status 0 and a margin of 0. ListNo=0 in the same file still
// takes effect, so the lines have no numbers. The message says that the left margin is outside 0
// to 158 mm and is taken as 0 mm.
TEST_F(ListingSettings, AHandEditedMarginPastThePageIsZeroAndTheFileStays)
{
    const std::string file = "[Option]\nLMargin=32767\nTMargin=40\nListNo=0\n";
    write("TOVRIK.INI", file);
    const Outcome r = run({path("two.bas"), "Alpha"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Sub Alpha()\nEnd Sub\n");
    EXPECT_EQ(r.err, "設定ファイル " + settings() +
                         " の左マージン 32767 mm は 0～158 mm の範囲にないため、0 mm とします。\n");
    EXPECT_EQ(slurp(settings()), file);
}

TEST_F(ListingSettings, TheSettingsFilesListingStyleHoldsUnlessAFlagSays)
{
    write("TOVRIK.INI", "[Option]\nListNo=0\n[Listing]\nHeader=0\nTextEncoding=utf-8\n");
    // With no encoding flag the file's utf-8 applies, and its lines end in LF alone.
    EXPECT_EQ(run({path("two.bas"), "Alpha", "-o", path("a.txt")}).status, 0);
    EXPECT_EQ(slurp(path("a.txt")), "Sub Alpha()\nEnd Sub\n");
    // The flag replaces only the encoding, which brings CR LF with it; the missing numbers and
    // header still come from the settings file.
    EXPECT_EQ(run({path("two.bas"), "Alpha", "--text-encoding", "cp932", "-o", path("b.txt")})
                  .status,
              0);
    EXPECT_EQ(slurp(path("b.txt")), "Sub Alpha()\r\nEnd Sub\r\n");
}

TEST_F(ListingSettings, AHugeSettingsFileIsNotReadAndStaysAsItIs)
{
    write("TOVRIK.INI", "[Option]\nListNo=0\n");
    // The file grows to 1 GiB, far past the 1 MB limit that the message names. Its first bytes
    // still say ListNo=0, so the line numbers in the output show that nothing of it was used.
    std::filesystem::resize_file(settings(), std::uintmax_t{1} << 30); // sparse
    const Outcome r = run({path("two.bas"), "Alpha"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "000001 : Sub Alpha()\n000002 : End Sub\n"); // the defaults
    EXPECT_EQ(r.err,
              "設定ファイル " + settings() +
                  " は 1 MB を越えています。\nファイルは読まず、オプションは既定値を使います。\n");
    EXPECT_EQ(std::filesystem::file_size(settings()), std::uintmax_t{1} << 30);
}

TEST_F(ListingCommand, OutputFileHoldsCp932WithCrLfAndReplacesTheOldOne)
{
    // An old file is put there first, so the comparison also shows that it was replaced and not
    // appended to.
    const std::string out = write("out.txt", "old");
    const Outcome r = run({path("m.bas"), "Beta", "-o", out});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // A text file gets page headers unless told otherwise; listedLines() takes them off, so only
    // the numbered lines are compared.
    EXPECT_EQ(listedLines(slurp(out)),
              "000002 : Sub Beta()\r\n000003 :     ' \x93\xfa\x96\x7b\r\n000004 : End Sub\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir),
                            std::filesystem::directory_iterator()),
              4); // the three sources and out.txt: nothing left beside it
}

TEST_F(ListingCommand, UnwritableOutputFailsAndKeepsTheOldFile)
{
    // The missing folder is reported (error 76, path not found) and not created on the way.
    const Outcome missing = run({path("m.bas"), "Beta", "-o", path("no/out.txt")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "エラー 76: パスが見つかりません.\n");
    EXPECT_FALSE(std::filesystem::exists(path("no")));

    std::filesystem::create_directory(path("folder"));
    const Outcome folder = run({path("m.bas"), "Beta", "-o", path("folder")});
    EXPECT_EQ(folder.status, 1);
    // The folder must survive, with no half-written file left inside it.
    EXPECT_TRUE(std::filesystem::is_empty(path("folder")));

    struct stat st {};
    // /dev/full opens normally but fails each write with "no space left", which gives a full disk
    // without filling one. Systems without that device leave this part out.
    if (::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) {
        const Outcome full = run({path("m.bas"), "Beta", "-o", "/dev/full"});
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "エラー 61 が発生しました.\n");
        ASSERT_EQ(::stat("/dev/full", &st), 0);
        // Still a character device: the failed run must not have deleted it or put a regular file
        // in its place.
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

TEST_F(ListingCommand, SectionOver32KIsListedWhole)
{
    const std::string out = write("out.txt", "old");
    // --no-header keeps the number of lines equal to the source's, which the count below needs.
    // --number section starts again at 1 for each section, so the last line is 000002 although it
    // stands far down the file.
    const Outcome r =
        run({path("big.bas"), "--all", "--no-sort", "--no-header", "--number", "section", "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string listed = slurp(out);
    const std::string file = slurp(path("big.bas"));
    const auto lines = [](const std::string &s) { return std::count(s.begin(), s.end(), '\n'); };
    EXPECT_EQ(lines(listed), lines(file));
    // The listing is over 40000 bytes long, so a failure prints only its start.
    EXPECT_TRUE(listed.ends_with(" : Sub After()\r\n000002 : End Sub\r\n")) << listed.substr(0, 80);
}

TEST_F(ListingCommand, RefusedFileIsStatusOne)
{
    // A tab before the first Sub is enough for the lister to refuse the file; later tests use the
    // same bytes as their bad input.
    write("tab.bas", "\tSub A()\r\n");
    const Outcome r = run({path("tab.bas"), "--all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "");
}

// The labels hold spaces because they are only printed, not used as test names: the table below
// passes no name generator, so gtest numbers the cases.
struct UsageCase
{
    const char *label;
    std::vector<std::string> args;
    std::string problem;
};
std::ostream &operator<<(std::ostream &out, const UsageCase &c) { return out << c.label; }
class ListingUsage : public ListingCommand, public testing::WithParamInterface<UsageCase> {};

TEST_P(ListingUsage, IsStatusTwo)
{
    std::vector<std::string> args = GetParam().args;
    for (auto &a : args) {
        // The table is built before any scratch folder exists, so it holds the word FILE and the
        // real path is filled in here, after SetUp has run.
        if (a == "FILE")
            a = path("two.bas");
    }
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2);
    // Only the first line of the message is compared; what the lister prints after it is left
    // open.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "tovrik-list: " + GetParam().problem);
}

// The margin cases pin both the limit and the wording, since the message quotes the range and the
// value as typed. The case that passes --color expects the message to say --colour, so the two
// spellings are one option.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingUsage,
    testing::Values(
        UsageCase{"no file", {}, "no FILE given"},
        UsageCase{"nothing to list", {"FILE"}, "listing needs NAME..., --all or --list"},
        UsageCase{"two choices",
                  {"FILE", "--all", "--list"},
                  "give NAME..., --all or --list, only one of them"},
        UsageCase{"two outputs",
                  {"FILE", "--all", "-o", "a", "--pdf", "b"},
                  "give -o or --pdf, not both"},
        UsageCase{"bad margin",
                  {"FILE", "--all", "--top-margin", "1.5"},
                  "--top-margin needs a whole number of millimetres from 0 to 253, not '1.5'"},
        // The A4 PDF page keeps 20 columns up to 158 mm, 5 lines up to 253 mm.
        UsageCase{"left margin past the page",
                  {"FILE", "--all", "--left-margin", "159"},
                  "--left-margin needs a whole number of millimetres from 0 to 158, not '159'"},
        UsageCase{"top margin past the page",
                  {"FILE", "--all", "--top-margin", "32767"},
                  "--top-margin needs a whole number of millimetres from 0 to 253, not '32767'"},
        UsageCase{"negative margin",
                  {"FILE", "--all", "--left-margin", "-1"},
                  "--left-margin needs a whole number of millimetres from 0 to 158, not '-1'"},
        UsageCase{"missing value", {"FILE", "--all", "-o"}, "-o needs a file name"},
        UsageCase{"numbers", {"FILE", "--all", "--number", "page"},
                  "--number is file or section, not 'page'"},
        UsageCase{"paper", {"FILE", "--all", "--paper", "a5"},
                  "--paper is a4, a3, b5, letter or legal, not 'a5'"},
        UsageCase{"colour", {"FILE", "--all", "--color", "sepia"},
                  "--colour is always, never or mono, not 'sepia'"},
        UsageCase{"font size too small", {"FILE", "--all", "--font-size", "5"},
                  "--font-size needs a whole number of points from 6 to 36, not '5'"},
        UsageCase{"font size not whole", {"FILE", "--all", "--font-size", "9.5"},
                  "--font-size needs a whole number of points from 6 to 36, not '9.5'"},
        UsageCase{"font size missing", {"FILE", "--all", "--font-size"},
                  "--font-size needs points"}));

// The args come after FILE, Alpha and --no-header, and OUT stands for out.txt in the scratch
// folder.
struct UnusedCase
{
    const char *label;
    std::vector<std::string> args;
    std::string err; // every line stderr gets
};
std::ostream &operator<<(std::ostream &out, const UnusedCase &c) { return out << c.label; }
class UnusedOption : public ListingCommand, public testing::WithParamInterface<UnusedCase> {};

TEST_P(UnusedOption, IsNamedAndTheListingStillRuns)
{
    // Without page headers the text is the same however the pages are laid out.
    std::vector<std::string> args{path("two.bas"), "Alpha", "--no-header"};
    for (std::string a : GetParam().args)
        args.push_back(a == "OUT" ? path("out.txt") : a);
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 0);
    // The whole of stderr is compared, so one unexpected notice fails the case as surely as a
    // missing one.
    EXPECT_EQ(r.err, GetParam().err);
    // Decides where the text is to be found and how its lines end: CR LF in a file, LF on stdout.
    const bool toFile = std::find(args.begin(), args.end(), "-o") != args.end();
    EXPECT_EQ(toFile ? slurp(path("out.txt")) : r.out,
              toFile ? "000001 : Sub Alpha()\r\n000002 : End Sub\r\n"
                     : "000001 : Sub Alpha()\n000002 : End Sub\n");
}

// Several unused options give one notice each, in the order they were typed. An option that text
// does use must stay silent, which the last case covers with an empty err.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusedOption,
    testing::Values(
        UnusedCase{"top margin to a file", {"--top-margin", "10", "-o", "OUT"},
                   "tovrik-list: --top-margin has no effect on a text file (-o)\n"},
        UnusedCase{"page options on stdout",
                   {"--paper", "a3", "--landscape", "--two-up", "--font-size", "12",
                    "--colour", "mono"},
                   "tovrik-list: --paper has no effect on the text on stdout\n"
                   "tovrik-list: --landscape has no effect on the text on stdout\n"
                   "tovrik-list: --two-up has no effect on the text on stdout\n"
                   "tovrik-list: --font-size has no effect on the text on stdout\n"
                   "tovrik-list: --colour has no effect on the text on stdout\n"},
        UnusedCase{"text encoding on stdout", {"--text-encoding", "cp932"},
                   "tovrik-list: --text-encoding has no effect on stdout, which is always "
                   "UTF-8\n"},
        // What text takes says nothing.
        UnusedCase{"text options", {"--text-encoding", "cp932", "--number", "file",
                                    "--continue-short", "--left-margin", "0", "-o", "OUT"},
                   ""}),
    [](const testing::TestParamInfo<UnusedCase> &info) {
        // gtest allows only letters, digits and underscores in a test name, so the label's blanks
        // are replaced.
        std::string name = info.param.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(ListingCommand, TextFileKeepsTheSourcesBytesWithCrLfUnlessAnotherIsAsked)
{
    // é and 日本 in a UTF-8 source.
    const std::string source =
        write("u.bas", "Sub A()\n    ' caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\nEnd Sub\n");
    // With no --text-encoding the UTF-8 bytes pass through unchanged, but the source's LF becomes
    // CR LF.
    const Outcome byDefault =
        run({source, "A", "--encoding", "utf-8", "--no-line-numbers", "--no-header", "-o",
             path("a.txt")});
    EXPECT_EQ(byDefault.status, 0) << byDefault.err;
    EXPECT_EQ(slurp(path("a.txt")),
              "Sub A()\r\n    ' caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\r\nEnd Sub\r\n");
    // CP932 has no é, so it becomes a question mark, and the run still succeeds with status 0.
    const Outcome cp932 = run({source, "A", "--encoding", "utf-8", "--no-line-numbers",
                               "--no-header", "--text-encoding", "cp932", "-o", path("c.txt")});
    EXPECT_EQ(cp932.status, 0) << cp932.err;
    EXPECT_EQ(slurp(path("c.txt")), "Sub A()\r\n    ' caf? \x93\xfa\x96\x7b\r\nEnd Sub\r\n");
    // Asking for utf-8 gives the same characters as the default; only the line ends differ, LF in
    // place of CR LF.
    const Outcome utf8 = run({source, "A", "--encoding", "utf-8", "--no-line-numbers",
                              "--no-header", "--text-encoding", "utf-8", "-o", path("b.txt")});
    EXPECT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_EQ(slurp(path("b.txt")), "Sub A()\n    ' caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac\nEnd Sub\n");
}

class CommandHelp : public testing::TestWithParam<const char *> {};

TEST_P(CommandHelp, PrintsThatCommandsUsage)
{
    const std::string command = GetParam();
    std::ostringstream out, err;
    EXPECT_EQ(tovrik::runLister({command, "--help"}, out, err), 0);
    EXPECT_EQ(err.str(), "");
    // rfind with position 0 can match only at the very start, so this is a prefix test. The
    // comparison after it wants the html synopsis to be absent exactly when the command is not
    // html: for "scan" both sides are true, and for "html" both are false.
    EXPECT_EQ(out.str().rfind("usage: tovrik-list " + command + " ", 0), 0) << out.str();
    // Its own lines only: no other command's synopsis.
    EXPECT_EQ(out.str().find("tovrik-list html ") == std::string::npos, command != "html")
        << out.str();
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandHelp,
                         testing::Values("scan", "show", "project", "listing", "grep", "refs",
                                         "calls", "defs", "unused", "xref", "tags", "html"));

TEST(ListingHelp, SaysTheTextFilesDefaultEncoding)
{
    std::ostringstream out, err;
    ASSERT_EQ(tovrik::runLister({"listing", "--help"}, out, err), 0);
    // The searched text includes the line break after "(the", so wrapping the help differently
    // breaks this test too.
    EXPECT_NE(out.str().find("the source's own bytes with CR LF (the\n"), std::string::npos)
        << out.str();
}

TEST(Lister, VersionIsOneLine)
{
    std::ostringstream out, err;
    EXPECT_EQ(tovrik::runLister({"--version"}, out, err), 0);
    // regex_match has to cover the whole output, so an extra line or a third version number fails.
    // "tovrik-list 1.2" and one newline would pass.
    EXPECT_TRUE(std::regex_match(out.str(), std::regex("tovrik-list [0-9]+\\.[0-9]+\n")))
        << out.str();
}

TEST_F(ListingCommand, PdfThroughTheQtHelper)
{
    const std::string pdf = path("out.pdf");
    const Outcome r = run({path("m.bas"), "--all", "--no-sort", "--pdf", pdf});
    // Only the helper's absence skips the test; a helper that runs and fails is caught by the
    // status below.
    if (r.err.find("needs tovrik-list-pdf") != std::string::npos)
        GTEST_SKIP() << "built without the Qt program";
    ASSERT_EQ(r.status, 0) << r.err;
    // m.bas has six lines in three entries, and three pages are expected. The text comes from
    // pdfinfo, so this check fails where that tool is not installed.
    const std::string text = commandOutput("pdfinfo '" + pdf + "'");
    EXPECT_NE(text.find("Pages:           3"), std::string::npos) << text;

    // The pages are compressed at zlib's fastest level, not Qt's default: the stand-in for
    // deflateInit_ is what Qt's writer called. Each zlib stream's header says its level.
    const std::string bytes = slurp(pdf);
    int fastest = 0, otherLevel = 0;
    for (std::size_t at = bytes.find("stream\n"); at != std::string::npos;
         at = bytes.find("stream\n", at + 1)) {
        // "stream\n" is 7 bytes long, so the two bytes after it are the zlib header: 78 01 is the
        // fastest level, and 78 5E, 78 9C and 78 DA are the others. "endstream\n" matches as well,
        // but what follows it is no zlib header, so it adds to neither count.
        const std::string_view head = std::string_view(bytes).substr(at + 7, 2);
        fastest += head == "\x78\x01" ? 1 : 0;
        otherLevel += head == "\x78\x5E" || head == "\x78\x9C" || head == "\x78\xDA" ? 1 : 0;
    }
    // Without this, a PDF in which no compressed stream was found would pass the next check.
    EXPECT_GT(fastest, 0);
    EXPECT_EQ(otherLevel, 0);

    // A failed PDF leaves the old file alone.
    const std::string old = write("old.pdf", "old");
    write("tab.bas", "\tSub A()\r\n");
    const Outcome bad = run({path("tab.bas"), "--all", "--pdf", old});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(slurp(old), "old");
}


struct SameFileCase
{
    // Printed when a case fails.
    const char *name;
    std::vector<std::string> args; ///< "@name" stands for that file's path in the folder
    std::string output;            ///< the file named as the output, which must stay as it is
};
std::ostream &operator<<(std::ostream &out, const SameFileCase &c)
{
    return out << c.name;
}

class ListingSameFile : public ListingCommand, public testing::WithParamInterface<SameFileCase>
{
};

TEST_P(ListingSameFile, OutputThatTheRunReadsIsRefused)
{
    const auto &c = GetParam();
    write("p.vbp", "Type=Exe\r\nModule=M; m.bas\r\nModule=Two; two.bas\r\n");
    // The link's target is relative, so it resolves inside the scratch folder that holds the link.
    std::filesystem::create_symlink("m.bas", path("link.txt"));
    // Taken after all inputs are written and before the run, so any change the run makes shows up
    // below. For the link case this is the linked m.bas, which writing through the link would
    // damage.
    const std::string before = slurp(path(c.output));
    std::vector<std::string> args;
    for (const std::string &a : c.args)
        args.push_back(a.starts_with("@") ? path(a.substr(1)) : a);
    const Outcome r = run(args);
    if (r.err.find("needs tovrik-list-pdf") != std::string::npos)
        GTEST_SKIP() << "built without the Qt program";
    EXPECT_EQ(r.status, 1);
    // The PDF helper writes its message on this process's stderr, not into r.err.
    if (args[args.size() - 2] != "--pdf") {
        // The message repeats the path as typed, so for the link it names link.txt and not m.bas.
        // Each case has to end with the option and then the output path, because the code here
        // reads the last two arguments.
        EXPECT_EQ(r.err, "tovrik-list: the output is a file the listing reads: " + args.back() +
                             "\n");
    }
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(slurp(path(c.output)), before);
    // Five entries: the three sources, p.vbp and the link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir),
                            std::filesystem::directory_iterator()),
              5)
        << "nothing left beside the files";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListingSameFile,
    testing::Values(SameFileCase{"the_source", {"@m.bas", "--all", "-o", "@m.bas"}, "m.bas"},
                    SameFileCase{"a_link_to_it", {"@m.bas", "Beta", "-o", "@link.txt"}, "m.bas"},
                    SameFileCase{"the_source_as_pdf", {"@m.bas", "--all", "--pdf", "@m.bas"},
                                 "m.bas"},
                    SameFileCase{"the_project", {"@p.vbp", "--all", "-o", "@p.vbp"}, "p.vbp"},
                    SameFileCase{"a_member", {"@p.vbp", "--all", "-o", "@two.bas"}, "two.bas"},
                    SameFileCase{"a_member_as_pdf", {"@p.vbp", "--all", "--pdf", "@two.bas"},
                                 "two.bas"}));

class ProjectListing : public ListingCommand
{
protected:
    static std::string projects(const std::string &name)
    {
        return tovrik::test::fixture("projects/" + name);
    }
    /// The single-file listings of files, one after another: what the project gives.
    std::string eachListed(const std::vector<std::string> &files, const std::string &option)
    {
        // Writes one.txt again for each file when the option is "-o"; any other value lists to
        // stdout. The page lines are taken off the file form, so its result can be compared only
        // with a project listing that went through listedLines() too.
        std::string all;
        for (const std::string &f : files) {
            const std::string out = path("one.txt");
            std::vector<std::string> args{f, "--all", "--no-sort"};
            if (option == "-o")
                args.insert(args.end(), {"-o", out});
            const Outcome r = run(args);
            EXPECT_EQ(r.status, 0) << f << r.err;
            all += option == "-o" ? listedLines(slurp(out)) : r.out;
        }
        return all;
    }
};

TEST_F(ProjectListing, EveryMemberThatIsThereInProjectOrder)
{
    // The property page is not in the fixture's folder.
    const std::vector<std::string> members{projects("vb6/frmMain.frm"),
                                           projects("vb6/3d表示.frm"),
                                           projects("vb6/CTLGAUGE.CTL"),
                                           projects("common/util.bas"),
                                           projects("vb6/clsCounter.cls")};
    // A member that is missing is named on stderr, but the status stays 0; a member that is there
    // and is refused makes it 1, as the next test shows.
    const Outcome r = run({projects("vb6/Sample6.vbp"), "--all", "--no-sort"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tovrik-list: missing, skipped: " + projects("vb6/ppgGauge.pag") + "\n");
    EXPECT_EQ(r.out, eachListed(members, ""));

    const std::string out = write("out.txt", "old");
    const Outcome saved = run({projects("vb3/SAMPLE3.MAK"), "--all", "--no-sort", "-o", out});
    EXPECT_EQ(saved.status, 0);
    EXPECT_EQ(saved.err, "");
    EXPECT_EQ(saved.out, "");
    const std::string bytes = slurp(out);
    // Each member keeps its own line numbers from 1, since the expected text is made of separate
    // listings.
    EXPECT_EQ(listedLines(bytes), eachListed({projects("vb3/form1.frm"), projects("vb3/MODULE1.BAS"),
                                 projects("common/util.bas"), projects("vb3/帳票.frm")},
                                "-o"));
    EXPECT_NE(bytes.find("\x89\xbd"), std::string::npos); // 何 in CP932, not UTF-8
}

TEST_F(ProjectListing, BadMemberIsNamedAndTheOthersAreStillListed)
{
    write("tab.bas", "\tSub A()\r\n");
    write("p.vbp", "Type=Exe\r\nModule=Tab; tab.bas\r\n"
                   "Module=Two; two.bas\r\nModule=Gone; gone.bas\r\n");
    const std::string out = write("out.txt", "old");
    const Outcome r = run({path("p.vbp"), "--all", "--no-sort", "-o", out});
    // Listed as far as it goes, and the status says it is incomplete.
    EXPECT_EQ(r.status, 1);
    // The refusal is a message of two lines, and each of them gets the program's name and the
    // member's path in front.
    EXPECT_EQ(r.err, "tovrik-list: " + path("tab.bas") +
                         ": 指定のファイルはＶＢのソースファイルでないか、\n"
                         "tovrik-list: " + path("tab.bas") +
                         ": ファイルがテキスト形式で保存されていません。\n"
                         "tovrik-list: missing, skipped: " + path("gone.bas") + "\n");
    // two.bas comes after the refused member, so this shows that the run went on past it and
    // replaced the old output.
    EXPECT_EQ(listedLines(slurp(out)), "000001 : Sub Alpha()\r\n000002 : End Sub\r\n");
}

TEST_F(ProjectListing, NothingToListIsStatusOneAndLeavesTheOutputAlone)
{
    // The Object line names a control and not a source, so no message is expected for it.
    write("p.vbp", "Type=Exe\r\nModule=Gone; gone.bas\r\nObject={X}#1.0#0; X.OCX\r\n");
    const std::string out = write("out.txt", "old");
    const Outcome r = run({path("p.vbp"), "--all", "-o", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tovrik-list: missing, skipped: " + path("gone.bas") +
                         "\ntovrik-list: nothing to list in " + path("p.vbp") + "\n");
    EXPECT_EQ(slurp(out), "old");

    // Nothing is known to be there to list until every member is opened: one that is
    // refused leaves nothing either, on paper too.
    write("bin.bas", std::string("\x01\x02", 2));
    write("r.vbp", "Type=Exe\r\nModule=Bin; bin.bas\r\nModule=Gone; gone.bas\r\n");
    const std::string pdf = write("out.pdf", "old");
    // The same refusal is tried for text and for PDF; to[0] is the option and to[1] the file that
    // must keep its old content.
    for (const std::vector<std::string> &to : {std::vector<std::string>{"-o", out},
                                               std::vector<std::string>{"--pdf", pdf}}) {
        std::vector<std::string> args{path("r.vbp"), "--all"};
        args.insert(args.end(), to.begin(), to.end());
        const Outcome refused = run(args);
        // Moves on instead of skipping the test, so the check of the empty project file below
        // still runs.
        if (refused.err.find("needs tovrik-list-pdf") != std::string::npos)
            continue; // built without the Qt program
        EXPECT_EQ(refused.status, 1) << to[0];
        EXPECT_EQ(slurp(to[1]), "old") << to[0];
        if (to[0] == "--pdf")
            continue; // the helper tells its own standard error
        EXPECT_NE(refused.err.find("tovrik-list: " + path("bin.bas") + ": "), std::string::npos)
            << refused.err;
        EXPECT_TRUE(refused.err.ends_with("tovrik-list: missing, skipped: " + path("gone.bas") +
                                          "\ntovrik-list: nothing to list in " + path("r.vbp") +
                                          "\n"))
            << refused.err;
    }

    // An empty file is refused as no project at all; this message has no program name in front,
    // and the path comes on a line of its own.
    write("q.vbp", "");
    const Outcome notProject = run({path("q.vbp"), "--all"});
    EXPECT_EQ(notProject.status, 1);
    EXPECT_EQ(notProject.err,
              "指定のファイルはＶＢのプロジェクトファイルではありません。\n" + path("q.vbp") + "\n");
}

TEST_F(ProjectListing, OnlyWholeAndThroughThePdfHelper)
{
    // Naming a section of a project is a usage error, status 2, and not a search that finds
    // nothing, which would be status 1.
    const Outcome names = run({projects("vb6/Sample6.vbp"), "Form_Load"});
    EXPECT_EQ(names.status, 2);
    EXPECT_EQ(names.err.substr(0, names.err.find('\n')),
              "tovrik-list: a project is listed whole, with --all");

    const std::string pdf = path("out.pdf");
    const Outcome r = run({projects("vb4/Sample4.vbp"), "--all", "--pdf", pdf});
    if (r.err.find("needs tovrik-list-pdf") != std::string::npos)
        GTEST_SKIP() << "built without the Qt program";
    EXPECT_EQ(r.status, 0) << r.err;
    // The trailing dash makes pdftotext write to stdout, where commandOutput() can collect it.
    const std::string got = commandOutput("pdftotext '" + pdf + "' -");
    // The first member's section and the last one's.
    EXPECT_NE(got.find("VB.Form Form1"), std::string::npos) << got;
    // Finding the last member's text as well shows that the PDF holds more than the project's
    // first file.
    EXPECT_NE(got.find("frmHyoji"), std::string::npos) << got;
}

} // namespace
