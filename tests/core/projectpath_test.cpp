/*
 * Checks how a member line of a project file becomes a path on disk. entryOf parses a line as the
 * project loader would see it, and resolveMember joins it to the project folder, works out the "."
 * and ".." steps and then looks for the file, matching letter case only where that gives one
 * answer. The tables cover the text-only rules and the disk lookup apart. A random comparison with
 * std::filesystem and a comparison of resolveMembers with single calls guard the same results from
 * another side.
 */
#include "core/project/memberpath.h"
#include "core/project/projectfile.h"
#include "core/text/codec.h"
#include "core/text/utilities.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace tovrik;
namespace fs = std::filesystem;

namespace {

MemberEntry entryOf(const std::string &utf8Line)
{
    // The parser works on Cp932 bytes, so the readable UTF-8 of the tables is converted first. A
    // line that is no member gives an empty entry, which then shows up as a wrong path instead of
    // stopping the test.
    const auto e = memberEntryOf(utf8ToCp932(utf8Line));
    return e.value_or(MemberEntry{});
}

} // namespace

// Folders that do not exist: the path is worked out from the text alone.
struct LexicalCase
{
    const char *name;
    const char *projectDir;
    const char *line; // a member line, UTF-8
    const char *path; // "" for a member that is never opened
};
std::ostream &operator<<(std::ostream &out, const LexicalCase &c) { return out << c.name; }

class MemberPathLexical : public testing::TestWithParam<LexicalCase> {};

TEST_P(MemberPathLexical, Resolves)
{
    const auto &c = GetParam();
    const ResolvedMember m = resolveMember(c.projectDir, entryOf(c.line));
    EXPECT_EQ(m.path, c.path);
    EXPECT_FALSE(m.exists);
}

// Steps are taken from left to right: from /a/b/c/, "sub\..\..\X.BAS" goes to /a/b/c/sub, back to
// /a/b/c, then to /a/b, and ends as /a/b/X.BAS. An absolute path stops climbing at the root, while
// a relative one keeps the ".." it cannot use up. In Cp932 the second byte of 表 is 5C, the same as
// a backslash, so splitting has to go by characters and not by bytes. A control's extension counts
// only on the last step: lib.ocx as a folder is passed through.
INSTANTIATE_TEST_SUITE_P(Table, MemberPathLexical, testing::Values(
    LexicalCase{"in_project_folder", "/prj/", "FORM1.FRM", "/prj/FORM1.FRM"},
    LexicalCase{"one_up", "/srv/build/prj/", "..\\COMMON\\UTIL.BAS", "/srv/build/COMMON/UTIL.BAS"},
    LexicalCase{"stops_at_the_root", "/prj/", "..\\..\\X.BAS", "/X.BAS"},
    LexicalCase{"note_removed", "/prj/", "Module=Module1; Module1.bas", "/prj/Module1.bas"},
    LexicalCase{"note_with_parenthesis_in_name", "/prj/", "Module=M; Old(2).bas",
                "/prj/Old(2).bas"},
    LexicalCase{"bare_name_trimmed", "/prj/", "  FORM1.FRM  ", "/prj/FORM1.FRM"},
    LexicalCase{"dot_steps", "/prj/", ".\\sub\\.\\A.BAS", "/prj/sub/A.BAS"},
    LexicalCase{"middle_up_goes_from_where_it_stands", "/a/b/c/", "sub\\..\\..\\X.BAS",
                "/a/b/X.BAS"},
    LexicalCase{"doubled_separator", "/prj/", "sub\\\\A.BAS", "/prj/sub/A.BAS"},
    LexicalCase{"trail_byte_5c_is_no_separator", "/prj/", "Form=3d表示.frm", "/prj/3d表示.frm"},
    LexicalCase{"trail_byte_5c_in_folder", "/prj/", "ソフト\\能力.bas", "/prj/ソフト/能力.bas"},
    LexicalCase{"drive_path_stays_below_project", "/prj/", "Module=U; D:\\Shared\\Util.bas",
                "/prj/D:/Shared/Util.bas"},
    LexicalCase{"dotted_project_folder", "/vb.40/prj/", "FORM1.FRM", "/vb.40/prj/FORM1.FRM"},
    LexicalCase{"folder_named_like_a_control", "/prj/", "lib.ocx\\Form1.frm",
                "/prj/lib.ocx/Form1.frm"},
    // A relative project folder keeps the paths relative: ".." above it stays.
    LexicalCase{"relative_project_folder", "prj/", "..\\COMMON\\UTIL.BAS", "COMMON/UTIL.BAS"},
    LexicalCase{"relative_climbs_above_the_current_folder", "prj/", "..\\..\\X.BAS",
                "../X.BAS"},
    LexicalCase{"relative_after_a_climb", "../prj/", "..\\..\\X.BAS", "../../X.BAS"},
    LexicalCase{"no_project_folder_is_the_current_one", "", "sub\\A.BAS", "sub/A.BAS"},
    LexicalCase{"control_skipped", "/prj/", "Object=ctl#1.0#0; MYCTL.OCX", ""},
    LexicalCase{"control_with_drive_skipped", "/prj/", "C:\\WINDOWS\\SYSTEM\\CMDIALOG.VBX", ""},
    LexicalCase{"library_skipped", "/prj/", "Lib.dll", ""},
    LexicalCase{"program_skipped", "/prj/", "..\\bin\\Tool.exe", ""}));

// Files on disk: letter case is matched when the path does not exist as written.
struct DiskCase
{
    const char *name;
    std::vector<const char *> files; // under the scratch folder
    const char *line;                // member line in the project at prj/
    // Also compared when the file is missing, so it tells how far the letter case was corrected.
    const char *path;                // expected, under the scratch folder
    bool exists;
};
std::ostream &operator<<(std::ostream &out, const DiskCase &c) { return out << c.name; }

class MemberPathOnDisk : public testing::TestWithParam<DiskCase> {};

TEST_P(MemberPathOnDisk, MatchesLetterCaseOnlyWhenUnique)
{
    const auto &c = GetParam();
    test::ScratchDir dir;
    // Made even when no listed file lies in it, because a line such as "..\COMMON\UTIL.BAS" starts
    // from this folder.
    fs::create_directory(dir.path("prj"));
    for (const char *f : c.files) {
        fs::create_directories(fs::path(dir.path(f)).parent_path());
        dir.write(f, "Option Explicit\r\n");
    }
    const ResolvedMember m = resolveMember(dir.path("prj/"), entryOf(c.line));
    EXPECT_EQ(m.path, dir.path(c.path));
    EXPECT_EQ(m.exists, c.exists);
}

// An exact name wins over one in another case. With util.bas and UTIL.BAS on disk, UTIL.BAS is
// found, but Util.bas fits both, so it stays as written and counts as missing. Once a folder is
// not found, the steps after it are kept as written too: prj/a.bas does not turn Sub\A.BAS into a
// match. A folder can lend its spelling, as "forms" becomes prj/Forms, but it does not exist as a
// member. These cases need a file system that tells letter case apart.
INSTANTIATE_TEST_SUITE_P(Table, MemberPathOnDisk, testing::Values(
    DiskCase{"as_written", {"prj/Form1.frm"}, "Form=Form1.frm", "prj/Form1.frm", true},
    DiskCase{"member_case", {"prj/init.bas"}, "Module=Init; INIT.BAS", "prj/init.bas", true},
    DiskCase{"folder_and_member_case", {"Common/Util.bas"}, "..\\COMMON\\UTIL.BAS",
             "Common/Util.bas", true},
    DiskCase{"full_width_letters", {"prj/ＦＯＲＭ.frm"}, "Form=ｆｏｒｍ.FRM", "prj/ＦＯＲＭ.frm",
             true},
    DiskCase{"japanese_name_case", {"prj/3d表示.frm"}, "Form=3D表示.FRM", "prj/3d表示.frm", true},
    DiskCase{"two_differ_only_in_case", {"prj/util.bas", "prj/UTIL.BAS"}, "Util.bas",
             "prj/Util.bas", false},
    DiskCase{"exact_name_wins", {"prj/util.bas", "prj/UTIL.BAS"}, "UTIL.BAS", "prj/UTIL.BAS",
             true},
    DiskCase{"missing", {"prj/Other.bas"}, "Missing.bas", "prj/Missing.bas", false},
    DiskCase{"missing_folder_keeps_the_rest", {"prj/a.bas"}, "Sub\\A.BAS", "prj/Sub/A.BAS",
             false},
    DiskCase{"folder_is_no_file", {"prj/Forms/x.frm"}, "forms", "prj/Forms", false}));

TEST(FoldLetterCase, AsciiAndFullWidthOnly)
{
    EXPECT_EQ(foldLetterCase("Form1.frm"), "FORM1.FRM");
    EXPECT_EQ(foldLetterCase("ａｚＡＺ"), "ＡＺＡＺ");
    EXPECT_EQ(foldLetterCase("表示ソｱ"), "表示ソｱ");
    // These are the first two bytes of a three-byte UTF-8 sequence, so folding must not read a
    // third one past the end.
    EXPECT_EQ(foldLetterCase("\xEF\xBD"), "\xEF\xBD") << "a cut sequence is left alone";
}

// The steps worked out by hand agree with the standard library's lexical normal form
// wherever no file is found.
TEST(MemberPathDifferential, AgreesWithLexicalNormalForm)
{
    const char *parts[] = {"tvk1", "TVK2", "..", ".", "tvk 3"};
    // With a fixed seed std::mt19937 gives the same numbers everywhere, so a failing path comes up
    // again on the next run.
    std::mt19937 random(20261220);
    const std::string base = "/tovrik-no-such-root/y/z/";
    for (int round = 0; round < 2000; ++round) {
        std::string windows;
        std::string native;
        const int n = 1 + static_cast<int>(random() % 7);
        for (int i = 0; i < n; ++i) {
            const char *p = parts[random() % 5];
            windows += std::string(i ? "\\" : "") + p;
            native += std::string(i ? "/" : "") + p;
        }
        std::string expected = fs::path(base + native).lexically_normal().string();
        // lexically_normal leaves a slash at the end when the last step is "." or a ".." that was
        // used up: "/y/z/tvk1/.." becomes "/y/z/". resolveMemberPath returns no such slash, so it
        // is cut off here, except when the whole path is the root "/".
        if (expected.size() > 1 && expected.back() == '/')
            expected.pop_back();
        SCOPED_TRACE(windows);
        EXPECT_EQ(resolveMemberPath(base, windows), expected);
    }
}

TEST(ProjectMembers, Vb6FixtureSourcesInProjectOrder)
{
    test::RecordingReporter reporter;
    ProjectRecord record;
    ASSERT_TRUE(LoadProject(test::fixture("projects/vb6/Sample6.vbp"), record, reporter).ok());

    const auto all = resolveMembers(record);
    ASSERT_EQ(all.size(), record.MemberEntries.size());
    // A control keeps its place with an empty path, so the resolved members still match
    // MemberEntries index by index.
    EXPECT_EQ(all[2].path, "") << "MSCOMCTL.OCX is never opened";
    EXPECT_EQ(all[2].entry, record.MemberEntries[2].text);

    struct Expected
    {
        const char *path;
        bool exists;
    };
    const std::vector<Expected> expected{
        {"vb6/frmMain.frm", true},   {"vb6/3d表示.frm", true},    {"vb6/CTLGAUGE.CTL", true},
        {"common/util.bas", true},   {"vb6/clsCounter.cls", true}, {"vb6/ppgGauge.pag", false}};
    // The control is dropped here, but a source whose file is missing stays: ppgGauge.pag is
    // expected with exists false.
    const auto sources = sourceMembers(record);
    ASSERT_EQ(sources.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sources[i].path, test::fixture(std::string("projects/") + expected[i].path));
        EXPECT_EQ(sources[i].exists, expected[i].exists);
    }
}

TEST(ProjectMembers, Vb3AndVb4FixturesFindTheirFiles)
{
    test::RecordingReporter reporter;
    for (const char *project : {"projects/vb3/SAMPLE3.MAK", "projects/vb4/Sample4.vbp"}) {
        SCOPED_TRACE(project);
        ProjectRecord record;
        ASSERT_TRUE(LoadProject(test::fixture(project), record, reporter).ok());
        const auto sources = sourceMembers(record);
        EXPECT_EQ(sources.size(), 4u);
        for (const ResolvedMember &m : sources)
            EXPECT_TRUE(m.exists) << m.path;
    }
}

TEST(ProjectMembers, ManyResolveAsEachDoesAlone)
{
    // Enough members that they are resolved on several threads, sharing the folders read:
    // names in the wrong case, in a subfolder, missing, a control, two differing only in case.
    test::ScratchDir dir;
    fs::create_directories(dir.path("sub"));
    test::writeFile(dir.path(), "Twin.bas", "x");
    test::writeFile(dir.path(), "twin.BAS", "x");
    ProjectRecord record;
    record.ProjectDir = dir.path() + "/";
    for (int i = 0; i < 300; ++i) {
        const std::string name = "m" + std::to_string(i) + ".bas";
        std::string line = "Module=M" + std::to_string(i) + "; ";
        // Six kinds of line take turns, 50 of each, so neighbouring members need different
        // lookups. The Object line replaces the "Module=" start instead of adding to it.
        switch (i % 6) {
        case 0: test::writeFile(dir.path(), name, "x"); line += name; break;
        case 1: test::writeFile(dir.path(), name, "x"); line += "M" + std::to_string(i) + ".BAS"; break;
        case 2: test::writeFile(dir.path("sub"), name, "x"); line += "SUB\\" + name; break;
        case 3: line += "gone" + std::to_string(i) + ".bas"; break;
        case 4: line = "Object={00000000-0000-0000-0000-000000000000}#1.0#0; X.OCX"; break;
        default: line += "TWIN.bas"; break;
        }
        record.MemberEntries.push_back(entryOf(line));
    }
    const std::vector<ResolvedMember> all = resolveMembers(record);
    ASSERT_EQ(all.size(), record.MemberEntries.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        const ResolvedMember alone = resolveMember(record.ProjectDir, record.MemberEntries[i]);
        EXPECT_EQ(all[i].path, alone.path);
        EXPECT_EQ(all[i].exists, alone.exists);
        EXPECT_EQ(all[i].kind, alone.kind);
        EXPECT_EQ(all[i].id, alone.id);
    }
    // The loop above would also pass if both ways were wrong alike, so one member of a kind is
    // checked outright: 1, 2 and 5 fall under the cases of i % 6 with the same numbers.
    EXPECT_TRUE(all[1].exists) << "found in another case";
    EXPECT_TRUE(all[2].exists) << "found in a subfolder in another case";
    EXPECT_FALSE(all[5].exists) << "two names differ only in case: no guess";
}
