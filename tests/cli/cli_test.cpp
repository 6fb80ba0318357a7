/*
 * Checks the lister's exact output, messages and exit status, mostly by calling runLister in
 * process and at the end by starting the built program as well. Tables of cases drive the
 * parameterized tests, and their arguments pass through run(), which puts the fixture folder in
 * place of "@". runJson() adds the checks that hold for JSON output in general before a test looks
 * at single values. The tests share one scratch folder, made at first use, so a file that a test
 * adds there needs a name of its own.
 */
#include "cli/lister.h"
#include "cli/output.h"

#include "core/project/filekinds.h"
#include "tests/support/spawn.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using tovrik::runLister;
using Json = nlohmann::json;

// CP932 bytes of the Japanese in the fixtures.
constexpr std::string_view kNihon = "\x93\xfa\x96\x7b";                          // 日本
constexpr std::string_view kNihongo = "\x93\xfa\x96\x7b\x8c\xea";                // 日本語
constexpr std::string_view kGoukei = "\x8d\x87\x8c\x76\x82\xf0\x95\xd4\x82\xb7"; // 合計を返す
constexpr std::string_view kTesuto = "\x83\x65\x83\x58\x83\x67";                 // テスト
// Code that looks for a backslash byte by byte would find one in the middle of the first
// character, so this name and text show whether double-byte characters are kept whole.
constexpr std::string_view kHyouji = "\x95\x5c\x8e\xa6"; // 表示: its trail byte is "\"

// The last line is ended too, so two strings give two complete lines and no unfinished third.
std::string crlf(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const auto &l : lines)
        out += l + "\r\n";
    return out;
}

std::string str(std::string_view s)
{
    return std::string(s);
}

/// A scratch folder holding the fixture files, made once for the whole test program.
class Fixtures
{
public:
    Fixtures()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // pattern holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "tovrik-cli-XXXXXX");
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_dir = pattern;

        write("module.bas", crlf({
                                "Attribute VB_Name = \"Module1\"",
                                "Option Explicit",
                                "Private m_count As Long ' " + str(kNihon),
                                "",
                                "' " + str(kGoukei),
                                "Public Function Zeta(ByVal a As Long) As Long",
                                "    Zeta = a * 2",
                                "End Function",
                                "",
                                "Private Sub alpha()",
                                "    MsgBox \"" + str(kNihongo) + "\"",
                                "End Sub",
                                "",
                                "Property Get Beta() As String ' " + str(kTesuto),
                                "    Beta = \"" + str(kHyouji) + "\"",
                                "End Property",
                                "",
                                "Sub " + str(kHyouji) + "(ByVal s As String)",
                                "    Debug.Print s",
                                "End Sub",
                            }));
        // 13 lines with one blank, hence 12 in the caption. The two Begin blocks are the two
        // objects that the object definition shows.
        write("form.frm", crlf({
                              "VERSION 5.00",
                              "Begin VB.Form Form1",
                              "   Caption         =   \"" + str(kNihon) + "\"",
                              "   Begin VB.CommandButton Command1",
                              "      Caption         =   \"OK\"",
                              "   End",
                              "End",
                              "Attribute VB_Name = \"Form1\"",
                              "Option Explicit",
                              "",
                              "Private Sub Command1_Click()",
                              "    Unload Me",
                              "End Sub",
                          }));
        write("empty.bas", "");
        // The text is proper source, so only the extension can be the reason for a refusal; in
        // tab.bas it is the other way round, with a good extension and a tab as first byte.
        write("notes.doc", crlf({"Sub A()", "End Sub"}));
        write("tab.bas", crlf({"\tSub A()", "End Sub"}));
        // The longer kind stands in the second line, so the padding of the first depends on a look
        // at the whole file.
        write("align.bas", crlf({"Sub B()", "Private Function A()"}));

        std::string big = crlf({"Sub Big()"});
        // The first line takes 11 bytes and each pass adds 32, so the loop ends after 1250 passes
        // at 40011 bytes. With the first and last line that makes the 1252 lines expected of the
        // section, well over 32768 bytes.
        while (big.size() < 40000)
            big += "    total = total + 1 ' " + str(kNihongo) + "\r\n";
        big += crlf({"End Sub"});
        write("big.bas", big);
    }
    ~Fixtures()
    {
        // The error code form does not throw when a file cannot be removed; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string path(std::string_view name) const { return m_dir + "/" + str(name); }

    std::string write(std::string_view name, std::string_view bytes) const
    {
        const std::string p = path(name);
        // Opened as binary so that CR LF and CP932 bytes reach the file unchanged. The stream
        // closes on return, so the caller can have the file read at once.
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    /// "@" in an argument or an expected text stands for the folder and a "/".
    std::string expand(std::string_view s) const
    {
        // Each "@" is replaced, wherever it stands. A complete path from path() can go through
        // here too, as long as it has no "@" of its own.
        std::string out;
        for (const char c : s) {
            if (c == '@')
                out += m_dir + "/";
            else
                out += c;
        }
        return out;
    }

private:
    std::string m_dir;
};

const Fixtures &fixtures()
{
    // Built at the first call and removed at program exit. The case tables hold "@" instead of
    // real paths, so filling them at startup does not create the folder.
    static const Fixtures f;
    return f;
}

struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the lister in this process with string streams for its two outputs. No ListerEnv is passed,
// so its defaults apply; the terminal test calls runLister itself for that reason.
Outcome run(const std::vector<std::string> &args)
{
    std::vector<std::string> expanded;
    for (const auto &a : args)
        expanded.push_back(fixtures().expand(a));
    std::ostringstream out;
    std::ostringstream err;
    Outcome r;
    r.status = runLister(expanded, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Runs a command that must answer in JSON and returns the parsed object. The first line feed has
// to be the last byte, which rules out both a second line and a missing line end.
Json runJson(const std::vector<std::string> &args, int expectedStatus)
{
    const Outcome r = run(args);
    EXPECT_EQ(r.status, expectedStatus);
    EXPECT_EQ(r.err, "") << "with --json everything goes to stdout";
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one JSON object on one line";
    // Output that is no JSON, empty output included, makes parse throw and so fails the test. The
    // comparison after it is stricter than equal values: dump() writes keys sorted and without
    // extra blanks, so another key order or spacing fails as well.
    const Json j = Json::parse(r.out);
    // Every subcommand writes its object one way: byte for byte as the library would.
    EXPECT_EQ(r.out, j.dump() + "\n");
    return j;
}

// The refusal as stderr shows it: its CR LF turned into a plain line end.
const std::string kRefusal = "指定のファイルはＶＢのソースファイルでないか、\n"
                             "ファイルがテキスト形式で保存されていません。\n";

/// A test name from a case's label: its letters and digits, words joined by "_".
template <typename Case> std::string caseName(const testing::TestParamInfo<Case> &info)
{
    // GoogleTest wants names of letters, digits and underscores, each different within a suite.
    // Two labels that differ only in punctuation would give the same name, so labels must differ
    // in their words.
    std::string name;
    for (const char c : std::string_view(info.param.label)) {
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // A run of other characters gives one underscore and none at the start: "--index not a
        // number" becomes "index_not_a_number".
        if (word)
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    // "options end at --" would otherwise end in an underscore.
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

struct OutputCase
{
    const char *label;
    std::vector<std::string> args;
    int status;
    std::string out; // "@" stands for the fixture folder
    std::string err;
};

// GoogleTest prints a parameter with this operator when a case fails; without it the raw bytes of
// the struct would be shown.
std::ostream &operator<<(std::ostream &os, const OutputCase &c)
{
    return os << c.label;
}

// Expected texts are in UTF-8 although the fixtures are CP932, so each Japanese name also checks
// the decoding. Listings end their lines with LF while shown sections keep CR LF. Rows count from
// 0 and include the entries in brackets: row 1 of module.bas is alpha when sorted and Zeta when
// not. The spelling "Oblect" is part of the output and must match. kRefusal has to stay defined
// above this table, since both are filled at startup in the order they are written.
const std::vector<OutputCase> kOutputCases = {
    {"scan sorts by name by default, letters folded, pseudo-entries first",
     {"scan", "@module.bas"},
     0,
     "@module.bas - 16 Line (Comment: 3)\n"
     "<<  Declare Section  >>\n"
     "Private Sub     alpha()\n"
     "Property        Get Beta() As String ' テスト\n"
     "Public Function Zeta(ByVal a As Long) As Long\n"
     "Sub             表示(ByVal s As String)\n",
     ""},
    {"scan --sort is the default order",
     {"scan", "@module.bas", "--sort"},
     0,
     "@module.bas - 16 Line (Comment: 3)\n"
     "<<  Declare Section  >>\n"
     "Private Sub     alpha()\n"
     "Property        Get Beta() As String ' テスト\n"
     "Public Function Zeta(ByVal a As Long) As Long\n"
     "Sub             表示(ByVal s As String)\n",
     ""},
    {"scan --no-sort keeps file order",
     {"scan", "--no-sort", "@module.bas"},
     0,
     "@module.bas - 16 Line (Comment: 3)\n"
     "<<  Declare Section  >>\n"
     "Public Function Zeta(ByVal a As Long) As Long\n"
     "Private Sub     alpha()\n"
     "Property        Get Beta() As String ' テスト\n"
     "Sub             表示(ByVal s As String)\n",
     ""},
    {"the last sort flag wins",
     {"scan", "@module.bas", "--sort", "--no-sort"},
     0,
     "@module.bas - 16 Line (Comment: 3)\n"
     "<<  Declare Section  >>\n"
     "Public Function Zeta(ByVal a As Long) As Long\n"
     "Private Sub     alpha()\n"
     "Property        Get Beta() As String ' テスト\n"
     "Sub             表示(ByVal s As String)\n",
     ""},
    {"a form has the object definition entry, after the declarations when sorted",
     {"scan", "@form.frm"},
     0,
     "@form.frm - 12 Line (Comment: 0)\n"
     "<<  Declare Section  >>\n"
     "[[ Oblect Definition ]]\n"
     "Private Sub Command1_Click()\n",
     ""},
    {"a form unsorted: the object definition comes first",
     {"scan", "@form.frm", "--no-sort"},
     0,
     "@form.frm - 12 Line (Comment: 0)\n"
     "[[ Oblect Definition ]]\n"
     "<<  Declare Section  >>\n"
     "Private Sub Command1_Click()\n",
     ""},
    {"an empty source lists its single empty entry",
     {"scan", "@empty.bas"},
     0,
     "@empty.bas - 0 Line (Comment: 0)\n\n",
     ""},
    {"wrong extension is refused", {"scan", "@notes.doc"}, 1, "", kRefusal + "@notes.doc\n"},
    {"a first byte that text never starts with is refused", {"scan", "@tab.bas"}, 1, "",
     kRefusal + "@tab.bas\n"},
    {"a missing file is told as missing", {"scan", "@absent.bas"}, 1, "",
     "エラー 53: ファイルが見つかりません.\n@absent.bas\n"},
    {"a missing folder is told as missing", {"show", "@no/such/a.bas", "A"}, 1, "",
     "エラー 76: パスが見つかりません.\n@no/such/a.bas\n"},
    {"kinds line up with the widest in the file, sorted or not",
     {"scan", "@align.bas"},
     0,
     "@align.bas - 2 Line (Comment: 0)\n"
     "<<  Declare Section  >>\n"
     "Private Function A()\n"
     "Sub              B()\n",
     ""},

    {"show by name includes the comment above the header",
     {"show", "@module.bas", "Zeta"},
     0,
     "' 合計を返す\r\n"
     "Public Function Zeta(ByVal a As Long) As Long\r\n"
     "    Zeta = a * 2\r\n"
     "End Function\r\n",
     ""},
    {"show by a Japanese name typed in UTF-8",
     {"show", "@module.bas", "表示"},
     0,
     "Sub 表示(ByVal s As String)\r\n    Debug.Print s\r\nEnd Sub\r\n",
     ""},
    {"show a property by its listed name",
     {"show", "@module.bas", "Get Beta"},
     0,
     "Property Get Beta() As String ' テスト\r\n    Beta = \"表示\"\r\nEnd Property\r\n",
     ""},
    {"show --index follows the sorted list",
     {"show", "@module.bas", "--index", "1"},
     0,
     "Private Sub alpha()\r\n    MsgBox \"日本語\"\r\nEnd Sub\r\n",
     ""},
    {"show --index follows the unsorted list",
     {"show", "--no-sort", "@module.bas", "--index", "1"},
     0,
     "' 合計を返す\r\n"
     "Public Function Zeta(ByVal a As Long) As Long\r\n"
     "    Zeta = a * 2\r\n"
     "End Function\r\n",
     ""},
    {"show --index of a Japanese name passes the table's bytes unchanged",
     {"show", "@module.bas", "--index", "4"},
     0,
     "Sub 表示(ByVal s As String)\r\n    Debug.Print s\r\nEnd Sub\r\n",
     ""},
    {"show --index 0: the declarations, without the comment of the first procedure",
     {"show", "@module.bas", "--index", "0"},
     0,
     "Attribute VB_Name = \"Module1\"\r\n"
     "Option Explicit\r\n"
     "Private m_count As Long ' 日本\r\n"
     "\r\n",
     ""},
    {"show the object definition of a form by its row",
     {"show", "@form.frm", "--index", "1"},
     0,
     "VB.Form Form1\r\n   VB.CommandButton Command1\r\n",
     ""},
    {"show the object definition of an unsorted form",
     {"show", "@form.frm", "--index", "0", "--no-sort"},
     0,
     "VB.Form Form1\r\n   VB.CommandButton Command1\r\n",
     ""},
    {"show a name in brackets is taken whole, commas included",
     {"show", "@module.bas", "[a,b]"},
     1,
     "",
     "tovrik-list: no section '[a,b]' in @module.bas\n"},
    {"show the object definition by its name, after --",
     {"show", "@form.frm", "--", "[[ Oblect Definition ]]"},
     0,
     "VB.Form Form1\r\n   VB.CommandButton Command1\r\n",
     ""},
    {"show of a name the file lacks says so, status 1",
     {"show", "@module.bas", "Nope"},
     1,
     "",
     "tovrik-list: no section 'Nope' in @module.bas\n"},
    {"show in a refused file", {"show", "@notes.doc", "A"}, 1, "", kRefusal + "@notes.doc\n"},
};

class OutputTest : public ::testing::TestWithParam<OutputCase>
{
};

// Both streams are compared whole, so a stray message fails a case that otherwise succeeds, and so
// does partial output before an error.
TEST_P(OutputTest, PrintsExactly)
{
    const OutputCase &c = GetParam();
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, fixtures().expand(c.out));
    EXPECT_EQ(r.err, fixtures().expand(c.err));
}

// The label becomes the last part of the test's name, as in
// Lister/OutputTest.PrintsExactly/show_in_a_refused_file, which can be given to --gtest_filter to
// run one case.
INSTANTIATE_TEST_SUITE_P(Lister, OutputTest, ::testing::ValuesIn(kOutputCases),
                         caseName<OutputCase>);

struct UsageCase
{
    const char *label;
    std::vector<std::string> args;
    const char *problem; // part of the first line on stderr
};

std::ostream &operator<<(std::ostream &os, const UsageCase &c)
{
    return os << c.label;
}

// Mistakes in the command line, as opposed to trouble with the file or a name it lacks, which give
// status 1. module.bas has 5 rows, 0 to 4, so index 5 is the first one out of range. The number
// with twenty nines does not fit in 64 bits and is reported like text that is no number.
const std::vector<UsageCase> kUsageCases = {
    {"nothing", {}, "no command"},
    {"unknown command", {"list", "@module.bas"}, "unknown command 'list'"},
    {"scan without a file", {"scan"}, "no FILE"},
    {"scan with two files", {"scan", "@module.bas", "@form.frm"}, "one FILE"},
    {"options end at --", {"scan", "--", "@module.bas", "--no-sort"}, "one FILE"},
    {"unknown option", {"scan", "@module.bas", "--reverse"}, "unknown option '--reverse'"},
    {"--index is for show", {"scan", "@module.bas", "--index", "0"}, "'--index'"},
    {"show without a name", {"show", "@module.bas"}, "NAME or --index"},
    {"show with a name and an index", {"show", "@module.bas", "Zeta", "--index", "1"}, "not both"},
    {"show with two names", {"show", "@module.bas", "Zeta", "alpha"}, "one NAME"},
    {"--index without its number", {"show", "@module.bas", "--index"}, "needs a number"},
    {"--index not a number", {"show", "@module.bas", "--index", "one"}, "'one'"},
    {"--index negative", {"show", "@module.bas", "--index", "-1"}, "'-1'"},
    {"--index with trailing junk", {"show", "@module.bas", "--index", "1x"}, "'1x'"},
    {"--index past the list", {"show", "@module.bas", "--index", "5"}, "5 is out of range"},
    {"--index far past the list",
     {"show", "@module.bas", "--index", "99999999999999999999"},
     "needs a number"},
};

class UsageTest : public ::testing::TestWithParam<UsageCase>
{
};

TEST_P(UsageTest, ExitsTwoWithTheUsage)
{
    const UsageCase &c = GetParam();
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Only the first line is searched: the usage text comes in the same output and may contain the
    // same words, which would let a wrong message pass.
    const std::string firstLine = r.err.substr(0, r.err.find('\n'));
    EXPECT_NE(firstLine.find(c.problem), std::string::npos) << firstLine;
    EXPECT_NE(r.err.find(tovrik::listerUsage()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Lister, UsageTest, ::testing::ValuesIn(kUsageCases), caseName<UsageCase>);

// Help that was asked for is a success and goes to stdout, while the same text after a mistake
// goes to stderr with status 2.
TEST(Lister, HelpGoesToStdout)
{
    const Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, tovrik::listerUsage());
    EXPECT_EQ(r.err, "");
}

TEST(ListerJson, ScanGivesTheTableDecoded)
{
    const Json j = runJson({"scan", "@module.bas", "--json", "--no-sort"}, 0);
    // Kinds keep the padding of the text listing, so kind, name and params joined together give
    // its line again: "Property        ", "Get Beta" and the rest. Comparing the whole object also
    // rejects extra keys; path_bytes, for one, must not appear for an ordinary path.
    const Json expected = {
        {"path", fixtures().path("module.bas")},
        {"ok", true},
        {"lines", 16},
        {"comments", 3},
        {"encoding", "cp932"},
        {"entries",
         {
             {{"kind", ""}, {"name", "<<  Declare Section  >>"}, {"params", ""}},
             {{"kind", "Public Function "},
              {"name", "Zeta"},
              {"params", "(ByVal a As Long) As Long"}},
             {{"kind", "Private Sub     "}, {"name", "alpha"}, {"params", "()"}},
             {{"kind", "Property        "},
              {"name", "Get Beta"},
              {"params", "() As String ' テスト"}},
             {{"kind", "Sub             "}, {"name", "表示"}, {"params", "(ByVal s As String)"}},
         }},
        {"messages", Json::array()},
    };
    EXPECT_EQ(j, expected) << j.dump(2);
}

TEST(ListerJson, RefusalGoesIntoMessages)
{
    // One file fails by its extension and the other by its first byte, yet the answer must be the
    // same apart from the path.
    for (const char *file : {"@notes.doc", "@tab.bas"}) {
        SCOPED_TRACE(file);
        const Json j = runJson({"scan", file, "--json"}, 1);
        EXPECT_EQ(j["ok"], false);
        EXPECT_EQ(j["lines"], 0);
        EXPECT_EQ(j["comments"], 0);
        EXPECT_EQ(j["entries"], Json::array());
        // The message keeps its own CR LF here: it is data, not a printed line.
        const Json refusal = {{"text", tovrik::kNotSourceText + ("\r\n" + fixtures().expand(file))},
                              {"title", tovrik::kFileErrorTitle}};
        EXPECT_EQ(j["messages"], Json::array({refusal}));
    }
}

TEST(ListerJson, MissingFileGoesIntoMessages)
{
    const Json j = runJson({"scan", "@absent.bas", "--json"}, 1);
    EXPECT_EQ(j["ok"], false);
    // The text output has a plain LF between the message and the path; here the CR LF must still
    // be there.
    const Json missing = {
        {"text", "エラー 53: ファイルが見つかりません.\r\n" + fixtures().expand("@absent.bas")},
        {"title", "TovriV2"}};
    EXPECT_EQ(j["messages"], Json::array({missing}));
}

TEST(Lister, Cp932FileNameShowsDecoded)
{
    // テスト.bas as a Windows archive leaves it; the file is still opened by its bytes.
    const std::string path =
        fixtures().write("\x83\x65\x83\x58\x83\x67.bas", crlf({"Sub A()", "End Sub"}));
    // The argument has the CP932 bytes, while the caption must show the same name in UTF-8.
    const Outcome text = run({"scan", path});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, fixtures().path("テスト.bas") + " - 2 Line (Comment: 0)\n"
                            "<<  Declare Section  >>\nSub A()\n");
    const Json j = runJson({"scan", path, "--json"}, 0);
    EXPECT_EQ(j["path"], fixtures().path("テスト.bas"));
    // A failed EXPECT does not stop the test, so the file is removed after a mismatch too.
    std::filesystem::remove(path);
}

// An empty file is valid and has one row with empty fields; a refused file has no rows at all. In
// the text listing this row is the blank line under the caption.
TEST(ListerJson, EmptySourceHasOneEmptyEntry)
{
    const Json j = runJson({"scan", "@empty.bas", "--json"}, 0);
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["lines"], 0);
    EXPECT_EQ(j["entries"], Json::parse(R"([{"kind":"","name":"","params":""}])"));
}

// The arguments leave out --json, which the test adds. The last field is the number of messages
// expected, not their text.
struct ShowJsonCase
{
    const char *label;
    std::vector<std::string> args;
    int status;
    const char *result;
    int lines;
    int comments;
    std::size_t messages;
};

std::ostream &operator<<(std::ostream &os, const ShowJsonCase &c)
{
    return os << c.label;
}

// The counts belong to the section shown, not to the file. The declarations have a comment behind
// m_count and the lines of big.bas have one each, yet both cases expect 0 comments; Zeta has 1 for
// the comment line above its header.
const std::vector<ShowJsonCase> kShowJsonCases = {
    {"a procedure with its comment", {"show", "@module.bas", "Zeta"}, 0, "ok", 4, 1, 0},
    {"the declarations (the blank line is no line)",
     {"show", "@module.bas", "--index", "0"},
     0,
     "ok",
     3,
     0,
     0},
    {"the object definition counts objects",
     {"show", "@form.frm", "[[ Oblect Definition ]]"},
     0,
     "ok",
     2,
     0,
     0},
    {"a missing name", {"show", "@module.bas", "Nope"}, 1, "empty", 0, 0, 1},
    {"a section over 32K, given whole", {"show", "@big.bas", "Big"}, 0, "ok", 1252, 0, 0},
    {"a refused file", {"show", "@tab.bas", "A"}, 1, "failed", 0, 0, 1},
};

class ShowJsonTest : public ::testing::TestWithParam<ShowJsonCase>
{
};

TEST_P(ShowJsonTest, ResultAndCounts)
{
    const ShowJsonCase &c = GetParam();
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    const Json j = runJson(args, c.status);
    // The five keys are text, result, lines, comments and messages. A new key fails here until the
    // number is changed on purpose.
    EXPECT_EQ(j.size(), 5u) << j.dump();
    EXPECT_EQ(j["result"], c.result);
    EXPECT_EQ(j["lines"], c.lines);
    EXPECT_EQ(j["comments"], c.comments);
    EXPECT_EQ(j["messages"].size(), c.messages) << j["messages"].dump();
    // c.result is a plain character pointer, so it is made a string to compare the characters and
    // not the addresses.
    if (std::string(c.result) != "ok") {
        EXPECT_EQ(j["text"], "");
    }
}

INSTANTIATE_TEST_SUITE_P(Lister, ShowJsonTest, ::testing::ValuesIn(kShowJsonCases),
                         caseName<ShowJsonCase>);

TEST(ListerJson, PathThatIsNoUtf8StillGivesJson)
{
    // Neither byte can occur in UTF-8, so each one is replaced by its own U+FFFD, which is EF BF
    // BD in the expected path.
    const std::string path = fixtures().write("\xff\xfe.bas", crlf({"Sub A()", "End Sub"}));
    const Json j = runJson({"scan", path, "--json"}, 0);
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["path"], fixtures().path("\xEF\xBF\xBD\xEF\xBF\xBD.bas"));
    // What the replacement loses stays in path_bytes.
    EXPECT_EQ(j["path_bytes"], fixtures().path("\\xff\\xfe.bas"));
    EXPECT_EQ(j["entries"].size(), 2u);
    // The text output is UTF-8 too: the caption shows what cannot be decoded as U+FFFD.
    const Outcome text = run({"scan", path});
    EXPECT_EQ(text.out.substr(0, text.out.find(" - ")),
              fixtures().path("\xEF\xBF\xBD\xEF\xBF\xBD.bas"));
}

// A scan can fail after the text check passed: a file too large to read whole.
TEST(Lister, ScanFailureExitsOne)
{
    // Text for as far as the text check reads; the holes after it read as NULs.
    std::string start;
    // Each pass adds 9 bytes, so 911 passes give 8199, the first multiple of 9 past the limit.
    while (start.size() < 8192)
        start += "Sub A()\r\n";
    const std::string path = fixtures().write("huge.bas", start);
    // One byte more than 1 GiB. Growing a file this way normally leaves a hole, so hardly any disk
    // space is used.
    std::filesystem::resize_file(path, (std::uintmax_t{1} << 30) + 1);
    struct stat st
    {
    };
    // st_blocks counts units of 512 bytes on the usual systems, so 2048 of them are 1 MiB. A file
    // that takes more was really filled, and the test is skipped. The file is removed first
    // because GTEST_SKIP returns at once.
    if (::stat(path.c_str(), &st) != 0 || st.st_blocks > 2048) {
        std::filesystem::remove(path);
        GTEST_SKIP() << "no sparse files here";
    }

    const Outcome text = run({"scan", path});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "");
    EXPECT_EQ(text.err, "エラー 7 が発生しました.\n" + path + "\n");

    const Json j = runJson({"scan", path, "--json"}, 1);
    EXPECT_EQ(j["ok"], false);
    EXPECT_EQ(j["entries"], Json::array());
    // ASSERT and not EXPECT: the next line reads element 0, which must exist. If this stops the
    // test, the large file stays until the fixture folder is removed.
    ASSERT_EQ(j["messages"].size(), 1u);
    EXPECT_EQ(j["messages"][0]["title"], "TovriV2");

    EXPECT_EQ(run({"show", path, "A"}).status, 1);
    std::filesystem::remove(path);
}

/// Runs the real program with stdout and stderr in files.
Outcome spawn(const std::vector<std::string> &args,
              const std::string &outPath = fixtures().path("spawn.out"))
{
    // Both output files have fixed names and are overwritten by the next call, so calls must not
    // overlap. Arguments are passed on as they are: "@" is not expanded here, and callers give
    // complete paths.
    const std::string errPath = fixtures().path("spawn.err");
    std::vector<std::string> argv{tovrik::test::builtProgram(TOVRIK_LIST_BINARY)};
    argv.insert(argv.end(), args.begin(), args.end());
    Outcome r;
    r.status = tovrik::test::runChild(argv, outPath, errPath).status;
    // For such a target r.out stays empty, and only the status and stderr can be checked.
    if (std::filesystem::is_regular_file(outPath)) // never /dev/full: it reads forever
        r.out = tovrik::test::readBytes(outPath);
    r.err = tovrik::test::readBytes(errPath);
    return r;
}

TEST(ListerBinary, ArgumentsAndExitStatus)
{
    const std::string module = fixtures().path("module.bas");
    // The built program must behave just as runLister does in process, for a Japanese argument and
    // for JSON too. The five commands cover the three exit statuses: the first three give 0, the
    // refused file 1 and the missing name 2.
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"scan", module, "--no-sort"},
             {"show", module, "表示"},
             {"show", module, "--index", "2", "--json"},
             {"scan", fixtures().path("tab.bas")},
             {"show", module},
         }) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Outcome inProcess = run(args);
        const Outcome real = spawn(args);
        EXPECT_EQ(real.status, inProcess.status);
        EXPECT_EQ(real.out, inProcess.out);
        EXPECT_EQ(real.err, inProcess.err);
    }
    EXPECT_EQ(spawn({}).status, 2);
    // Writing to /dev/full fails as if the disk had no space left. Not every system has it, so the
    // check depends on its presence.
    if (std::filesystem::exists("/dev/full")) {
        const Outcome full = spawn({"scan", module}, "/dev/full");
        EXPECT_EQ(full.status, 1) << "a listing that could not be written is no success";
        EXPECT_NE(full.err.find("cannot write"), std::string::npos) << full.err;
    }
}

} // namespace

TEST(ListerSettings, ProcSortSettingDecidesUnlessAFlagSays)
{
    // The program's settings file lives under XDG_CONFIG_HOME; point it at a scratch folder.
    const auto config = std::filesystem::temp_directory_path() /
                        ("tovrik-cli-config-" + std::to_string(::getpid()));
    // The process id in the name keeps test programs that run at the same time out of each other's
    // settings.
    std::filesystem::create_directories(config);
    const char *old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. After that, old
    // only tells whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The temporary stream is closed at the end of this statement, so the settings are on disk
    // before the lister runs.
    std::ofstream(config / "TOVRIK.INI") << "[Option]\nProcSort=0\n";

    // Zeta stands before Alpha, so file order and sorted order cannot be confused.
    const std::string path = fixtures().write("order.bas", crlf({"Sub Zeta()", "End Sub",
                                                                 "Sub Alpha()", "End Sub"}));
    const auto names = [&](std::vector<std::string> args) {
        const Json j = runJson(args, 0);
        std::vector<std::string> out;
        for (const auto &e : j["entries"])
            out.push_back(e["name"]);
        return out;
    };
    using Names = std::vector<std::string>;
    const std::string decl = "<<  Declare Section  >>";
    // ProcSort=0 gives file order when no flag is present, and --sort then overrides it. The
    // declarations come first in both.
    EXPECT_EQ(names({"scan", path, "--json"}), (Names{decl, "Zeta", "Alpha"}));
    EXPECT_EQ(names({"scan", path, "--json", "--sort"}), (Names{decl, "Alpha", "Zeta"}));

    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(config);
}

// On a terminal, control characters in names and texts are shown as "?"; elsewhere every
// byte goes out as it is.
TEST(ListerTerminal, ControlCharactersAreShownAsQuestionMarks)
{
    // Terminals take the first sequence as a new window title and the second as an order to clear
    // the screen. The name has three control bytes, and each becomes one "?" while the characters
    // between them stay.
    const std::string name = "\x1b]0;owned\x07\x1b[2J.bas";
    const std::string path = fixtures().write(name, crlf({"Sub A()", "End Sub"}));
    const std::string shown = fixtures().path("?]0;owned??[2J.bas");
    const auto runOn = [&](bool terminal, const std::vector<std::string> &args) {
        std::ostringstream out;
        std::ostringstream err;
        tovrik::ListerEnv env;
        env.outIsTerminal = terminal;
        env.errIsTerminal = terminal;
        Outcome r;
        r.status = tovrik::runLister(args, out, err, env);
        r.out = out.str();
        r.err = err.str();
        return r;
    };
    const Outcome scan = runOn(true, {"scan", path});
    EXPECT_EQ(scan.out, shown + " - 2 Line (Comment: 0)\n<<  Declare Section  >>\nSub A()\n");
    // The section name comes from the command line and the path from the file system; the message
    // holds both, and both must be cleaned.
    const Outcome missing = runOn(true, {"show", path, "B\x1b[31m"});
    EXPECT_EQ(missing.err, "tovrik-list: no section 'B?[31m' in " + shown + "\n");
    // The core's message names the file on its own line: shown safe too.
    const Outcome gone = runOn(true, {"scan", fixtures().path("\xC2\x9b" "2J.bas")});
    // C2 9B is one character in UTF-8, so a single "?" takes its place. The literal is split
    // before "2J" because a hex escape would take in the digit that follows.
    EXPECT_EQ(gone.err, "エラー 53: ファイルが見つかりません.\n" + fixtures().path("?2J.bas") + "\n");

    // C1 controls (CSI as U+009B) and a CR that is no line end are controls too.
    EXPECT_EQ(tovrik::terminalSafe("a\xC2\x9B" "2Jb\rc\r\nd\te\x7f\xC2\xA0\xC2"),
              "a?2Jb?c\r\nd\te?\xC2\xA0\xC2");

    // The same file without a terminal: the escape bytes must come out unchanged, so that another
    // program reading the list gets the real path.
    const Outcome plain = runOn(false, {"scan", path});
    EXPECT_EQ(plain.out.substr(0, plain.out.find(" - ")), path) << "not on a terminal: as it is";
}
