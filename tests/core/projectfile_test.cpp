/*
 * Checks how project files are read at three levels: one line into a member entry, one settings
 * line into its display text, and a whole file into a ProjectRecord. The two line levels are
 * tables run by parameterized tests, which convert UTF-8 to CP932 on the way in and back before
 * comparing. Whole-file tests go through the fixture's load, which passes its record and reporter
 * to LoadProject; the test then reads entries, settings rows and messages from them. Within one
 * test these two are reused, so a later load must replace the record while messages add up in the
 * reporter.
 */
#include "core/project/projectfile.h"
#include "core/project/filekinds.h"
#include "core/text/codec.h"
#include "core/text/errors.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovrik;

namespace {

/// The display lines of a data text (CP932, CR LF after each), as UTF-8.
std::vector<std::string> dataLines(const std::string &text)
{
    // dataRowsOf drops text after the last CR LF, so without this check an unterminated last line
    // would just be missing from the result.
    EXPECT_TRUE(text.empty() || text.ends_with("\r\n")) << "every line ends with CR LF";
    std::vector<std::string> out;
    for (std::string_view row : dataRowsOf(text))
        out.push_back(cp932ToUtf8(row));
    return out;
}

// Reads the display text of the entries in record order; the target path is compared in the
// MemberLine tests instead.
std::vector<std::string> entryTexts(const ProjectRecord &r)
{
    std::vector<std::string> out;
    for (const MemberEntry &e : r.MemberEntries)
        out.push_back(cp932ToUtf8(e.text));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The member table. Inputs and outputs are written in UTF-8 and compared in CP932.

struct MemberCase
{
    // Names the row in test output through the operator below and plays no part in the check.
    const char *name;
    const char *line;
    const char *text;   // nullptr: no entry
    const char *target; // the member path the entry names
};
// GoogleTest prints a parameter with this operator; without it a failure would show the raw bytes
// of the struct instead of the row's name.
std::ostream &operator<<(std::ostream &out, const MemberCase &c) { return out << c.name; }

class MemberLine : public testing::TestWithParam<MemberCase> {};

TEST_P(MemberLine, GivesItsEntry)
{
    const auto &c = GetParam();
    const auto entry = memberEntryOf(utf8ToCp932(c.line));
    // Rows without an entry have a null target as well, so the test must return before the
    // comparisons below, which would build strings from null pointers.
    if (!c.text) {
        EXPECT_FALSE(entry.has_value());
        return;
    }
    // ASSERT rather than EXPECT, because the next lines dereference the optional.
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(cp932ToUtf8(entry->text), c.text);
    EXPECT_EQ(cp932ToUtf8(entry->target), c.target);
}

// A line without "=" is a member as it stands, blanks included, unless it is empty. With a known
// key, key and value are trimmed, and a ";" puts the part before it, untrimmed, in parentheses
// after the path: "Module= Mod ;Util.bas" gives "Util.bas ( Mod )". A reference splits at "#": the
// fourth field is the path and the fifth the note, and an empty path gives no entry. A "*\A"
// reference keeps that prefix in the text but loses it in the target. Keys are case-sensitive.
INSTANTIATE_TEST_SUITE_P(Table, MemberLine, testing::Values(
    MemberCase{"bare", "FORM1.FRM", "FORM1.FRM", "FORM1.FRM"},
    MemberCase{"bare_untrimmed", "  FORM1.FRM ", "  FORM1.FRM ", "  FORM1.FRM "},
    MemberCase{"only_spaces_listed", "   ", "   ", "   "},
    MemberCase{"empty_line_not_listed", "", nullptr, nullptr},
    MemberCase{"form", "Form=Form1.frm", "Form1.frm", "Form1.frm"},
    MemberCase{"key_and_value_trimmed", " Form = Form1.frm ", "Form1.frm", "Form1.frm"},
    MemberCase{"module", "Module=Module1; Module1.bas", "Module1.bas (Module1)", "Module1.bas"},
    MemberCase{"note_kept_untrimmed", "Module= Mod ;Util.bas", "Util.bas ( Mod )", "Util.bas"},
    MemberCase{"class", "Class=Class1; Class1.cls", "Class1.cls (Class1)", "Class1.cls"},
    MemberCase{"object", "Object=ctl#1.0#0; MYCTL.OCX", "MYCTL.OCX (ctl#1.0#0)", "MYCTL.OCX"},
    MemberCase{"reference", "Reference=ref#1.0#0#C:\\LIB\\MYLIB.TLB#My Library",
               "C:\\LIB\\MYLIB.TLB (My Library)", "C:\\LIB\\MYLIB.TLB"},
    MemberCase{"project_reference", "Reference=*\\A..\\Lib\\Lib.vbp ", "*\\A..\\Lib\\Lib.vbp",
               "..\\Lib\\Lib.vbp"},
    MemberCase{"project_reference_without_path", "Reference=*\\A ", nullptr, nullptr},
    MemberCase{"reference_without_path", "Reference=*\\G{0}#2.0#0##Nothing", nullptr, nullptr},
    MemberCase{"user_control", "UserControl=ctlGauge.ctl", "ctlGauge.ctl", "ctlGauge.ctl"},
    MemberCase{"property_page", "PropertyPage=ppgGauge.pag", "ppgGauge.pag", "ppgGauge.pag"},
    MemberCase{"user_document", "UserDocument=docMain.dob", "docMain.dob", "docMain.dob"},
    MemberCase{"designer", "Designer=DataEnv.Dsr", "DataEnv.Dsr", "DataEnv.Dsr"},
    MemberCase{"japanese_name", "Form=3d表示.frm", "3d表示.frm", "3d表示.frm"},
    MemberCase{"other_key", "IconForm=Form1", nullptr, nullptr},
    MemberCase{"keys_keep_their_case", "form=Form1.frm", nullptr, nullptr},
    MemberCase{"empty_member", "Module=Module1; ", nullptr, nullptr}));

// ---------------------------------------------------------------------------------------
// Settings lines.

struct SettingCase
{
    const char *name;
    const char *line;
    // The expected text in UTF-8, with the blanks that pad the label before the colon.
    const char *shown;
};
std::ostream &operator<<(std::ostream &out, const SettingCase &c) { return out << c.name; }

class SettingLine : public testing::TestWithParam<SettingCase> {};

TEST_P(SettingLine, IsShownAsLabelAndValue)
{
    const auto &c = GetParam();
    // The formatter works on CP932 text, where half-width kana take one byte and kanji two, so the
    // line is converted before the call and the result converted back.
    EXPECT_EQ(cp932ToUtf8(FormatSettingLine(utf8ToCp932(c.line))), c.shown);
}

// Known labels fill 20 columns, half-width kana counting one and kanji two: 会社名 takes 6 and gets
// 14 blanks. A mode value with no text of its own leaves the label alone, without padding or
// colon, while text that is no number counts as 0. The window size splits at commas into y, x, w
// and h, and h takes the rest of the line, so "1,2,3,4,5 " ends in "h=4,5 ". Lines with an unknown
// key or no "=" come back unchanged, leading blanks included.
INSTANTIATE_TEST_SUITE_P(Labels, SettingLine, testing::Values(
    SettingCase{"title_padded_by_7", "Title=Sample", "ｱﾌﾟﾘｹｰｼｮﾝﾀｲﾄﾙ       :Sample"},
    SettingCase{"quotes_kept", "Title=\"Sample\"", "ｱﾌﾟﾘｹｰｼｮﾝﾀｲﾄﾙ       :\"Sample\""},
    SettingCase{"key_trimmed_value_not", " Title = x", "ｱﾌﾟﾘｹｰｼｮﾝﾀｲﾄﾙ       : x"},
    SettingCase{"kanji_take_two_columns", "VersionCompanyName=\"見本\"",
                "会社名              :\"見本\""},
    SettingCase{"show_0_no_padding", "ProjWinShow=0", "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳの状態:非表示"},
    SettingCase{"show_1", "ProjWinShow=1", "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳの状態:表示（ｱｲｺﾝ）"},
    SettingCase{"show_2", "ProjWinShow=2", "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳの状態:表示（通常）"},
    SettingCase{"show_3_label_alone", "ProjWinShow=3", "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳの状態"},
    SettingCase{"show_not_a_number_is_0", "ProjWinShow=x", "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳの状態:非表示"},
    SettingCase{"start_mode_0", "StartMode=0", "実行開始ﾓｰﾄﾞ        :独立型"},
    SettingCase{"start_mode_1", "StartMode=1", "実行開始ﾓｰﾄﾞ        :OLEｻｰﾊﾞｰ"},
    SettingCase{"start_mode_negative", "StartMode=-1", "実行開始ﾓｰﾄﾞ"},
    SettingCase{"auto_increment", "AutoIncrementVer=1", "ﾊﾞｰｼﾞｮﾝの自動ｲﾝｸﾘﾒﾝﾄ:有効"},
    SettingCase{"auto_increment_fraction", "AutoIncrementVer=0.5", "ﾊﾞｰｼﾞｮﾝの自動ｲﾝｸﾘﾒﾝﾄ"},
    SettingCase{"version_compatible_16", "VersionCompatible=\"0\"",
                "VersionCompatible16 :\"0\""},
    SettingCase{"version_compatible_32", "VersionCompatible32=\"0\"",
                "VersionCompatible32 :\"0\""},
    SettingCase{"exe_16_and_32", "ExeName=A.EXE", "EXEﾌｧｲﾙ名(16bit)    :A.EXE"},
    SettingCase{"icon_form", "IconForm=\"Form1\"", "ｱﾌﾟﾘｹｰｼｮﾝｱｲｺﾝ       :\"Form1\""},
    SettingCase{"cond_comp", "CondComp=\"DEBUG = 1\"", "条件付きｺﾝﾊﾟｲﾙの引数:\"DEBUG = 1\""},
    SettingCase{"window_size", "ProjWinSize=152,402,248,215",
                "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳのｻｲｽﾞ:y=152,x=402,w=248,h=215"},
    SettingCase{"window_size_rest_of_line", "ProjWinSize=1,2,3,4,5 ",
                "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳのｻｲｽﾞ:y=1,x=2,w=3,h=4,5 "},
    SettingCase{"window_size_short", "ProjWinSize=152,402",
                "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳのｻｲｽﾞ:y=152,x=402"},
    SettingCase{"window_size_empty", "ProjWinSize=", "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳのｻｲｽﾞ:y="},
    SettingCase{"unknown_key_verbatim", "Sample=1", "Sample=1"},
    SettingCase{"keys_keep_their_case", "title=x", "title=x"},
    SettingCase{"no_equals_verbatim", "[MS Transaction Server]", "[MS Transaction Server]"},
    SettingCase{"leading_spaces_verbatim", "   Sample = 1", "   Sample = 1"},
    SettingCase{"empty", "", ""}));

// ---------------------------------------------------------------------------------------
// Whole files.

class LoadProjectTest : public testing::Test
{
protected:
    // Loads into the fixture's record and returns the outcome. The depth check runs after
    // successful and refused loads alike, so a return path in LoadProject that leaves the busy
    // pointer set fails whichever test reaches it.
    ProjectLoad load(const std::string &path)
    {
        const ProjectLoad result = LoadProject(path, record, reporter);
        EXPECT_EQ(reporter.depth, 0) << "the pointer is restored";
        return result;
    }
    // Collects the texts in the order they were reported, counting from the start of the test and
    // not from the last load.
    std::vector<std::string> messageTexts() const
    {
        std::vector<std::string> out;
        for (const Message &m : reporter.messages)
            out.push_back(m.text);
        return out;
    }

    // GoogleTest builds a new fixture object for each test, so messages and record contents pile
    // up within one test but do not reach the next.
    test::RecordingReporter reporter;
    ProjectRecord record;
    test::ScratchDir dir;
};

TEST_F(LoadProjectTest, Vb3MakeFile)
{
    const std::string path = test::fixture("projects/vb3/SAMPLE3.MAK");
    EXPECT_TRUE(load(path).ok());
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(record.ProjectFilePath, path);
    // The directory keeps its trailing slash, so a relative member path can be appended directly.
    EXPECT_EQ(record.ProjectDir, test::fixture("projects/vb3/"));
    // Bare lines become entries unchanged, in this order; relative and absolute paths are neither
    // resolved nor checked for existence here.
    EXPECT_EQ(entryTexts(record),
              (std::vector<std::string>{"FORM1.FRM", "MODULE1.BAS", "..\\COMMON\\UTIL.BAS",
                                        "帳票.FRM", "C:\\WINDOWS\\SYSTEM\\CMDIALOG.VBX",
                                        "C:\\WINDOWS\\SYSTEM\\GRID.VBX"}));
    EXPECT_EQ(dataLines(record.ProjectDataText),
              (std::vector<std::string>{"ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳのｻｲｽﾞ:y=152,x=402,w=248,h=215",
                                        "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳの状態:表示（通常）",
                                        "ｱﾌﾟﾘｹｰｼｮﾝｱｲｺﾝ       :\"FORM1\"",
                                        "ｱﾌﾟﾘｹｰｼｮﾝﾀｲﾄﾙ       :\"在庫管理\"",
                                        "EXEﾌｧｲﾙ名(16bit)    :\"ZAIKO.EXE\""}));
}

TEST_F(LoadProjectTest, Vb4ProjectSkipsKeysBeforeTheWindowSize)
{
    EXPECT_TRUE(load(test::fixture("projects/vb4/Sample4.vbp")).ok());
    EXPECT_EQ(entryTexts(record),
              (std::vector<std::string>{
                  "C:\\PROGRAM FILES\\COMMON FILES\\MICROSOFT SHARED\\DAO\\DAO2535.TLB "
                  "(Microsoft DAO 3.0 Object Library)",
                  "Form1.frm", "Module1.bas (Module1)", "Class1.cls (Class1)",
                  "..\\Common\\表示.frm",
                  "TABCTL32.OCX ({BDC217C8-ED16-11CD-956C-0000C04E4C0A}#1.0#0)"}));
    const auto data = dataLines(record.ProjectDataText);
    // Must stop the test on a wrong count, since front, back and the fixed index below need the
    // rows to exist.
    ASSERT_EQ(data.size(), 15u);
    EXPECT_EQ(data.front(), "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳのｻｲｽﾞ:y=88,x=471,w=248,h=215");
    EXPECT_EQ(data[7], "実行開始ﾓｰﾄﾞ        :独立型");
    EXPECT_EQ(data.back(), "会社名              :\"見本商会\"");
    for (const std::string &line : data)
        EXPECT_EQ(line.find("IconForm"), std::string::npos) << "no line of the member section";
}

TEST_F(LoadProjectTest, Vb6ProjectTellsMembersFromSettingsByKey)
{
    EXPECT_TRUE(load(test::fixture("projects/vb6/Sample6.vbp")).ok());
    EXPECT_TRUE(reporter.messages.empty());
    // The project reference shows its "*\A" prefix here, while the type library shows its path and
    // description. Control entries carry the id and version from before the ";" in parentheses.
    EXPECT_EQ(entryTexts(record),
              (std::vector<std::string>{
                  "..\\..\\Windows\\SysWOW64\\stdole2.tlb (OLE Automation)",
                  "*\\A..\\Lib\\Lib.vbp",
                  "MSCOMCTL.OCX ({831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0)",
                  "frmMain.frm", "3d表示.frm", "ctlGauge.ctl", "..\\COMMON\\UTIL.BAS (modUtil)",
                  "clsCounter.cls (clsCounter)", "ppgGauge.pag"}));
    const auto data = dataLines(record.ProjectDataText);
    ASSERT_EQ(data.size(), 19u);
    // Settings with no label of their own, such as Type and Startup, appear as they were written,
    // between rows that do get a label.
    EXPECT_EQ(data[0], "Type=Exe");
    EXPECT_EQ(data[1], "Startup=\"frmMain\"");
    EXPECT_EQ(data[3], "ｱﾌﾟﾘｹｰｼｮﾝﾀｲﾄﾙ       :\"在庫管理\"");
    EXPECT_EQ(data[15], "CompilationType=0");
    // A blank line counts as a row, so the rows after it keep their positions; leaving it out
    // would shift the section header to index 16.
    EXPECT_EQ(data[16], "");
    EXPECT_EQ(data[17], "[MS Transaction Server]");
    EXPECT_EQ(data[18], "AutoRefresh=1");
}

TEST_F(LoadProjectTest, WindowSizeAsLastLine)
{
    // The size line is both the first and the last settings line, so the data text must hold
    // exactly one row.
    const auto path = dir.write("p.mak", test::crlf({"A.FRM", "ProjWinSize=1,2,3,4"}));
    EXPECT_TRUE(load(path).ok());
    EXPECT_EQ(dataLines(record.ProjectDataText),
              std::vector<std::string>{"ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳのｻｲｽﾞ:y=1,x=2,w=3,h=4"});
    // Without a final line end the line is still read.
    EXPECT_TRUE(load(dir.write("q.mak", "A.FRM\r\nProjWinSize=1,2,3,4")).ok());
    // dataLines also checks the line end here: the stored row must end with CR LF although the
    // file's last line does not.
    EXPECT_EQ(dataLines(record.ProjectDataText).size(), 1u);
}

TEST_F(LoadProjectTest, NoWindowSizeAndNoMemberKeyIsNoProject)
{
    // Title is a known setting and the first line is a valid bare member, yet neither is enough to
    // make the file a project.
    const auto path = dir.write("p.vbp", test::crlf({"FORM1.FRM", "Sample=1", "Title=x"}));
    EXPECT_EQ(load(path).status, ProjectStatus::NotProject);
    // Guards the index below; the count also shows that the refusal is reported once.
    ASSERT_EQ(messageTexts().size(), 1u);
    // The message is the fixed text, CR LF and then the path; the check goes no further than the
    // path's leading slash.
    EXPECT_TRUE(messageTexts()[0].starts_with(std::string(kNotProjectText) + "\r\n/"));
    EXPECT_EQ(reporter.messages[0].title, "ファイルエラー");
    EXPECT_EQ(reporter.messages[0].icon, MessageIcon::Exclamation);
    // This refusal keeps the member found before it, unlike the data text, so a caller must go by
    // the status and not by whether the record is empty.
    EXPECT_EQ(entryTexts(record), std::vector<std::string>{"FORM1.FRM"});
    EXPECT_TRUE(record.ProjectDataText.empty());
}

TEST_F(LoadProjectTest, EmptyFileIsNoProject)
{
    // With no lines to read, the outcome is the same refusal and message as for a file that lacks
    // the deciding keys, not a read error.
    EXPECT_EQ(load(dir.write("e.vbp", "")).status, ProjectStatus::NotProject);
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_TRUE(messageTexts()[0].starts_with(std::string(kNotProjectText) + "\r\n/"));
    EXPECT_TRUE(record.MemberEntries.empty());
}

TEST_F(LoadProjectTest, TypeLineAloneMakesAProject)
{
    // Neither a member nor a window size is present, and the lines end in a bare LF. The file
    // still loads, and its two lines come out as two CR LF rows, which dataRowsOf could not split
    // if the LF were kept.
    EXPECT_TRUE(load(dir.write("t.vbp", "Type=OleDll\nName=\"Lib\"\n")).ok());
    EXPECT_TRUE(record.MemberEntries.empty());
    EXPECT_EQ(dataLines(record.ProjectDataText),
              (std::vector<std::string>{"Type=OleDll", "ﾌﾟﾛｼﾞｪｸﾄ名          :\"Lib\""}));
}

TEST(DataRows, EndAtCrLf)
{
    using Rows = std::vector<std::string_view>;
    EXPECT_EQ(dataRowsOf(""), Rows{});
    // An empty line between two line ends is a row of its own, and leading blanks stay.
    EXPECT_EQ(dataRowsOf("a\r\n\r\n  b\r\n"), (Rows{"a", "", "  b"}));
    EXPECT_EQ(dataRowsOf("a\r\nrest"), Rows{"a"}) << "text after the last CR LF is no row";
    // A lone LF is ordinary text inside a row.
    EXPECT_EQ(dataRowsOf("a\nb\r\n"), Rows{"a\nb"});
}

TEST_F(LoadProjectTest, RefusalsLeaveAnEmptyRecord)
{
    // The five loads run in the order in which their messages are checked below, because the
    // reporter keeps them all.
    EXPECT_EQ(load("").status, ProjectStatus::NoPath);
    // The content is a valid member line, so it is the file name that gets this one refused.
    EXPECT_EQ(load(dir.write("p.doc", "Form=A.frm\r\n")).status, ProjectStatus::NotText);
    // Missing or no file at all: the reader's reason, not "no VB source".
    EXPECT_EQ(load(dir.path("missing.vbp")).error, err::FileNotFound);
    std::filesystem::create_directory(dir.path("folder.vbp"));
    // The name has an accepted extension, so the refusal comes from finding a folder where a file
    // is needed.
    EXPECT_EQ(load(dir.path("folder.vbp")).error, err::PathFileAccess);
    // Here the name is accepted and the content is refused, with the same status and text as for
    // the wrong extension.
    EXPECT_EQ(load(dir.write("b.vbp", "\xE0\x40")).status, ProjectStatus::NotText);
    // Stops the test if a refusal reported nothing or reported twice, since the checks below go by
    // fixed index.
    ASSERT_EQ(reporter.messages.size(), 5u);
    EXPECT_EQ(reporter.messages[0].text, "ファイルを選択してください。");
    EXPECT_EQ(reporter.messages[0].title, "エラーメッセージ");
    EXPECT_EQ(reporter.messages[1].text, std::string(kNotSourceText) + "\r\n" + dir.path("p.doc"));
    EXPECT_EQ(reporter.messages[1].title, "ファイルエラー");
    EXPECT_EQ(reporter.messages[2].text,
              "エラー 53: ファイルが見つかりません.\r\n" + dir.path("missing.vbp"));
    EXPECT_EQ(reporter.messages[3].text, "エラー 75: フォルダです.\r\n" + dir.path("folder.vbp"));
    EXPECT_EQ(reporter.messages[4].text, std::string(kNotSourceText) + "\r\n" + dir.path("b.vbp"));
    EXPECT_TRUE(record.MemberEntries.empty());
    EXPECT_TRUE(record.ProjectDataText.empty());
    // The path of the last attempt is stored even though the load was refused, so a filled path
    // does not mean a loaded project.
    EXPECT_EQ(record.ProjectFilePath, dir.path("b.vbp"));
}

TEST_F(LoadProjectTest, SecondProjectStartsFromEmpty)
{
    // Fills the record with nine entries and 19 settings rows, so anything left over would show up
    // in the exact comparisons after the second load.
    EXPECT_TRUE(load(test::fixture("projects/vb6/Sample6.vbp")).ok());
    // Shortened settings are still accepted: a size with one number shows y alone, and the state
    // value 3 shows its label alone.
    EXPECT_TRUE(load(dir.write("small.mak", test::crlf({"ONE.BAS", "ProjWinSize=1", "ProjWinShow=3"}))).ok());
    EXPECT_EQ(entryTexts(record), std::vector<std::string>{"ONE.BAS"});
    EXPECT_EQ(dataLines(record.ProjectDataText),
              (std::vector<std::string>{"ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳのｻｲｽﾞ:y=1", "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳの状態"}));
    // load already checks that the depth returns to 0, which would also hold if the pointer had
    // not been changed at all; the recorded maximum rules that out.
    EXPECT_GT(reporter.maxDepth, 0) << "the busy pointer was shown";
}
