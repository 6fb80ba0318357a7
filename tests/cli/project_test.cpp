/*
 * Checks the lister's project and listing commands on three points: exit status, standard output
 * and error text. Most tests pass an argument list to the lister and compare the captured outcome
 * with exact text or with parsed JSON, using either stored sample projects or files written to a
 * scratch folder. The deep-folder test instead forks, builds its tree in the child and executes
 * the built program there, since the working folder belongs to the whole process. Status 0 stands
 * for success, 1 for a refused project or unreadable member, and 2 for wrong arguments.
 */
#include "cli/lister.h"

#include "core/project/projectfile.h"
#include "tests/cli/listerrun.h"
#include "tests/support/spawn.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Outcome = tovrik::test::ListerOutcome;

Outcome lister(const std::vector<std::string> &args)
{
    return tovrik::test::runListerArgs(args);
}

std::string projects(const std::string &name)
{
    return tovrik::test::fixture("projects/" + name);
}

} // namespace

TEST(ProjectCommand, ListsMembersThenTheData)
{
    const Outcome r = lister({"project", projects("vb3/SAMPLE3.MAK")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Each member line is the entry as the project writes it, a tab, then the path found on disk.
    // The path takes the letter case of the disk and has its parent steps resolved, so
    // ..\COMMON\UTIL.BAS becomes common/util.bas. A member that is not found keeps its tab with
    // nothing after it, and an empty line parts the members from the data.
    EXPECT_EQ(r.out, "FORM1.FRM\t" + projects("vb3/form1.frm") + "\n" +
                         "MODULE1.BAS\t" + projects("vb3/MODULE1.BAS") + "\n" +
                         "..\\COMMON\\UTIL.BAS\t" + projects("common/util.bas") + "\n" +
                         "帳票.FRM\t" + projects("vb3/帳票.frm") + "\n" +
                         "C:\\WINDOWS\\SYSTEM\\CMDIALOG.VBX\t\n"
                         "C:\\WINDOWS\\SYSTEM\\GRID.VBX\t\n"
                         "\n"
                         "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳのｻｲｽﾞ:y=152,x=402,w=248,h=215\n"
                         "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳの状態:表示（通常）\n"
                         "ｱﾌﾟﾘｹｰｼｮﾝｱｲｺﾝ       :\"FORM1\"\n"
                         "ｱﾌﾟﾘｹｰｼｮﾝﾀｲﾄﾙ       :\"在庫管理\"\n"
                         "EXEﾌｧｲﾙ名(16bit)    :\"ZAIKO.EXE\"\n");
}

TEST(ProjectCommand, JsonNamesEveryMember)
{
    const Outcome r = lister({"project", projects("vb6/Sample6.vbp"), "--json"});
    EXPECT_EQ(r.status, 0);
    const auto j = nlohmann::json::parse(r.out);
    // Parsing and dumping again gives compact text with sorted keys, so equality also pins the
    // spacing and key order of the output.
    EXPECT_EQ(r.out, j.dump() + "\n") << "written as the library writes an object";
    EXPECT_EQ(j["path"], projects("vb6/Sample6.vbp"));
    EXPECT_EQ(j["ok"], true);
    // An assertion, because indexing a const JSON array past its end is undefined and the checks
    // below reach index 8.
    ASSERT_EQ(j["members"].size(), 9u);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(j["members"][2],
              (nlohmann::json{{"entry", "MSCOMCTL.OCX ({831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0)"},
                              {"path", ""},
                              {"exists", false}}));
    EXPECT_EQ(j["members"][5], (nlohmann::json{{"entry", "ctlGauge.ctl"},
                                              {"path", projects("vb6/CTLGAUGE.CTL")},
                                              {"exists", true}}));
    EXPECT_EQ(j["members"][8]["exists"], false);
    EXPECT_EQ(j["data"].size(), 19u);
    EXPECT_EQ(j["data"][3], "ｱﾌﾟﾘｹｰｼｮﾝﾀｲﾄﾙ       :\"在庫管理\"");
    // Members 2 and 8 do not exist, yet the run succeeds without a message: absence alone is no
    // error.
    EXPECT_EQ(j["messages"], nlohmann::json::array());
}

TEST(ProjectCommand, RefusedFilesFailWithTheirMessage)
{
    tovrik::test::ScratchDir dir;
    struct Case
    {
        std::string file;
        std::string message;
        const char *title;
    };
    std::filesystem::create_directory(dir.path("folder.vbp"));
    // The first file has a project's extension but not its text, and the second has the text but
    // not the extension. A missing file gives error 53, while a missing folder on the way gives
    // 76. The last name is 304 bytes long, over the usual limit of 255 for one name.
    const std::vector<Case> cases{
        {dir.write("notes.vbp", "FORM1.FRM\r\n"), tovrik::kNotProjectText, "ファイルエラー"},
        {dir.write("notes.doc", "Type=Exe\r\n"), "指定のファイルはＶＢのソースファイルでないか、\n",
         "ファイルエラー"},
        {dir.path("missing.vbp"), "エラー 53: ファイルが見つかりません.", "TovriV2"},
        {dir.path("no/such.vbp"), "エラー 76: パスが見つかりません.", "TovriV2"},
        {dir.path("folder.vbp"), "エラー 75: フォルダです.", "TovriV2"},
        {dir.path(std::string(300, 'p') + ".vbp"), "エラー 75: ファイル名が長すぎます.",
         "TovriV2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome text = lister({"project", c.file});
        EXPECT_EQ(text.status, 1);
        EXPECT_EQ(text.out, "");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the second case gives only the first line of its message.
        EXPECT_EQ(text.err.rfind(c.message, 0), 0u) << text.err;
        EXPECT_TRUE(text.err.ends_with("\n" + c.file + "\n")) << "the path on a line of its own";
        // The option comes before the file here and after it in other tests, so both orders have
        // to work.
        const Outcome json = lister({"project", "--json", c.file});
        EXPECT_EQ(json.status, 1);
        const auto j = nlohmann::json::parse(json.out);
        EXPECT_EQ(j["ok"], false);
        EXPECT_EQ(j["messages"][0]["title"], c.title);
    }
}

TEST(ProjectCommand, BadUsage)
{
    // The test creates none of these files, so status 2 rather than 1 shows that the arguments are
    // judged before a project is opened.
    EXPECT_EQ(lister({"project"}).status, 2);
    EXPECT_EQ(lister({"project", "a.vbp", "b.vbp"}).status, 2);
    EXPECT_EQ(lister({"project", "a.vbp", "--sort"}).status, 2);
}

namespace {

/// In a child: goes down 50 new folders of 92 bytes (4,650 bytes with their separators, more
/// than the system opens as one path) a step at a time, writes a project there and runs
/// tovrik-list project on it by its relative path; stdout and stderr go to the files.
int projectUnderDeepFolder(const std::string &top, const std::string &outPath,
                           const std::string &errPath)
{
    // Every path through the child ends in _exit or execv, so it never returns into the test
    // framework or flushes output buffers copied from the parent. Codes 90 to 94 tell which step
    // of the preparation failed.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(top.c_str()) != 0)
            ::_exit(90);
        const std::string name(92, '0');
        // Each call gets only the short name, so the system never has to resolve the full path.
        for (int i = 0; i < 50; ++i) {
            if (::mkdir(name.c_str(), 0700) != 0 || ::chdir(name.c_str()) != 0)
                ::_exit(91);
        }
        const auto put = [](const char *path, std::string_view bytes) {
            const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) !=
                              static_cast<ssize_t>(bytes.size()))
                ::_exit(92);
            ::close(fd);
        };
        if (::mkdir("prj", 0700) != 0 || ::mkdir("common", 0700) != 0)
            ::_exit(93);
        // One member lies beside the project and the other is reached through the parent folder in
        // different letter case, so both kinds of lookup run at this depth.
        put("prj/p.vbp", "Type=Exe\r\nModule=M; m.bas\r\nModule=U; ..\\COMMON\\UTIL.BAS\r\n");
        put("prj/m.bas", "Sub A()\r\nEnd Sub\r\n");
        put("common/util.bas", "Sub U()\r\nEnd Sub\r\n");
        const std::string lister = tovrik::test::builtProgram(TOVRIK_LIST_BINARY);
        // The array must end in a null pointer. execv returns only when it fails, which is what
        // makes the exit after it reachable.
        const char *argv[] = {lister.c_str(), "project", "prj/p.vbp", "--json", nullptr};
        ::execv(argv[0], const_cast<char **>(argv));
        ::_exit(94);
    }
    int status = 0;
    // The failed fork is tested first, as waitpid with -1 would wait for any child. A child ended
    // by a signal also gives -1, so the result is an exit code only after a normal exit.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

// Members are found from a deep working folder as the project is, relatively, never through
// an absolute path the system would refuse as too long.
TEST(ProjectCommand, MembersFoundUnderAVeryDeepWorkingFolder)
{
    tovrik::test::ScratchDir dir;
    const int status = projectUnderDeepFolder(dir.path(), dir.path("out"), dir.path("err"));
    // Output is read and the tree removed before the first assertion, since a failing ASSERT
    // leaves the test at once and would skip the removal.
    const std::string out = tovrik::test::readBytes(dir.path("out"));
    // remove_all works by whole paths, which this tree outgrows; rm goes a folder at a time.
    tovrik::test::runChild({"/bin/rm", "-rf", dir.path(std::string(92, '0'))}, "/dev/null",
                           "/dev/null");
    ASSERT_EQ(status, 0) << tovrik::test::readBytes(dir.path("err"));
    const auto j = nlohmann::json::parse(out);
    ASSERT_EQ(j["members"].size(), 2u);
    EXPECT_EQ(j["members"][0]["path"], "prj/m.bas");
    EXPECT_EQ(j["members"][0]["exists"], true);
    EXPECT_EQ(j["members"][1]["path"], "common/util.bas") << "letter case matched, relative";
    EXPECT_EQ(j["members"][1]["exists"], true);
}

// A member that is there but no file to read is told with its reason and fails the run; one
// that is not there at all is only shown, as before.
TEST(ProjectCommand, MembersThatAreNoRegularFilesAreToldAndFail)
{
    tovrik::test::ScratchDir dir;
    std::filesystem::create_directory(dir.path("folder.bas"));
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so the
    // lister has to recognise it without waiting on it.
    ASSERT_EQ(::mkfifo(dir.path("pipe.bas").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", dir.path("device.bas"));
    // This link points to itself, so following it can never reach a file; it is still expected to
    // count as present but not regular.
    std::filesystem::create_symlink("loop.bas", dir.path("loop.bas"));
    dir.write("ok.bas", "Sub A()\r\nEnd Sub\r\n");
    const std::string project =
        dir.write("p.vbp", "Type=Exe\r\nModule=F; folder.bas\r\nModule=P; pipe.bas\r\n"
                           "Module=D; device.bas\r\nModule=L; loop.bas\r\n"
                           "Module=G; gone.bas\r\nModule=K; ok.bas\r\n");
    const Outcome r = lister({"project", project});
    EXPECT_EQ(r.status, 1);
    // The reasons come in the project's order, one pair of lines for each bad member. gone.bas
    // adds nothing here.
    EXPECT_EQ(r.err, "エラー 75: フォルダです.\n" + dir.path("folder.bas") + "\n" +
                         "エラー 75: 通常のファイルではありません.\n" + dir.path("pipe.bas") + "\n" +
                         "エラー 75: 通常のファイルではありません.\n" + dir.path("device.bas") +
                         "\n" + "エラー 75: 通常のファイルではありません.\n" +
                         dir.path("loop.bas") + "\n");
    EXPECT_NE(r.out.find("\t" + dir.path("ok.bas") + "\n"), std::string::npos) << "still listed";

    const Outcome json = lister({"project", project, "--json"});
    EXPECT_EQ(json.status, 1);
    const auto j = nlohmann::json::parse(json.out);
    // Four of the six members are bad; gone.bas and ok.bas add no message.
    EXPECT_EQ(j["messages"].size(), 4u);
    EXPECT_EQ(j["ok"], false);

    // The listing names each with its reason instead of "missing", and says it is incomplete.
    const Outcome listing = lister({"listing", project, "--all"});
    EXPECT_EQ(listing.status, 1);
    for (const char *name : {"folder.bas", "pipe.bas", "device.bas", "loop.bas"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(listing.err.find("missing, skipped: " + dir.path(name)), std::string::npos);
        EXPECT_NE(listing.err.find("tovrik-list: " + dir.path(name) + ": エラー 75: "),
                  std::string::npos)
            << listing.err;
    }
    EXPECT_NE(listing.err.find("missing, skipped: " + dir.path("gone.bas")), std::string::npos);
    // The text of ok.bas is still printed, so bad members do not stop the listing of the good one.
    EXPECT_NE(listing.out.find("Sub A()"), std::string::npos);
}
