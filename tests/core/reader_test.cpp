/*
 * Checks the scan that turns a source file into a table of procedures along with its line and
 * comment counts. Scan fills a ProgramState, runs ReadProcList once and keeps the result and the
 * reported messages for the test to look at. The tests cover the entries put in front of the
 * procedures, the split of a header into Kind, Name and Params, the shared width of the kinds, and
 * read failures. At the end random texts are scanned and compared with walkScan, a plain
 * line-by-line walk.
 */
#include "core/text/codec.h"
#include "core/programstate.h"
#include "core/source/reader.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"
#include "core/project/filekinds.h"
#include "tests/support/scanwalk.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>
#include <random>

using namespace tovrik;
using test::crlf;

namespace {

// One finished scan. The constructor does the work, so a test reads state, result and reporter
// straight away; it may also scan again into the same state to see what is carried over.
struct Scan
{
    ProgramState state;
    test::RecordingReporter reporter;
    ScanResult result;

    explicit Scan(const std::string &path, bool sort = false)
    {
        state.CurrentFilePath = path;
        // Path, extension and sort option have to be in place before ReadProcList runs, as the
        // table's leading entries depend on the extension and its order on ProcSort.
        state.CurrentFileExt = FileExtensionOf(path);
        state.options.ProcSort = sort;
        result = ReadProcList(state, path, reporter);
    }
    /// The table with every Kind as the list shows it.
    ProcTable aligned() const
    {
        // The entries hold their kinds unpadded, so the padding is applied to a copy and the
        // scanned table stays as it was.
        ProcTable out;
        for (const ProcEntry &e : state.procTable)
            out.push_back({alignedKind(e, state.procTable.kindWidth), e.Name, e.Params});
        return out;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto &e : state.procTable)
            out.emplace_back(e.Name);
        return out;
    }
};

const std::string kObj(kObjectDefinitionName);
const std::string kDecl(kDeclareSectionName);

} // namespace

TEST(ReadProcList, FormGivesPseudoEntriesThenProceduresInFileOrder)
{
    Scan scan(test::fixture("form1.frm"));
    ASSERT_TRUE(scan.result.ok);
    EXPECT_TRUE(scan.reporter.messages.empty());
    EXPECT_EQ(scan.result.lineCount, 55);
    EXPECT_EQ(scan.result.commentCount, 8);
    const ProcTable expected = {
        {"", kObj, ""},
        {"", kDecl, ""},
        {"Private Declare    ", "Function GetTickCount Lib \"kernel32\" ", "() As Long"},
        {"Private Sub        ", "Form_Load", "()"},
        {"Public Property    ", "Get Caption2", "() As String"},
        {"Public Property    ", "Let Caption2", "(ByVal v As String)"},
        {"Friend Function    ", "Parse", "(s As String) As Long"},
        {"Private Static Sub ", "Tick", "()"},
        {"Private Sub        ", "Noop", "(): End Sub"},
        {"Sub                ", "Form_Unload ", "(Cancel As Integer)"},
    };
    EXPECT_EQ(scan.aligned(), expected);
    // The widest kind is "Private Static Sub ", 19 characters with its closing space. The two
    // leading entries have no kind and are not padded.
    EXPECT_EQ(scan.result.kindWidth, 19);
}

TEST(ReadProcList, LfOnlyFileGivesTheSameTableAsItsCrLfTwin)
{
    Scan crlfScan(test::fixture("form1.frm"));
    Scan lfScan(test::fixture("form1_lf.frm"));
    EXPECT_EQ(lfScan.state.procTable, crlfScan.state.procTable);
    EXPECT_EQ(lfScan.result.lineCount, crlfScan.result.lineCount);
    EXPECT_EQ(lfScan.result.commentCount, crlfScan.result.commentCount);
}

TEST(ReadProcList, SortsWhenProcSortIsOn)
{
    Scan scan(test::fixture("module1.bas"), true);
    // The declarations entry stays first, outside the sorting. A Declare line has "Function" as
    // part of its name, so MessageBox is sorted under F, ahead of GetName.
    EXPECT_EQ(scan.names(), (std::vector<std::string>{kDecl, "Function MessageBox Lib \"user32\" "
                                                             "Alias \"MessageBoxA\" ",
                                                      "GetName", "Main ", "Twice"}));
}

TEST(ReadProcList, PseudoEntriesDependOnTheExtensionNotTheContent)
{
    test::ScratchDir dir;
    const std::string form = crlf({"VERSION 5.00", "Begin VB.Form F", "End", "Sub A()", "End Sub"});
    struct Row
    {
        const char *file;
        std::vector<std::string> names;
    };
    for (const Row &r : {Row{"f.frm", {kObj, kDecl, "A"}}, Row{"f.txt", {kDecl, "A"}},
                         Row{"c.CLS", {kObj, kDecl, "A"}}, Row{"m.bas", {kDecl, "A"}},
                         Row{"u.ctl", {kObj, kDecl, "A"}}, Row{"p.PAG", {kObj, kDecl, "A"}},
                         Row{"d.dob", {kObj, kDecl, "A"}}, Row{"e.Dsr", {kObj, kDecl, "A"}}}) {
        Scan scan(dir.write(r.file, form));
        EXPECT_EQ(scan.names(), r.names) << r.file;
    }
    Scan noProcs(test::fixture("noprocs.bas"));
    EXPECT_EQ(noProcs.names(), std::vector<std::string>{kDecl});
}

TEST(ReadProcList, EmptyFileKeepsTheSingleEmptyEntry)
{
    Scan scan(test::fixture("empty.bas"));
    EXPECT_TRUE(scan.result.ok);
    // An empty file does not even get a declarations entry: its table is one blank ProcEntry, the
    // same as after a failed read.
    EXPECT_EQ(scan.state.procTable, ProcTable{ProcEntry{}});
    EXPECT_EQ(scan.result.lineCount, 0);
    EXPECT_EQ(scan.result.commentCount, 0);
}

TEST(ReadProcList, CountsNonBlankAndCommentLines)
{
    test::ScratchDir dir;
    // Tabs only: non-blank. Spaces only: blank. A quote inside a string still counts.
    Scan scan(dir.write("c.bas", crlf({"\t\t", "   ", "", "x = \"it's\"", "' note", "y = 1"})));
    // The four are the tabs, the string line, the note and "y = 1". The two comments are the note
    // and the string line, whose apostrophe is counted although it is no comment.
    EXPECT_EQ(scan.result.lineCount, 4);
    EXPECT_EQ(scan.result.commentCount, 2);
}

struct LineCase
{
    const char *name;
    std::string line;
    bool recorded;
    // The defaults let a line that is not recorded end its case after the flag.
    std::string kind = {};
    std::string procName = {};
    std::string params = {};
};
std::ostream &operator<<(std::ostream &out, const LineCase &c) { return out << c.name; }

class ScanLine : public testing::TestWithParam<LineCase> {};

TEST_P(ScanLine, RecordsHeadersOnly)
{
    const auto &c = GetParam();
    test::ScratchDir dir;
    Scan scan(dir.write("m.bas", crlf({c.line})));
    ASSERT_TRUE(scan.result.ok);
    EXPECT_TRUE(scan.reporter.messages.empty());
    if (!c.recorded) {
        // m.bas always has its declarations entry, so a table of one means that the line was not
        // taken as a header, and a recorded header is found at index 1.
        EXPECT_EQ(scan.state.procTable.size(), 1u);
        return;
    }
    ASSERT_EQ(scan.state.procTable.size(), 2u);
    const ProcEntry expected{c.kind, c.procName, c.params};
    EXPECT_EQ(scan.state.procTable[1], expected);
}

// A header is cut into its kind, the name up to the parenthesis, and the rest, with spaces kept
// where they stood: "Sub Main ()" has the name "Main ". The kind ends before Get, Set or Let and
// after Declare, so "Get Caption" and "Function X Lib ..." are names. One leading space is
// accepted and shifts the cut: " Sub X()" splits into " Sub" and " X". Two leading spaces rule a
// header out, and so does a missing parenthesis. Const rejects a declaration, but not when it
// stands only in a trailing comment.
INSTANTIATE_TEST_SUITE_P(Lines, ScanLine, testing::Values(
    LineCase{"sub_keeps_trailing_space", "Sub Main ()", true, "Sub ", "Main ", "()"},
    LineCase{"private_function", "Private Function GetName(ByVal n As Integer) As String", true,
             "Private Function ", "GetName", "(ByVal n As Integer) As String"},
    LineCase{"public_const", "Public Const MAX = (10)", false},
    LineCase{"indented_two", "    Sub Indented()", false},
    LineCase{"indented_two_keyword_prefix", "  SubX = Foo(1)", false},
    LineCase{"indented_one", " Sub X()", true, " Sub", " X", "()"},
    LineCase{"array_declaration", "Public Counts(10) As Integer", false},
    LineCase{"array_declaration_private", "Private mItems(5) As Long", false},
    LineCase{"array_declaration_no_second_space", "Public mItems(5)", false},
    LineCase{"declare", "Public Declare Function X Lib \"k\" (ByVal a As Long) As Long", true,
             "Public Declare ", "Function X Lib \"k\" ", "(ByVal a As Long) As Long"},
    LineCase{"event", "Public Event Changed(ByVal v As Long)", true, "Public Event ", "Changed",
             "(ByVal v As Long)"},
    LineCase{"property_get", "Public Property Get Caption()", true, "Public Property ",
             "Get Caption", "()"},
    LineCase{"property_set_bare", "Property Set Font(ByVal f As StdFont)", true, "Property ",
             "Set Font", "(ByVal f As StdFont)"},
    LineCase{"friend_function", "Friend Function Parse(s)", true, "Friend Function ", "Parse",
             "(s)"},
    LineCase{"private_static_sub", "Private Static Sub Tick()", true, "Private Static Sub ",
             "Tick", "()"},
    LineCase{"static_sub", "Static Sub Keep()", true, "Static Sub ", "Keep", "()"},
    LineCase{"static_variable", "Static n(3) As Long", false},
    LineCase{"header_mentioning_const", "Public Sub Main() ' uses Const values", true,
             "Public Sub ", "Main", "() ' uses Const values"},
    LineCase{"tabs_become_spaces", "Sub\tTabbed(\ta)", true, "Sub ", "Tabbed", "( a)"},
    LineCase{"subtotal_array", "Subtotal(1) = 5", false},
    LineCase{"comment", "' Sub Foo()", false},
    LineCase{"japanese_name", "Sub \x95\x5C\x8E\xA6()", true, "Sub ", "\x95\x5C\x8E\xA6", "()"},
    LineCase{"no_paren", "Sub Main", false}));

TEST(ReadProcList, EveryKindLinesUpWithTheWidestInTheFileSortedOrNot)
{
    test::ScratchDir dir;
    const auto path = dir.write("m.bas", crlf({"Sub B()", "Private Function C()", "Sub A()"}));
    for (const bool sort : {false, true}) {
        Scan scan(path, sort);
        ASSERT_EQ(scan.state.procTable.size(), 4u);
        // "Private Function " is 17 characters long. Sorting changes which entry comes first, but
        // B and A both have the kind "Sub ", so the check on entry 1 holds either way.
        EXPECT_EQ(scan.state.procTable.kindWidth, 17u);
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_EQ(scan.aligned()[i].Kind.size(), 17u) << sort << i;
        EXPECT_EQ(scan.state.procTable[1].Kind, "Sub ") << "kept as found: the width is the table's";
    }
}

TEST(ReadProcList, ALongPrefixIsStoredOnce)
{
    // One header whose kind is 32,000 characters wide, then many short ones: the width
    // must not be spent again on every entry.
    test::ScratchDir dir;
    std::string text = "Public " + std::string(32000, 'x') + " y()\r\n";
    for (int i = 0; i < 2000; ++i)
        text += "Sub a()\r\n";
    Scan scan(dir.write("long.bas", text));
    ASSERT_TRUE(scan.result.ok);
    ASSERT_EQ(scan.state.procTable.size(), 2002u);
    std::size_t stored = 0;
    for (const auto &e : scan.state.procTable)
        stored += e.Kind.size();
    // The kinds take 32,008 characters for the long one and 2,000 times 4 for the rest, 40,008 in
    // all, against 50,013 bytes of text. Padding each entry to the widest kind would take about 64
    // million.
    EXPECT_LT(stored, text.size());
    // Nor does it widen every other line: the long kind stands out, the short ones line up.
    EXPECT_EQ(scan.state.procTable.kindWidth, 4u);
    EXPECT_EQ(alignedKind(scan.state.procTable[1], scan.state.procTable.kindWidth).size(),
              32008u);
}

TEST(ReadProcList, ReadFailureReportsOnceAndRestoresThePointer)
{
    test::ScratchDir dir;
    struct Row
    {
        std::string path;
        int error;
        const char *text;
    };
    for (const Row &r : {Row{dir.path("missing.bas"), 53, "エラー 53: ファイルが見つかりません."},
                         Row{dir.path("no/such/m.bas"), 76, "エラー 76: パスが見つかりません."},
                         Row{dir.path(), 75, "エラー 75: フォルダです."}}) {
        Scan scan(r.path);
        EXPECT_FALSE(scan.result.ok) << r.path;
        EXPECT_EQ(scan.result.error, r.error);
        ASSERT_EQ(scan.reporter.messages.size(), 1u);
        // The parentheses are needed: r.text is a plain pointer, so "\r\n" must first be joined to
        // the path to give a std::string it can be added to.
        EXPECT_EQ(scan.reporter.messages[0].text, r.text + ("\r\n" + r.path));
        EXPECT_EQ(scan.reporter.messages[0].title, "TovriV2");
        EXPECT_EQ(scan.reporter.messages[0].icon, MessageIcon::None);
        EXPECT_EQ(scan.state.procTable, ProcTable{ProcEntry{}});
        // The depth goes up to 1 during the scan and must be back at 0, so the failing path has to
        // undo the pointer change as well.
        EXPECT_EQ(scan.reporter.depth, 0);
        EXPECT_EQ(scan.reporter.maxDepth, 1);
    }
}

TEST(ReadProcList, RescanResetsTheTable)
{
    Scan scan(test::fixture("form1.frm"));
    // The same state now goes from a form to a module, so the extension is changed along with the
    // path. Any entry left over from the first scan would show up in the names.
    scan.state.CurrentFileExt = ".BAS";
    ReadProcList(scan.state, test::fixture("noprocs.bas"), scan.reporter);
    EXPECT_EQ(scan.names(), std::vector<std::string>{kDecl});
}

// The scan counts and finds headers a block of bytes at a time; a plain walk over the
// lines must agree with it on any text, whatever the line ends and wherever the lines
// cross block and piece boundaries.
TEST(ReadProcList, AgreesWithALineByLineWalkOnRandomTexts)
{
    const std::vector<std::string> bits = {
        "Sub A(x)", " Sub B()", "\tFunction C()", "  Sub D()", "x = 1", "' c", "", "  ", "\t",
        "Private Sub E(", "P", "S(", "'", "\"'\"", "\x95\x5C", "Public Property Get F()",
        " \tSub G()", "SubH (", "Static Sub I()", std::string(70, ' ') + "y", "F(", "  '"};
    // CR LF stands three times to be drawn most often. The lone CR has to stay last, because two
    // rounds out of three leave it out by drawing from one entry fewer.
    const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
    std::mt19937 random(20261220);
    test::ScratchDir dir;
    for (int round = 0; round < 60; ++round) {
        const bool crOnlyAllowed = round % 3 == 0;
        // The last five rounds have 6,000 to 9,999 lines, to run across the larger boundaries; the
        // others stay at 40 or fewer.
        const std::size_t lines = round < 55 ? 1 + random() % 40 : 6000 + random() % 4000;
        std::string text;
        for (std::size_t i = 0; i < lines; ++i) {
            // Zero to two bits make a line, so blanks, quotes and keywords meet in combinations
            // not listed above, such as a tab in front of a header.
            for (std::size_t k = random() % 3; k > 0; --k)
                text += bits[random() % bits.size()];
            // The last line goes without a line end about half the time, so the scan must also
            // count a line that simply stops.
            if (i + 1 < lines || random() % 2)
                text += ends[random() % (crOnlyAllowed ? ends.size() : ends.size() - 1)];
        }

        Scan scan(dir.write("r.bas", text));
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << text.size() << " bytes");
        ASSERT_TRUE(scan.result.ok);
        const test::WalkedScan expected = test::walkScan(text);
        EXPECT_EQ(scan.result.lineCount, expected.lineCount);
        EXPECT_EQ(scan.result.commentCount, expected.commentCount);
        // An empty text has the blank entry that EmptyFileKeepsTheSingleEmptyEntry checks, so only
        // its counts are compared here.
        if (!text.empty()) {
            EXPECT_EQ(scan.state.procTable, expected.table);
            EXPECT_EQ(scan.state.procTable.kindWidth, expected.table.kindWidth);
        }
    }
}
