/*
 * Runs the section lookup over fixture files and small files written on the spot, and compares the
 * text, status, first line and counts that come back. A section is asked for by name: a procedure,
 * the declarations, or the summary of a form's or class's objects. Many tests go through extract,
 * which also checks the reporter after the call; tests of failed and stopped reads call
 * GetProcSource with a reporter of their own. The table suites pair a row type and its printer
 * with a list of rows, so a new case is a new row. The last test takes a module's name from its
 * attribute lines.
 */
#include "core/text/codec.h"
#include "core/text/errors.h"
#include "core/text/textfile.h"
#include "core/source/extract.h"
#include "core/source/modulename.h"
#include "core/source/proctable.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovrik;
using test::crlf;

namespace {

// Sections come back as CP932 bytes while the literals here are UTF-8, and the comparison is byte
// for byte. Expected text with Japanese in it has to pass through this first, or it can't match.
std::string sj(std::string_view utf8)
{
    return utf8ToCp932(utf8);
}

// Adds to each lookup two checks on the reporter that hold whatever the section is. They are
// EXPECTs, so a failure is recorded but the result is still returned and the caller's own checks
// run too.
SourceText extract(std::string_view name, const std::string &path)
{
    test::RecordingReporter reporter;
    SourceText s = GetProcSource(name, path, reporter);
    EXPECT_EQ(reporter.depth, 0) << "the pointer is restored";
    // Both sides must agree, so this fails in two ways: a message beside Ok or NotFound, and
    // silence beside any other status. A Cancelled result comes without a message, so a stopped
    // read can't be checked through this helper.
    EXPECT_EQ(s.status == SourceStatus::Ok || s.status == SourceStatus::NotFound,
              reporter.messages.empty());
    return s;
}

/// Lines ended by CR LF, and a last one without.
int crLfLinesOf(std::string_view text)
{
    int lines = 0;
    // In this mode a CR or LF standing alone does not split a line, so a line end that was left
    // unconverted in the text adds nothing to the count.
    LineReader reader(text, LineEnds::CrLfOnly);
    for (Line line; reader.next(line);)
        ++lines;
    return lines;
}

} // namespace

// One section of one fixture and what must come back for it. lines is compared with lineCount,
// which leaves blank lines out: the declarations of class1.cls are four lines of text, the last
// one blank, and the row says 3. comments counts lines that are nothing but a comment; one that
// follows code on its line is not counted.
struct SectionCase
{
    const char *fixture;
    std::string name;
    std::string text;
    int lines;
    int comments;
};
// GoogleTest prints a failing row through this operator. Without it the row would be shown as a
// dump of its bytes.
std::ostream &operator<<(std::ostream &out, const SectionCase &c)
{
    return out << c.fixture << ":" << c.name;
}

class Section : public testing::TestWithParam<SectionCase> {};

TEST_P(Section, GivesTextAndCounts)
{
    const auto &c = GetParam();
    const SourceText s = extract(c.name, test::fixture(c.fixture));
    // An ASSERT, since the text and counts below mean nothing unless the section was found.
    ASSERT_EQ(s.status, SourceStatus::Ok);
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(s.lineCount, c.lines);
    EXPECT_EQ(s.commentCount, c.comments);
    // A negative lines is taken as no count given, and the comparison is left out. When it is
    // given it includes blank lines, unlike lineCount above.
    if (s.lines >= 0) {
        EXPECT_EQ(s.lines, crLfLinesOf(s.text));
    }
}

/// Every line of a section's text, counted as a listing counts it: ended by CR LF.
TEST(GetProcSourceFrom, CountsEveryLineAsTheListingDoes)
{
    // Three line ends by two tails make six inputs. The tail "' last" has no line end of its own,
    // so those files stop in the middle of a line.
    for (const std::string ends : {"\r\n", "\n", "\r"}) {
        for (const std::string tail : {"", "' last"}) {
            SCOPED_TRACE(testing::PrintToString(ends + tail));
            // The line with x carries a CR of its own before the line end. With CR LF that makes
            // CR CR LF, with LF the two join into one CR LF, and with CR they are two line ends in
            // a row. The second piece is an empty line, which the count has to include.
            const std::string bytes = "Sub A()" + ends + "" + ends + "  x = 1\r" + ends +
                                      "End Sub" + ends + tail;
            test::RecordingReporter reporter;
            const SourceText s = GetProcSourceFrom("A", bytes, "m.bas", reporter);
            ASSERT_EQ(s.status, SourceStatus::Ok);
            ASSERT_GE(s.lines, 0);
            EXPECT_EQ(s.lines, crLfLinesOf(s.text));
        }
    }
}

// Worked counts: the declarations of form1.frm are nine lines, one blank, so 8, and one of them is
// a pure comment, so 1; the comment after Dim k is not counted. Form_Load gives 9 and 2, because a
// line holding a single apostrophe is a comment too. In CP932 the second byte of 表 and ソ equals a
// backslash, so the rows with those strings put that byte just before a closing quote. The
// procedure text starts at the comment lines above its header and includes the closing End line.
INSTANTIATE_TEST_SUITE_P(Fixtures, Section, testing::Values(
    // Font blocks are skipped; control types keep the column of their Begin; an element of
    // a control array shows its Index.
    SectionCase{"form1.frm", "[[ Oblect Definition ]]",
                crlf({"VB.Form frmMain", "   VB.CommandButton cmdOK", "   VB.TextBox txtName(0)"}),
                3, 0},
    SectionCase{"oldform.frm", "[[ Oblect Definition ]]",
                crlf({"Form Form1", "   CommandButton Command1", "   Label Label1"}), 3, 0},
    SectionCase{"class1.cls", "[[ Oblect Definition ]]", "Class : MultiUse\r\n", 1, 0},
    // A user control is laid out like a form: its code starts after the object definition.
    SectionCase{"projects/vb6/CTLGAUGE.CTL", "[[ Oblect Definition ]]",
                crlf({"VB.UserControl ctlGauge", "   VB.Shape shpBar"}), 2, 0},
    SectionCase{"projects/vb6/CTLGAUGE.CTL", "<<  Declare Section  >>",
                crlf({"Attribute VB_Name = \"ctlGauge\"", "Option Explicit",
                      "Private m_Value As Integer", ""}),
                3, 0},
    // Comments, strings and Declare lines that mention Sub or Function do not end the
    // section; the comment lines above the first Sub go to that Sub.
    SectionCase{"form1.frm", "<<  Declare Section  >>",
                crlf({"Attribute VB_Name = \"frmMain\"", "Attribute VB_GlobalNameSpace = False",
                      "Option Explicit", "' call Sub Main first", "Const T = \"Exit Sub \"",
                      "Dim k As Long ' Function key", "Public Counts(10) As Integer", "",
                      "Private Declare Function GetTickCount Lib \"kernel32\" () As Long"}),
                8, 1},
    SectionCase{"module1.bas", "<<  Declare Section  >>",
                crlf({"Attribute VB_Name = \"Module1\"", sj("' モジュール"),
                      "Public Declare Function MessageBox Lib \"user32\" Alias \"MessageBoxA\" "
                      "(ByVal h As Long) As Long",
                      "Public Const MAX_ITEMS = (10)", "Private mItems(5) As Long",
                      "Global gName As String", ""}),
                6, 1},
    SectionCase{"noprocs.bas", "<<  Declare Section  >>",
                crlf({"Attribute VB_Name = \"Consts\"", sj("' 定数だけ"), "Public Const A = 1", "",
                      sj("Public Const B = \"ソース\"")}),
                4, 1},
    SectionCase{"class1.cls", "<<  Declare Section  >>",
                crlf({"Attribute VB_Name = \"Counter\"", "Option Explicit", "Private mCount As Long",
                      ""}),
                3, 0},
    SectionCase{"oldform.frm", "<<  Declare Section  >>", "", 0, 0},
    // First-column End If does not end a procedure; the comment block comes along.
    SectionCase{"form1.frm", "Form_Load",
                crlf({"'", sj("' フォームの初期化"), "Private Sub Form_Load()", "    Dim i As Integer",
                      "If i = 0 Then", sj("    i = 1 ' 表示"), "End If", sj("    Caption = \"表\""),
                      "End Sub"}),
                9, 2},
    SectionCase{"form1.frm", "Get Caption2",
                crlf({"Public Property Get Caption2() As String", sj("    Caption2 = \"ソ\""),
                      "End Property"}),
                3, 0},
    SectionCase{"form1.frm", "Let Caption2",
                crlf({"Public Property Let Caption2(ByVal v As String)", "End Property"}), 2, 0},
    SectionCase{"form1.frm", "Parse",
                crlf({sj("' 解析"), "Friend Function Parse(s As String) As Long",
                      "    Parse = Len(s)", "End Function"}),
                4, 1},
    SectionCase{"form1.frm", "Tick",
                crlf({"Private Static Sub Tick()", "    Static n As Long", "    n = n + 1",
                      "End Sub"}),
                4, 0},
    SectionCase{"form1.frm", "Noop", crlf({"Private Sub Noop(): End Sub"}), 1, 0},
    // The list keeps "Form_Unload " with its space; both names are trimmed.
    SectionCase{"form1.frm", "Form_Unload ",
                crlf({"Sub Form_Unload (Cancel As Integer)", "Subtotal = 1", "End Sub"}), 3, 0},
    SectionCase{"oldform.frm", "Command1_Click",
                crlf({"Sub Command1_Click ()", "    End", "End Sub"}), 3, 0},
    SectionCase{"module1.bas", "Main ",
                crlf({sj("' メイン"), "Sub Main ()", "    frmMain.Show", "End Sub"}), 4, 1}));

// The two files differ in their line ends, yet the texts must be equal byte for byte. That holds
// because the result is written with CR LF whatever the file uses. The summary, the declarations
// and several procedures are all asked for, since each kind of section has its own limits to find.
TEST(GetProcSource, LfOnlyFileGivesTheSameTextsAsItsCrLfTwin)
{
    for (const char *name : {"[[ Oblect Definition ]]", "<<  Declare Section  >>", "Form_Load",
                             "Get Caption2", "Parse", "Noop", "Form_Unload"}) {
        const SourceText a = extract(name, test::fixture("form1.frm"));
        const SourceText b = extract(name, test::fixture("form1_lf.frm"));
        EXPECT_EQ(a.text, b.text) << name;
        EXPECT_EQ(a.lineCount, b.lineCount) << name;
        EXPECT_EQ(a.commentCount, b.commentCount) << name;
    }
}

// None of these names has a procedure header in form1.frm. GetTickCount stands there in a Declare
// line, which has no body, and "Subtotal = 1" is a statement that merely begins with the letters
// Sub. A lookup by prefix alone would take either for a procedure.
TEST(GetProcSource, EntriesThatAreNoHeaderGiveNothing)
{
    for (const char *name : {"Function GetTickCount Lib \"kernel32\"", "NoSuch", "Subtotal"}) {
        const SourceText s = extract(name, test::fixture("form1.frm"));
        EXPECT_EQ(s.status, SourceStatus::NotFound) << name;
        EXPECT_EQ(s.text, "");
    }
}

// A whole file given as a string, the section asked for and the text expected, for rules that need
// no fixture of their own.
struct SourceCase
{
    const char *name;
    std::string file;
    std::string entry;
    std::string text; // empty with found == false: not found
    // Found and empty are different results. The empty_file row leaves this at true with an empty
    // text: the declarations of an empty file are Ok and have no lines, while a missing procedure
    // is NotFound.
    bool found = true;
};
std::ostream &operator<<(std::ostream &out, const SourceCase &c) { return out << c.name; }

class SmallSource : public testing::TestWithParam<SourceCase> {};

TEST_P(SmallSource, FindsTheRightLines)
{
    const auto &c = GetParam();
    test::ScratchDir dir;
    // The name m.bas makes the file a module, so no object definition is skipped and the
    // declarations start at the file's first line.
    const SourceText s = extract(c.entry, dir.write("m.bas", c.file));
    EXPECT_EQ(s.status, c.found ? SourceStatus::Ok : SourceStatus::NotFound);
    EXPECT_EQ(s.text, c.text);
}

// An End line closes a procedure if it starts in the first column and the word after End is whole:
// "End Subx" and "  End Function" are body text, while "End Sub ' done" closes. Going up from the
// header, the comment run stops at a blank line, so of "' far", "", "' near" just "' near" is
// taken. A "Sub Foo" without a parenthesis can't be found as a procedure, but it still ends the
// declarations. Comments directly above such an ending line are left out of the declarations; with
// no such line, trailing comments stay in.
INSTANTIATE_TEST_SUITE_P(Cases, SmallSource, testing::Values(
    SourceCase{"end_line_with_comment", crlf({"Sub A()", "End Sub ' done", "x"}), "A",
               crlf({"Sub A()", "End Sub ' done"})},
    SourceCase{"first_column_lookalikes_do_not_end",
               crlf({"Sub A()", "EndPos = 1", "End Select", "End With", "End Subx", "End Sub"}), "A",
               crlf({"Sub A()", "EndPos = 1", "End Select", "End With", "End Subx", "End Sub"})},
    SourceCase{"indented_end_does_not_end", crlf({"Function F()", "  End Function", "End Function"}),
               "F", crlf({"Function F()", "  End Function", "End Function"})},
    SourceCase{"no_end_runs_to_eof", crlf({"Sub A()", "x = 1"}), "A", crlf({"Sub A()", "x = 1"})},
    SourceCase{"comment_run_stops_at_other_header",
               crlf({"' a", "Sub A()", "' b", "Sub B()", "End Sub"}), "B",
               crlf({"' b", "Sub B()", "End Sub"})},
    SourceCase{"comment_run_stops_at_blank", crlf({"' far", "", "' near", "Sub A()", "End Sub"}),
               "A", crlf({"' near", "Sub A()", "End Sub"})},
    SourceCase{"indented_comment_is_not_in_the_run", crlf({"  ' x", "Sub A()", "End Sub"}), "A",
               crlf({"Sub A()", "End Sub"})},
    SourceCase{"lookalike_lines_are_plain_text",
               crlf({"Subtotal = 1", "Private Subject As String", "Subtotal(1) = 5", "Sub A()",
                     "End Sub"}),
               "A", crlf({"Sub A()", "End Sub"})},
    SourceCase{"private_name_is_trimmed", crlf({"Private Sub Foo ()", "End Sub"}), "Foo",
               crlf({"Private Sub Foo ()", "End Sub"})},
    SourceCase{"tab_after_prefix", crlf({"Sub\tTabbed()", "End Sub"}), "Tabbed",
               crlf({"Sub\tTabbed()", "End Sub"})},
    SourceCase{"one_line_function", crlf({"Function F() As Long: F = 1: End Function ' x", "y"}),
               "F", crlf({"Function F() As Long: F = 1: End Function ' x"})},
    SourceCase{"end_sub_inside_string_is_not_one_line",
               crlf({"Sub A(): s = \": End Sub\"", "End Sub"}), "A",
               crlf({"Sub A(): s = \": End Sub\"", "End Sub"})},
    SourceCase{"case_matters", crlf({"Sub Foo()", "End Sub"}), "foo", "", false},
    SourceCase{"header_without_paren_is_text", crlf({"Sub Foo", "End Sub"}), "Foo", "", false},
    // Names that only start like the pseudo-entries are procedures.
    SourceCase{"name_starting_with_bracket", crlf({"Dim a", "Sub [Select]()", "End Sub"}),
               "[Select]", crlf({"Sub [Select]()", "End Sub"})},
    SourceCase{"name_starting_with_angle", crlf({"Dim a", "Sub <(x)", "  y = 1", "End Sub"}), "<",
               crlf({"Sub <(x)", "  y = 1", "End Sub"})},
    SourceCase{"first_of_two_same_names", crlf({"Sub A(x)", "End Sub", "Sub A(y)", "End Sub"}), "A",
               crlf({"Sub A(x)", "End Sub"})},
    // Declarations
    SourceCase{"declarations_to_eof_keep_trailing_comments", crlf({"x = 1", "' c"}),
               "<<  Declare Section  >>", crlf({"x = 1", "' c"})},
    SourceCase{"declarevars_ends_declarations", crlf({"Dim a", "Sub DeclareVars()", "End Sub"}),
               "<<  Declare Section  >>", crlf({"Dim a"})},
    SourceCase{"rem_comment_does_not_end", crlf({"Rem call Sub Main", "Sub Main()"}),
               "<<  Declare Section  >>", crlf({"Rem call Sub Main"})},
    SourceCase{"property_header_ends_declarations",
               crlf({"Dim a", "'c", "Public Property Get X()", "End Property"}),
               "<<  Declare Section  >>", crlf({"Dim a"})},
    SourceCase{"non_header_sub_line_ends_declarations", crlf({"Dim a", "' c", "Sub Foo", "End Sub"}),
               "<<  Declare Section  >>", crlf({"Dim a"})},
    SourceCase{"empty_file", "", "<<  Declare Section  >>", ""}));

// The declarations of a form start after the End of its object definition. Without that End there
// is no start, so even "Dim a" is left out; the status is still Ok, with an empty text and a count
// of 0.
TEST(GetProcSource, FormWithoutEndHasNoDeclarations)
{
    test::ScratchDir dir;
    const SourceText s =
        extract("<<  Declare Section  >>", dir.write("f.frm", crlf({"Begin VB.Form F", "Dim a"})));
    EXPECT_EQ(s.status, SourceStatus::Ok);
    EXPECT_EQ(s.text, "");
    EXPECT_EQ(s.lineCount, 0);
}

TEST(GetProcSource, DeclarationsOfAFormAreKnownByTheExtension)
{
    // Only a form or class module has an object definition to skip; a name that merely ends
    // in the same letters is a module.
    test::ScratchDir dir;
    // The content is the same for every row and the file's name alone varies, so a difference in
    // the result comes from the name.
    const std::string file = crlf({"Dim a", "END", "Dim b", "Sub A()", "End Sub"});
    struct Row
    {
        const char *name;
        std::string text;
    };
    // For f.frm and c.Cls everything up to END is skipped and "Dim b" remains; the case of the
    // extension doesn't matter. For the other names END is an ordinary line and all three lines
    // are kept. "CLS" has no dot and therefore no extension, and ".xfrm" is not ".frm".
    for (const Row &r : {Row{"f.frm", crlf({"Dim b"})}, Row{"c.Cls", crlf({"Dim b"})},
                         Row{"notes.xfrm", crlf({"Dim a", "END", "Dim b"})},
                         Row{"m.bas", crlf({"Dim a", "END", "Dim b"})},
                         Row{"CLS", crlf({"Dim a", "END", "Dim b"})}})
        EXPECT_EQ(extract("<<  Declare Section  >>", dir.write(r.name, file)).text, r.text) << r.name;
}

// The file holds no LF at all, so each CR has to end a line by itself. The one after End Sub is
// the file's last byte: it ends that line and adds no empty line after it.
TEST(GetProcSource, LinesEndingInALoneCrAtTheEnd)
{
    test::ScratchDir dir;
    const auto path = dir.write("cr.bas", "Dim a\rSub A()\rx = 1\rEnd Sub\r");
    EXPECT_EQ(extract("A", path).text, crlf({"Sub A()", "x = 1", "End Sub"}));
    EXPECT_EQ(extract("<<  Declare Section  >>", path).text, crlf({"Dim a"}));
}

TEST(GetProcSource, EveryLineEndBecomesCrLfAndTheLinesAreCounted)
{
    // CR LF lines are taken in runs; each other end is put right where it stands.
    struct Row
    {
        const char *name;
        std::string file;
        std::string text;
        // lines counts every line of the text and nonBlank leaves the empty ones out, which is
        // what lineCount holds. In all_crlf the four lines include one empty line and one comment:
        // 4, 3, 1. In lf_inside the comment is indented and still counts, although an indented
        // comment above a header would not be taken along with the procedure.
        std::int32_t lines, nonBlank, comments;
    };
    const Row rows[] = {
        {"all_crlf", "Sub A()\r\n' c\r\n\r\nEnd Sub\r\n", "Sub A()\r\n' c\r\n\r\nEnd Sub\r\n", 4, 3, 1},
        {"lf_inside", "Sub A()\r\nx\n  ' c\r\nEnd Sub\r\n", "Sub A()\r\nx\r\n  ' c\r\nEnd Sub\r\n", 4,
         4, 1},
        {"lf_first", "Sub A()\nx\r\nEnd Sub\r\n", "Sub A()\r\nx\r\nEnd Sub\r\n", 3, 3, 0},
        {"no_end_on_the_last", "Sub A()\r\nEnd Sub", "Sub A()\r\nEnd Sub\r\n", 2, 2, 0},
        {"lf_only", "Sub A()\n\nEnd Sub\n", "Sub A()\r\n\r\nEnd Sub\r\n", 3, 2, 0},
    };
    test::ScratchDir dir;
    for (const Row &r : rows) {
        const SourceText s = extract("A", dir.write("m.bas", r.file));
        EXPECT_EQ(s.text, r.text) << r.name;
        EXPECT_EQ(s.lines, r.lines) << r.name;
        EXPECT_EQ(s.lineCount, r.nonBlank) << r.name;
        EXPECT_EQ(s.commentCount, r.comments) << r.name;
    }
}

// A class opens with a BEGIN that names no control, so the Index has to attach to the class line
// itself. MultiUse = 0 gives "Not MultiUse" with the comment behind the value ignored, and Index =
// 3 adds "(3)".
TEST(GetProcSource, ClassWithoutMultiUseAndIndexAfterBareBegin)
{
    test::ScratchDir dir;
    const auto path = dir.write("c.cls", crlf({"VERSION 1.0 CLASS", "BEGIN", "  MultiUse = 0   'False",
                                               "  Index = 3", "END"}));
    EXPECT_EQ(extract("[[ Oblect Definition ]]", path).text, "Class : Not MultiUse(3)\r\n");
}

// Index = 0 must show as "(0)", so a zero can't stand for having no Index. The 9 belongs to the
// BeginProperty block and is passed over; taking it would give Cmd(9). The caption "Index" is a
// value and not a key, and the spaces around the equals sign are optional.
TEST(GetProcSource, ControlArrayElementsShowTheirIndex)
{
    test::ScratchDir dir;
    const auto path = dir.write(
        "f.frm", crlf({"VERSION 5.00", "Begin VB.Form Form1", "   Caption = \"Form1\"",
                       "   Begin VB.CommandButton Cmd", "      BeginProperty Font",
                       "         Index = 9", "      EndProperty", "      Index           =   0",
                       "   End", "   Begin VB.CommandButton Cmd", "      Index=1", "   End",
                       "   Begin VB.Label Label1", "      Caption = \"Index\"", "   End", "End",
                       "Attribute VB_Name = \"Form1\""}));
    EXPECT_EQ(extract("[[ Oblect Definition ]]", path).text,
              crlf({"VB.Form Form1", "   VB.CommandButton Cmd(0)", "   VB.CommandButton Cmd(1)",
                    "   VB.Label Label1"}));
}

TEST(GetProcSource, TextOver32KIsGivenWhole)
{
    test::ScratchDir dir;
    // The old limit was 32,768 bytes: one past it, and a procedure of 40,000 lines.
    auto build = [](int bodyLines, int lastLength) {
        std::string f = "Sub Big()\r\n";
        for (int i = 0; i < bodyLines; ++i)
            f += std::string(98, 'x') + "\r\n";
        f += std::string(static_cast<std::size_t>(lastLength), 'y') + "\r\n";
        f += "End Sub\r\n";
        return f;
    };
    for (const std::string &bytes : {build(327, 47), build(40000, 1)}) {
        test::RecordingReporter reporter;
        const SourceText s = GetProcSource("Big", dir.write("a.bas", bytes), reporter);
        EXPECT_EQ(s.status, SourceStatus::Ok);
        EXPECT_EQ(s.text, bytes);
        // Line numbers start at 1, and the header is the first line of the file.
        EXPECT_EQ(s.firstLine, 1);
        EXPECT_TRUE(reporter.messages.empty());
        EXPECT_EQ(reporter.depth, 0);
    }
}

// Here the folder is missing and not just the file, which gives error 76. The message must come
// once, with the path on a line of its own, and the reporter's depth must be back at 0 although
// the read failed.
TEST(GetProcSource, ReadFailureReportsOnceAndGivesNothing)
{
    test::RecordingReporter reporter;
    const SourceText s = GetProcSource("A", "/nonexistent-folder/x.bas", reporter);
    EXPECT_EQ(s.status, SourceStatus::ReadFailed);
    EXPECT_EQ(s.text, "");
    // An ASSERT, because the next line indexes the first message.
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].text, "エラー 76: パスが見つかりません.\r\n/nonexistent-folder/x.bas");
    EXPECT_EQ(reporter.depth, 0);
}

namespace {

/// Stops the read at its first question; remembers how far it went.
struct StopAtOnce : ReadProgress
{
    bool keepGoing(std::size_t d, std::size_t t) override
    {
        // Counted so that the test can tell that no second question follows the first refusal.
        ++calls;
        done = d;
        total = t;
        return false;
    }
    int calls = 0;
    std::size_t done = 0;
    std::size_t total = 0;
};

struct StopCase
{
    const char *name;
    std::string entry;
};
std::ostream &operator<<(std::ostream &out, const StopCase &c)
{
    return out << c.name;
}

class StoppedRead : public testing::TestWithParam<StopCase> {};

} // namespace

// Every kind of section goes through the hook; a read it stops says nothing and gives
// nothing.
TEST_P(StoppedRead, EndsEarlyWithoutAWord)
{
    test::ScratchDir dir;
    std::string text = "VERSION 5.00\r\nBegin VB.Form Form1\r\nEnd\r\nOption Explicit\r\n";
    // The file has to go on well past the point where the hook is first asked; 12 << 20 is
    // 12,582,912 bytes. In a short file everything might already be read by then, and the check
    // that done is below the total would fail.
    while (text.size() < (std::size_t{12} << 20))
        text += "Dim a As Long\r\n";
    text += "Sub Last()\r\nEnd Sub\r\n";
    const auto path = dir.write("a.frm", text);
    test::RecordingReporter reporter;
    StopAtOnce stop;
    // GetProcSource is called directly, since extract expects a message for any status but Ok and
    // NotFound, and a cancelled read gives none.
    const SourceText s = GetProcSource(GetParam().entry, path, reporter, &stop);
    EXPECT_EQ(s.status, SourceStatus::Cancelled);
    EXPECT_EQ(s.text, "");
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(reporter.depth, 0);
    EXPECT_EQ(stop.calls, 1);
    // The hook is told the size of the whole file at its first call, not just what has been read
    // so far.
    EXPECT_EQ(stop.total, text.size());
    EXPECT_LT(stop.done, text.size());
}

// Last stands at the very end of the file and the object definition ends on its third line, yet
// both are stopped at the first question, as the declarations are.
INSTANTIATE_TEST_SUITE_P(Sections, StoppedRead,
                         testing::Values(StopCase{"Procedure", "Last"},
                                         StopCase{"Declarations", std::string(kDeclareSectionName)},
                                         StopCase{"ObjectSummary",
                                                  std::string(kObjectDefinitionName)}));

TEST(GetProcSource, ProgressThatGoesOnChangesNothing)
{
    struct Always : ReadProgress
    {
        // Keeps the latest position, so after the call done tells how far the read had come when
        // the hook was last asked.
        bool keepGoing(std::size_t d, std::size_t) override
        {
            done = d;
            return true;
        }
        std::size_t done = 0;
    };
    test::ScratchDir dir;
    std::string text = crlf({"Sub First()", "  a", "End Sub"});
    // First stands at the top and a megabyte of other procedures follows, which leaves plenty
    // unread if the read stops once First is complete.
    while (text.size() < (std::size_t{1} << 20))
        text += crlf({"Sub Other()", "End Sub"});
    const auto path = dir.write("a.bas", text);
    test::RecordingReporter reporter;
    Always always;
    const SourceText s = GetProcSource("First", path, reporter, &always);
    EXPECT_EQ(s.status, SourceStatus::Ok);
    EXPECT_EQ(s.text, crlf({"Sub First()", "  a", "End Sub"}));
    // Above 0 shows that the hook was asked at all. Without this, a hook that is never called
    // would also pass the next check.
    EXPECT_GT(always.done, 0u);
    EXPECT_LT(always.done, text.size()) << "the read stops at the procedure's end";
}

// A file, the section asked for and the number of the file's line where its text begins. The
// numbers start at 1; 0 is for a section that is not a stretch of the file.
struct FirstLineCase
{
    const char *name;
    std::string file;
    std::string entry;
    std::int32_t firstLine;
};
std::ostream &operator<<(std::ostream &out, const FirstLineCase &c) { return out << c.name; }

class FirstLine : public testing::TestWithParam<FirstLineCase> {};

// The code view numbers its lines as the file does.
TEST_P(FirstLine, IsTheFilesLineNumber)
{
    const auto &c = GetParam();
    test::ScratchDir dir;
    const SourceText s = extract(c.entry, dir.write("m.frm", c.file));
    ASSERT_EQ(s.status, SourceStatus::Ok);
    EXPECT_EQ(s.firstLine, c.firstLine);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstLine, testing::Values(
    FirstLineCase{"procedure_after_declarations",
                  crlf({"Dim a", "", "Sub A()", "End Sub", "Sub B()", "End Sub"}), "B", 5},
    FirstLineCase{"comments_above_count",
                  crlf({"Dim a", "", "' one", "' two", "Sub A()", "End Sub"}), "A", 3},
    FirstLineCase{"lf_and_lone_cr_ends", "Dim a\nx\r' c\r\nSub A()\nEnd Sub\n", "A", 3},
    FirstLineCase{"declarations_after_the_object_definition",
                  crlf({"VERSION 5.00", "Begin VB.Form F", "End", "Attribute VB_Name = \"F\"",
                        "Dim a", "Sub A()", "End Sub"}),
                  "<<  Declare Section  >>", 4},
    FirstLineCase{"summary_is_no_run_of_lines",
                  crlf({"VERSION 5.00", "Begin VB.Form F", "End", "Sub A()", "End Sub"}),
                  std::string(kObjectDefinitionName), 0}));

namespace tovrik {
namespace {

// The name is looked for in the head of the file, which may begin with a form's definition. The
// first line of code closes the head: after Option Explicit the attribute no longer counts. An
// attribute of a member, with a dot before VB_Name, is passed over. The Japanese name comes back
// in the file's own bytes, without conversion.
TEST(ModuleName, FromTheAttributeInTheFilesHead)
{
    struct Case
    {
        const char *label;
        std::string_view bytes;
        std::optional<std::string_view> name;
    };
    const Case cases[] = {
        {"module", "Attribute VB_Name = \"modMain\"\r\nOption Explicit\r\n", "modMain"},
        {"form after its definition",
         "VERSION 5.00\r\nBegin VB.Form Form1\r\n   Caption = \"x\"\r\nEnd\r\n"
         "Attribute VB_Name = \"frmMain\"\r\nAttribute VB_Exposed = False\r\n",
         "frmMain"},
        {"member attribute is no module name", "Attribute Value.VB_Name = \"x\"\r\n", std::nullopt},
        {"after code is too late", "Option Explicit\r\nAttribute VB_Name = \"Late\"\r\n",
         std::nullopt},
        {"none", "Sub A()\r\nEnd Sub\r\n", std::nullopt},
        {"Japanese name", "Attribute VB_Name = \"\x93\xfa\x95\x74\"\r\n", "\x93\xfa\x95\x74"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(moduleNameOf(c.bytes), c.name) << c.label;
}

} // namespace
} // namespace tovrik
