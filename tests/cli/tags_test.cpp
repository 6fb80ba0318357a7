// tags: the files are read back by vim and readtags, the programs they are for.

#include "cli/lister.h"

#include "core/tags/tagsfile.h"
#include "tests/cli/listerrun.h"
#include "tests/support/spawn.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using tovrik::test::ScratchDir;

// Most callers need only the exit status. The error text is copied out only when a pointer is
// given.
int lister(const std::vector<std::string> &args, std::string *err = nullptr)
{
    const tovrik::test::ListerOutcome run = tovrik::test::runListerArgs(args);
    if (err)
        *err = run.err;
    return run.status;
}

// The status is checked with EXPECT because gtest's ASSERT cannot be used in a function that
// returns a value. After a failure the output is still returned, so the caller's own comparison
// reports as well. A second call with the same directory names the same two files, which is why
// the text is read before returning.
std::string commandOutput(const std::vector<std::string> &argv, const ScratchDir &dir)
{
    const auto run = tovrik::test::runChild(argv, dir.path("out.txt"), dir.path("err.txt"));
    EXPECT_EQ(run.status, 0) << tovrik::test::readBytes(dir.path("err.txt"));
    return tovrik::test::readBytes(dir.path("out.txt"));
}

struct VimCase
{
    const char *what;
    std::vector<std::string> commands; ///< ex commands after the tags are set
    const char *file;
    int line;
};
// gtest prints a parameter through this operator, found because it stands in the namespace of
// VimCase. A failing case then shows its description.
std::ostream &operator<<(std::ostream &out, const VimCase &c) { return out << c.what; }

class VimJump : public testing::TestWithParam<VimCase> {};

// vim reads the CP932 files as Latin-1 bytes here; the line address lands all the same.
TEST_P(VimJump, LandsOnTheDefiningLine)
{
    const VimCase &c = GetParam();
    ScratchDir dir;
    fs::copy(tovrik::test::fixture("projects/tags"), dir.path("proj"));
    // Without a tags file vim has nothing to look up, so the test ends here and not at a puzzling
    // mismatch further down.
    ASSERT_EQ(lister({"tags", dir.path("proj/Tags.vbp"), "-o", dir.path("tags")}), 0);
    // -u NONE and -i NONE keep the user's vimrc and viminfo from changing the result. The encoding
    // is set with --cmd, which runs before the -c commands, so the Japanese name in a tag command
    // is already taken as UTF-8.
    std::vector<std::string> argv{"/usr/bin/vim", "-es", "-N", "-u", "NONE", "-i", "NONE",
                                  "--cmd", "set encoding=utf-8", "-c",
                                  "set tags=" + dir.path("tags")};
    // Each command gets its own -c, and vim runs them in the order given: the tags option first,
    // then the jump, then the report.
    for (const std::string &cmd : c.commands) {
        argv.push_back("-c");
        argv.push_back(cmd);
    }
    const std::string out = dir.path("where.txt");
    // vim itself reports where it landed, as the file name without its directory and the cursor's
    // line, such as "clsAccount.cls:13". writefile ends the item with a newline, hence the one in
    // the expected text.
    argv.insert(argv.end(), {"-c", "call writefile([expand('%:t') . ':' . line('.')], '" + out
                                       + "')",
                             "-c", "qa!"});
    tovrik::test::runChild(argv, "/dev/null", dir.path("vim-err.txt"));
    EXPECT_EQ(tovrik::test::readBytes(out), std::string(c.file) + ":" + std::to_string(c.line)
                                                + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, VimJump,
    testing::Values(
        VimCase{"property let after its get", {"tag Balance", "tnext"}, "clsAccount.cls", 13},
        VimCase{"friend function", {"tag Audit"}, "clsAccount.cls", 18},
        VimCase{"event procedure of a form", {"tag cmdSave_Click"}, "frmOrder.frm", 11},
        VimCase{"control", {"tag cmdSave"}, "frmOrder.frm", 4},
        VimCase{"japanese name, CP932 file", {"tag 合計を表示"}, "modJapan.bas", 5},
        VimCase{"case ignored as VB does", {"set ignorecase", "tag AUDIT"}, "clsAccount.cls",
                18}));

TEST(TagsFile, ReadtagsFindsEveryNameWithItsFields)
{
    ScratchDir dir;
    fs::copy(tovrik::test::fixture("projects/tags"), dir.path("proj"));
    const std::string tags = dir.path("tags");
    ASSERT_EQ(lister({"tags", dir.path("proj/Tags.vbp"), "-o", tags}), 0);

    // readtags looks names up by binary search in a file that says it is sorted: a name out
    // of order is not found.
    const std::string found =
        commandOutput({"/usr/bin/readtags", "-t", tags, "-e", "-n", "Audit", "Balance",
                       "cmdSave", "cmdSave_Click", "m_balance", "合計を表示"},
                      dir);
    // One line for each match, in the order the names were asked for. The address is a bare line
    // number, and the ;" after it opens the extension fields. "file:" marks a tag local to its
    // file, here the event procedure and the member variable. Only the control and the variable
    // have no signature.
    const char *expected[] = {
        "Audit\tproj/clsAccount.cls\t18;\"\tkind:function\tline:18\tmodule:clsAccount"
        "\tsignature:(ByVal who As String)\n",
        "Balance\tproj/clsAccount.cls\t9;\"\tkind:propertyget\tline:9\tmodule:clsAccount"
        "\tsignature:()\n",
        "Balance\tproj/clsAccount.cls\t13;\"\tkind:propertylet\tline:13\tmodule:clsAccount"
        "\tsignature:(ByVal value As Currency, Optional ByVal note As String = \"\")\n",
        "cmdSave\tproj/frmOrder.frm\t4;\"\tkind:control\tline:4\tmodule:frmOrder\n",
        // readtags gives "file:" right after the kind.
        "cmdSave_Click\tproj/frmOrder.frm\t11;\"\tkind:sub\tfile:\tline:11\tmodule:frmOrder"
        "\tsignature:()\n",
        "m_balance\tproj/clsAccount.cls\t7;\"\tkind:variable\tfile:\tline:7"
        "\tmodule:clsAccount\n",
        "合計を表示\tproj/modJapan.bas\t5;\"\tkind:sub\tline:5\tmodule:modJapan"
        "\tsignature:(ByVal 金額 As Currency)\n",
    };
    // The whole output is compared at once, so a missing, extra or misplaced line fails as surely
    // as a wrong field.
    std::string all;
    for (const char *line : expected)
        all += line;
    EXPECT_EQ(found, all);

    // -D lists the pseudo-tags. The 1 after !_TAG_FILE_SORTED declares the sorting that the binary
    // search relies on, and the encoding entry says utf-8 although a source file may be CP932.
    const std::string pseudo = commandOutput({"/usr/bin/readtags", "-t", tags, "-D"}, dir);
    EXPECT_NE(pseudo.find("!_TAG_FILE_SORTED\t1\t"), std::string::npos) << pseudo;
    EXPECT_NE(pseudo.find("!_TAG_FILE_ENCODING\tutf-8\t"), std::string::npos);
    EXPECT_NE(pseudo.find("!_TAG_KIND_DESCRIPTION!VisualBasic\tl,propertylet\t"),
              std::string::npos);
}

// Walks the file as a reader of etags would. A section is a form feed and newline, then
// "file,size" and a newline, then that many bytes of tags. A size that is off by one puts the next
// step beside its form feed, and the walk fails there.
TEST(TagsFile, EtagsSectionsGiveTheirSizes)
{
    ScratchDir dir;
    fs::copy(tovrik::test::fixture("projects/tags"), dir.path("proj"));
    ASSERT_EQ(lister({"tags", "--etags", dir.path("proj/Tags.vbp"), "-o", dir.path("TAGS")}),
              0);
    const std::string text = tovrik::test::readBytes(dir.path("TAGS"));
    std::vector<std::string> files;
    std::size_t at = 0;
    while (at < text.size()) {
        // ASSERT, because the searches below mean nothing once the walk has lost the start of a
        // section.
        ASSERT_EQ(text.compare(at, 2, "\x0c\n"), 0) << "at " << at;
        const std::size_t comma = text.find(',', at);
        const std::size_t end = text.find('\n', comma);
        files.push_back(text.substr(at + 2, comma - at - 2));
        const std::size_t size = std::stoul(text.substr(comma + 1, end - comma - 1));
        // If the first section is proj/frmOrder.frm with a size of 120, its comma is at 19 and its
        // newline at 23, so the next section starts at 23 + 1 + 120 = 144.
        at = end + 1 + size;
        // The last section must end exactly with the text, which ends the loop. A size that is too
        // large is caught here.
        ASSERT_LE(at, text.size());
    }
    // The order counts too: the form comes first, so the sections are not sorted by name.
    EXPECT_EQ(files, (std::vector<std::string>{"proj/frmOrder.frm", "proj/clsAccount.cls",
                                               "proj/modJapan.bas"}));
    // The pattern is the line up to the name, then the name, its line and the line's offset.
    EXPECT_NE(text.find("Friend Function Audit\x7f" "Audit\x01" "18,"), std::string::npos);
    // The literal is split before the 5 because a hex escape takes every hex digit that follows:
    // "\x015" would be one character. The offset after the comma is left unchecked.
    EXPECT_NE(text.find("Public Sub 合計を表示\x7f合計を表示\x01" "5,"), std::string::npos);
}

TEST(TagsFile, KeepsTheOldFileWhenATargetIsMissingOrTheOutputIsRead)
{
    ScratchDir dir;
    const std::string tags = dir.write("tags", "old\n");
    std::string err;
    // The project does not exist, so the run fails with 1, and the tags file from before must
    // still hold its old text.
    EXPECT_EQ(lister({"tags", dir.path("none.vbp"), "-o", tags}, &err), 1);
    EXPECT_EQ(tovrik::test::readBytes(tags), "old\n");
    const std::string member = dir.write("a.bas", "Attribute VB_Name = \"a\"\r\nSub A()\r\nEnd Sub\r\n");
    // Here the output names the source file itself. Writing the tags would destroy the module, so
    // the run must refuse before it touches the file.
    EXPECT_EQ(lister({"tags", member, "-o", member}, &err), 1);
    EXPECT_NE(err.find("the output is a file the run reads"), std::string::npos) << err;
    EXPECT_EQ(tovrik::test::readBytes(member).substr(0, 9), "Attribute");
    // No target at all is a usage error, told apart from a failed run by status 2.
    EXPECT_EQ(lister({"tags"}, &err), 2);
}

struct PathCase
{
    const char *what;
    std::string path;
    std::string tagsFile;
    std::string expected;
};
std::ostream &operator<<(std::ostream &out, const PathCase &c) { return out << c.what; }

class TagPaths : public testing::TestWithParam<PathCase> {};

TEST_P(TagPaths, RelativeToTheTagsFileAbove)
{
    const PathCase &c = GetParam();
    EXPECT_EQ(tovrik::tagFilePath(c.path, c.tagsFile), c.expected);
}

// A path below the directory of the tags file loses that directory; one outside it stays absolute
// and gets no "../". Dots are resolved on both sides first: /w/x/../tags is /w/tags and
// /w/p/../q/a.bas is /w/q/a.bas, which leaves q/a.bas. An empty tags file name stands for standard
// output and leaves the path as given.
INSTANTIATE_TEST_SUITE_P(
    Paths, TagPaths,
    testing::Values(PathCase{"below", "/w/p/a.bas", "/w/tags", "p/a.bas"},
                    PathCase{"beside", "/w/a.bas", "/w/tags", "a.bas"},
                    PathCase{"dots cleaned", "/w/p/../q/a.bas", "/w/x/../tags", "q/a.bas"},
                    PathCase{"elsewhere, absolute", "/v/a.bas", "/w/tags", "/v/a.bas"},
                    PathCase{"standard output", "p/a.bas", "", "p/a.bas"},
                    PathCase{"relative, tags here", "p/a.bas", "tags", "p/a.bas"}));

} // namespace
