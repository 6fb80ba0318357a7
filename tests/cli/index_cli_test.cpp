// The project-wide subcommands on the index fixture (tests/fixtures/projects/index), whose
// answers were checked by hand, and grep held to grep -n itself.

#include "cli/lister.h"

#include "tests/cli/listerrun.h"
#include "tests/support/spawn.h"
#include "tests/support/testsupport.h"

#include "core/settings/encodingsettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Outcome = tovrik::test::ListerOutcome;

// Asks the project-wide subcommands about small fixture projects and compares their rows with
// answers written out by hand. Tables of AnswerCase drive expectAnswer, which appends the target,
// runs the lister and strips the folder from the paths before comparing; single tests cover
// settings, JSON, CSV and errors. For plain text searches the expected rows come from the system's
// grep instead, run on a UTF-8 copy of each file, and both outputs are reduced to sets of Row so
// that order does not matter.
Outcome lister(const std::vector<std::string> &args)
{
    return tovrik::test::runListerArgs(args);
}

// Without a name this gives the fixture folder with its trailing slash, which is the prefix that
// relative removes.
std::string sample(const std::string &name = {})
{
    return tovrik::test::fixture("projects/index/" + name);
}

std::string vbp()
{
    return sample("Index.vbp");
}

/// The output with the fixture folder taken out of its paths, so rows read as in the files.
std::string relative(std::string text)
{
    // The slash at the end of dir goes too, leaving "modMain.bas:25:..." from a full path. dir
    // must not be empty, since an empty string is found at 0 for ever.
    const std::string dir = sample();
    for (std::size_t at; (at = text.find(dir)) != std::string::npos;)
        text.erase(at, dir.size());
    return text;
}

// One command line and its full answer. In these tables status is 0 when something was found, 1
// when nothing was, and 2 when the command line is wrong.
struct AnswerCase
{
    // Shown through operator<< when a case fails; the suites give no name generator, so the test
    // names themselves carry only a number.
    const char *name;
    std::vector<std::string> args; ///< before the project, which is the last operand
    int status;
    // Compared whole, so a row too many or rows in another order fail.
    std::string out;
    std::string errHas; ///< a part of stderr; empty: stderr is empty
};
// Without this GoogleTest would print the parameter as raw bytes.
std::ostream &operator<<(std::ostream &out, const AnswerCase &c) { return out << c.name; }

class IndexAnswers : public testing::TestWithParam<AnswerCase> {};

/// Runs c's arguments on target; out is held to c.out once shown has made it relative.
void expectAnswer(const AnswerCase &c, const std::string &target,
                  const std::function<std::string(std::string)> &shown)
{
    // A copy, because the parameter is const and the target has to follow the case's own
    // arguments.
    std::vector<std::string> args = c.args;
    args.push_back(target);
    const Outcome r = lister(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(shown(r.out), c.out);
    if (c.errHas.empty())
        EXPECT_EQ(r.err, "");
    else
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
}

TEST_P(IndexAnswers, AsCheckedByHand)
{
    expectAnswer(GetParam(), vbp(), relative);
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, IndexAnswers,
    testing::Values(
        AnswerCase{"refs_across_members_not_in_comments_or_strings",
                   {"refs", "Helper"},
                   0,
                   "frmMain.frm:36:m_counter_Changed:resolved:    Helper value\n"
                   "modMain.bas:25:Main:resolved:    total = Helper(p.X) + GetTickCount()\n"
                   "modMain.bas:33:Helper:resolved:    Helper = total + gCount ' the parameter "
                   "hides the module's total\n",
                   ""},
        // Helper's parameter "total" hides the module's.
        AnswerCase{"refs_a_shadowed_module_variable",
                   {"refs", "modMain.total"},
                   0,
                   "modMain.bas:25:Main:resolved:    total = Helper(p.X) + GetTickCount()\n",
                   ""},
        AnswerCase{"refs_through_withevents_and_me",
                   {"refs", "clsCounter.Increment"},
                   0,
                   "frmMain.frm:22:Form_Load:resolved:    m_counter.Increment\n"
                   "frmMain.frm:31:cmdGo_Click:resolved:        .Increment\n",
                   ""},
        AnswerCase{"refs_a_name_with_a_trail_byte_underscore",
                   {"refs", "表示ダ"},
                   0,
                   "modUtil.bas:13:Report:resolved:    表示ダ a, _\n",
                   ""},
        AnswerCase{"defs_if_twins_as_one",
                   {"defs", "GetTickCount"},
                   0,
                   "modMain.bas:5:modMain.GetTickCount:declare\n",
                   ""},
        AnswerCase{"defs_qualified_enum_member",
                   {"defs", "Colour.Red"},
                   0,
                   "modMain.bas:14:modMain.Red:enum-member\n",
                   ""},
        AnswerCase{"defs_of_nothing", {"defs", "Nowhere"}, 1, "", "Nowhere の定義が見つかりません"},
        AnswerCase{"calls_resolved_and_not",
                   {"calls", "Main"},
                   0,
                   "modMain.bas:31:modMain.Helper:resolved:1\n"
                   "modMain.bas:5:modMain.GetTickCount:resolved:1\n"
                   "::SHOW:unresolved:1\n"
                   "modUtil.bas:4:modUtil.Shared:resolved:1\n"
                   "modMain.bas:43:modMain.Log:resolved:1\n",
                   ""},
        AnswerCase{"calls_of_what_is_no_procedure", {"calls", "gCount"}, 1, "", "gCount"},
        AnswerCase{"unused_and_exposed",
                   {"unused"},
                   0,
                   "frmMain.frm:20:frmMain.Form_Load:sub:exposed\n"
                   "frmMain.frm:28:frmMain.cmdGo_Click:sub:exposed\n"
                   "frmMain.frm:35:frmMain.m_counter_Changed:sub:exposed\n"
                   "frmMain.frm:39:frmMain.Unused:sub:unused\n"
                   "modMain.bas:22:modMain.Main:sub:exposed\n"
                   "modMain.bas:38:modMain.NeverCalled:sub:unused\n"
                   "modUtil.bas:8:modUtil.Report:sub:unused\n"
                   "modUtil.bas:18:modUtil.Hidden:sub:exposed\n"
                   "clsCounter.cls:23:clsCounter.Class_Initialize:sub:exposed\n",
                   ""},
        AnswerCase{"grep_code_only",
                   {"grep", "-w", "Helper", "--in", "code"},
                   0,
                   "frmMain.frm:36:m_counter_Changed:    Helper value\n"
                   "modMain.bas:25:Main:    total = Helper(p.X) + GetTickCount()\n"
                   "modMain.bas:31:Helper:Public Function Helper(ByVal total As Long) As Long\n"
                   "modMain.bas:33:Helper:    Helper = total + gCount ' the parameter hides "
                   "the module's total\n",
                   ""},
        AnswerCase{"grep_comments_only",
                   {"grep", "report", "-i", "--in", "comments"},
                   0,
                   "modUtil.bas:22:表示ダ:    Rem Report is named in a comment\n",
                   ""},
        AnswerCase{"grep_strings_only",
                   {"grep", "Hidden", "--in", "strings"},
                   0,
                   "modUtil.bas:15:Report:    Call CallByName(obj, \"Hidden\", VbMethod)\n",
                   ""},
        AnswerCase{"grep_regex",
                   {"grep", "-E", "^Public (Sub|Function) [A-Z]\\w*\\(\\)"},
                   0,
                   "frmMain.frm:39:Unused:Public Sub Unused()\n"
                   "modMain.bas:47:Shared:Public Sub Shared()\n"
                   "modUtil.bas:4:Shared:Public Sub Shared()\n"
                   "modUtil.bas:18:Hidden:Public Sub Hidden()\n"
                   "clsCounter.cls:19:Increment:Public Sub Increment()\n",
                   ""},
        AnswerCase{"grep_regex_japanese_class",
                   {"grep", "-E", "[ァ-ヶ]\\("},
                   0,
                   "modUtil.bas:21:表示ダ:Public Sub 表示ダ(ByVal a As Long, ByVal b As Long)\n",
                   ""},
        AnswerCase{"grep_regex_word_edges_either_case",
                   {"grep", "-E", "-i", "\\bshared\\b"},
                   0,
                   "frmMain.frm:25:Form_Load:    Shared\n"
                   "modMain.bas:27:Main:    Call modUtil.Shared\n"
                   "modMain.bas:47:Shared:Public Sub Shared()\n"
                   "modUtil.bas:4:Shared:Public Sub Shared()\n"
                   "modUtil.bas:12:Report:    Shared\n",
                   ""},
        AnswerCase{"grep_regex_in_comments_only",
                   {"grep", "-E", "Rep.rt", "--in", "comments"},
                   0,
                   "modUtil.bas:22:表示ダ:    Rem Report is named in a comment\n",
                   ""},
        AnswerCase{"grep_nothing", {"grep", "NoSuchText"}, 1, "", ""},
        AnswerCase{"grep_bad_regex", {"grep", "-E", "(x"}, 2, "",
                   "grep: missing closing parenthesis at offset 2"},
        AnswerCase{"grep_unknown_where", {"grep", "x", "--in", "nowhere"}, 2, "", "--in"},
        AnswerCase{"grep_no_pattern", {"grep"}, 2, "", "no TARGET given"}));

// A Windows-1252 member beside a CP932 one (tests/fixtures/projects/encodings): each read,
// matched and printed in its own encoding, unless --encoding says one for all.
class MixedAnswers : public testing::TestWithParam<AnswerCase> {};

// The target is the folder itself rather than a project file, so both modules are taken in without
// being listed.
TEST_P(MixedAnswers, EachMemberInItsOwnEncoding)
{
    const std::string dir = tovrik::test::fixture("projects/encodings");
    // Unlike sample(), dir has no trailing slash, so the separator is added before the prefix is
    // cut.
    expectAnswer(GetParam(), dir, [&dir](std::string out) {
        for (std::size_t at; (at = out.find(dir + "/")) != std::string::npos;)
            out.erase(at, dir.size() + 1);
        return out;
    });
}

// In CP932 "ア" is 83 41 and "ヂ" is 83 61: the trail bytes are the letters "A" and "a". Ignoring
// case byte by byte would make ア数 and ヂ数 one name, so one must stay unresolved while the other
// resolves. In the last case CP932 has no "á", so the name asked for cannot exist in that encoding
// and the answer is status 1.
INSTANTIATE_TEST_SUITE_P(
    Fixture, MixedAnswers,
    testing::Values(
        AnswerCase{"refs_1252_name_in_any_case",
                   {"refs", "Cálculo"},
                   0,
                   "cuentas.bas:4:Cálculo:resolved:    Cálculo = año * 2\n"
                   "cuentas.bas:8:Usar:resolved:    Debug.Print CáLCULO(1900) ' la misma "
                   "función, otra caja\n",
                   ""},
        AnswerCase{"refs_cp932_trail_bytes_kept_apart",
                   {"refs", "ヂ数"},
                   0,
                   "hyouji.bas:8:使う:resolved:    ヂ数\n",
                   ""},
        AnswerCase{"calls_in_a_cp932_member",
                   {"calls", "表示.使う"},
                   0,
                   "::ア数:unresolved:1\n"
                   "hyouji.bas:3:表示.ヂ数:resolved:1\n",
                   ""},
        AnswerCase{"defs_with_the_page_given",
                   {"defs", "Cuentas.Cálculo", "--encoding", "cp1252"},
                   0,
                   "cuentas.bas:3:Cuentas.Cálculo:function\n",
                   ""},
        AnswerCase{"cp932_for_all_cannot_hold_the_name",
                   {"refs", "Cálculo", "--encoding", "cp932"},
                   1,
                   "",
                   "の定義が見つかりません"}));

// Checks three levels of precedence: --encoding beats the project's own setting, which beats the
// Default of the settings file.
TEST(MixedAnswers, AProjectsOwnEncodingInTheSettingsUnlessOneIsGiven)
{
    tovrik::test::ScratchDir dir;
    const std::string mixed = tovrik::test::fixture("projects/encodings/");
    for (const char *f : {"cuentas.bas", "hyouji.bas"})
        dir.write(f, tovrik::test::readBytes(mixed + f));
    // The project lists only the Spanish module; the Japanese one lies in the folder without being
    // a member.
    const std::string vbp = dir.write(
        "Mixed.vbp", tovrik::test::crlf({"Type=Exe", "Module=Cuentas; cuentas.bas"}));
    // The settings read everything as CP932 but this project as Windows-1252.
    dir.write("TOVRIK.INI", "[Encoding]\nDefault=cp932\n");
    // Adds the project's entry to the file just written, so the order matters. It is also the only
    // ASSERT, placed before the environment changes, so an early return cannot leave the variable
    // altered.
    ASSERT_EQ(
        tovrik::saveProjectEncoding(dir.path("TOVRIK.INI"), vbp, tovrik::Encoding::Cp1252), 0);
    const char *old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because setenv may invalidate the pointer that getenv returned. Afterwards
    // old only tells whether the variable was set at all, as unset and empty have to be restored
    // differently.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // Both runs come before the variable is restored, and the checks after it.
    const Outcome own = lister({"refs", "Cálculo", vbp});
    const Outcome given = lister({"refs", "Cálculo", vbp, "--encoding", "cp932"});
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(std::count(own.out.begin(), own.out.end(), '\n'), 2) << own.out;
    EXPECT_EQ(given.status, 1) << given.err;
}

TEST(IndexCommands, EachHasItsHelp)
{
    for (const char *command : {"grep", "refs", "calls", "defs", "unused", "xref"}) {
        SCOPED_TRACE(command);
        const Outcome r = lister({command, "--help"});
        EXPECT_EQ(r.status, 0);
        // rfind with position 0 can only match at the very start, so this tests for a prefix
        // without searching the rest.
        EXPECT_EQ(r.out.rfind(std::string("usage: tovrik-list ") + command, 0), 0u) << r.out;
    }
}

TEST(IndexCommands, MissingTargetIsAnError)
{
    for (const char *command : {"grep", "refs", "unused"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args{command};
        // grep and refs take a pattern or name before the target, while unused takes the target
        // alone.
        if (std::string(command) != "unused")
            args.push_back("Main");
        args.push_back(sample("nothere.vbp"));
        const Outcome r = lister(args);
        // A target that cannot be opened is status 2, kept apart from the 1 of a search that finds
        // nothing.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("nothere.vbp"), std::string::npos) << r.err;
    }
}

TEST(IndexCommands, NameNamingSeveralIsSaidAmbiguous)
{
    // Shared is a Sub of modMain and of modUtil, both public: unqualified, either is meant.
    const Outcome r = lister({"defs", "Shared", vbp(), "--json"});
    // Ambiguity is no failure: both definitions are returned and the status stays 0.
    EXPECT_EQ(r.status, 0);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["resolution"], "ambiguous");
    EXPECT_EQ(j["definitions"].size(), 2u);
    // In text form the candidates go to stderr and the rows on stdout carry the mark, so stdout
    // still holds nothing but rows.
    const Outcome text = lister({"refs", "Shared", vbp()});
    EXPECT_NE(text.err.find("modMain.Shared modUtil.Shared"), std::string::npos) << text.err;
    EXPECT_NE(text.out.find(":ambiguous:"), std::string::npos) << text.out;
}

TEST(IndexCommands, XrefRowsAgreeWithRefs)
{
    const Outcome r = lister({"xref", vbp(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    // Without this flag the test would pass if the definition were missing, as the loop would
    // check nothing.
    bool seen = false;
    for (const auto &d : j["definitions"]) {
        if (d["name"] != "modMain.Helper")
            continue;
        seen = true;
        EXPECT_EQ(d["references"].size(), 3u);
        // Callers are procedures, in sorted order. Helper is among them because it assigns its own
        // return value.
        EXPECT_EQ(d["callers"], (nlohmann::json{"frmMain.m_counter_Changed", "modMain.Helper",
                                                "modMain.Main"}));
    }
    EXPECT_TRUE(seen);
    const Outcome csv = lister({"xref", vbp(), "--csv"});
    // Position 0 again makes this a prefix test. The CSV rows end in CR LF, unlike the text rows.
    EXPECT_EQ(csv.out.rfind("path,line,name,kind,scope,references,ambiguous,callers\r\n", 0), 0u);
    // The 3 counts the references, the 0 the ambiguous ones, and the callers share one field,
    // separated by spaces.
    EXPECT_NE(relative(csv.out).find("modMain.bas,31,modMain.Helper,function,public,3,0,"
                                     "frmMain.m_counter_Changed modMain.Helper modMain.Main\r\n"),
              std::string::npos);
    // Two output formats at once are a usage error; neither silently wins.
    EXPECT_EQ(lister({"xref", vbp(), "--csv", "--json"}).status, 2);
}

TEST(IndexCommands, GrepJsonMarksEveryHitInUtf8Bytes)
{
    // -w limits the hits to "a" as a word of its own, so the letter inside longer names is not
    // marked.
    const Outcome r = lister({"grep", "a", sample("modUtil.bas"), "--json", "-w"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    // "    表示ダ a, _": the hit after three characters of three UTF-8 bytes each.
    bool seen = false;
    for (const auto &line : j["lines"]) {
        if (line["line"] != 13)
            continue;
        seen = true;
        EXPECT_EQ(line["text"], "    表示ダ a, _");
        // Columns count from zero: four spaces, nine bytes for 表示ダ and one space make 14. Counted
        // in the file's own CP932 bytes it would be 11.
        EXPECT_EQ(line["hits"], nlohmann::json::parse(R"([{"column":14,"length":1}])"));
    }
    EXPECT_TRUE(seen);
}

TEST(IndexGrep, ReadsEachFileInItsOwnPage)
{
    // A Windows-1252 file: "ó" is one byte there, and either case of it matches.
    const std::string file = tovrik::test::fixture("encodings/spanish1252.bas");
    const Outcome r = lister({"grep", "-E", "-i", "CÓDIGO\\b", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, file + ":3::'Código Postal 1900\n" + file
                         + ":5:Guardar:Public Sub Guardar(ByVal código As String)\n" + file
                         + ":6:Guardar:    Debug.Print \"Dirección: \" & código\n");
    const Outcome json = lister({"grep", "ó", file, "--json"});
    const auto j = nlohmann::json::parse(json.out);
    ASSERT_EQ(j["lines"].size(), 3u);
    // "'Código": the hit after two bytes of UTF-8, two bytes long.
    EXPECT_EQ(j["lines"][0]["hits"], nlohmann::json::parse(R"([{"column":2,"length":2}])"));
}

/// (file, line, text) of every row, for comparing tovrik-list grep with grep -n.
using Row = std::tuple<std::string, int, std::string>;

// Drops the procedure field, which grep does not print, so that the rows of both programs can be
// compared.
std::set<Row> listerRows(const std::string &out)
{
    std::set<Row> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        // path:line:procedure:text; the paths and procedures here hold no ":".
        const std::size_t a = line.find(':');
        const std::size_t b = line.find(':', a + 1);
        // Only the first three colons separate fields; the text after them may contain more and is
        // kept whole.
        const std::size_t c = line.find(':', b + 1);
        rows.emplace(line.substr(0, a), std::stoi(line.substr(a + 1, b - a - 1)),
                     line.substr(c + 1));
    }
    return rows;
}

/// grep -n LITERAL over the file converted to UTF-8 by iconv.
std::set<Row> grepRows(const tovrik::test::ScratchDir &scratch, const std::string &file,
                       const std::string &literal, bool ignoreCase)
{
    // The same two scratch names serve every call, so each result is read back before the next
    // call overwrites it.
    const std::string utf8 = scratch.path("utf8");
    const std::string found = scratch.path("found");
    // A failed conversion is reported here; otherwise a cut-off copy would look like a difference
    // in the search.
    EXPECT_EQ(tovrik::test::runChild({"/usr/bin/iconv", "-f", "CP932", "-t", "UTF-8", file},
                                     utf8, "/dev/null")
                  .status,
              0);
    // The UTF-8 locale makes grep compare characters and not bytes, which -i needs beyond ASCII,
    // and -F takes the literal as plain text.
    std::vector<std::string> argv{"/usr/bin/env", "LC_ALL=C.UTF-8", "grep", "-n", "-F"};
    if (ignoreCase)
        argv.push_back("-i");
    // The "--" keeps a literal that begins with a hyphen from being read as an option.
    argv.insert(argv.end(), {"--", literal, utf8});
    // The status is not checked, because grep returns 1 when nothing matches and an empty set is a
    // valid answer here.
    tovrik::test::runChild(argv, found, "/dev/null");
    std::set<Row> rows;
    std::istringstream in(tovrik::test::readBytes(found));
    for (std::string line; std::getline(in, line);) {
        // getline removes the LF only. The CR of the source's line ending is still there in grep's
        // output, while the lister's rows have none.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t a = line.find(':');
        // With a single file grep prints just line:text, so the name is added: that of the
        // original file, not of the copy.
        rows.emplace(file, std::stoi(line.substr(0, a)), line.substr(a + 1));
    }
    return rows;
}

TEST(IndexGrep, FindsWhatGrepFindsWithInAll)
{
    const tovrik::test::ScratchDir scratch;
    // Named one by one, so that both programs search exactly the same files.
    const std::vector<std::string> files{sample("clsCounter.cls"), sample("frmMain.frm"),
                                         sample("modMain.bas"), sample("modUtil.bas")};
    // "_" and "ﾀﾞ" would match a trail byte of "ダ" (83 5F) in CP932 bytes: a hit inside a
    // character is none, as in the UTF-8 grep reads.
    const std::vector<std::string> literals{"Helper", "total", "_", "表示ダ", "\"",
                                            "End Sub", "Value", " As ", "'"};
    for (const std::string &literal : literals) {
        for (const bool ignoreCase : {false, true}) {
            SCOPED_TRACE(literal + (ignoreCase ? " -i" : ""));
            // The union over the files, since grep is run once per file and the lister once for
            // all of them.
            std::set<Row> expected;
            for (const std::string &f : files) {
                const std::set<Row> some = grepRows(scratch, f, literal, ignoreCase);
                expected.insert(some.begin(), some.end());
            }
            // "all" takes in comments, strings and the object definition, as grep knows no such
            // parts.
            std::vector<std::string> args{"grep", literal, "--in", "all"};
            if (ignoreCase)
                args.push_back("-i");
            args.insert(args.end(), files.begin(), files.end());
            const Outcome r = lister(args);
            // The lister follows grep's convention of status 1 for no match, so the expected
            // status depends on the rows.
            EXPECT_EQ(r.status, expected.empty() ? 1 : 0) << r.err;
            EXPECT_EQ(listerRows(r.out), expected);
        }
    }
}

TEST(IndexGrep, CodeOnlyLeavesOutCommentsStringsAndTheObjectDefinition)
{
    const Outcome all = lister({"grep", "Helper", vbp()});
    const Outcome code = lister({"grep", "Helper", vbp(), "--in", "code"});
    const std::set<Row> allRows = listerRows(relative(all.out));
    const std::set<Row> codeRows = listerRows(relative(code.out));
    // What the restriction to code removed. Comparing it exactly shows one row for each kind of
    // place left out, and that nothing else was lost.
    std::set<Row> dropped;
    for (const Row &row : allRows) {
        if (!codeRows.count(row))
            dropped.insert(row);
    }
    EXPECT_EQ(dropped,
              (std::set<Row>{
                  {"frmMain.frm", 13, "      Text            =   \"Helper\""},     // a property
                  {"modMain.bas", 32, "    ' Helper total gCount in a comment"}, // a comment
                  {"modMain.bas", 35, "    s = \"Helper gCount\""},              // a string
              }));
    // The opposite direction: a row found only with --in code would not show up in dropped.
    for (const Row &row : codeRows)
        EXPECT_TRUE(allRows.count(row));
}

} // namespace
