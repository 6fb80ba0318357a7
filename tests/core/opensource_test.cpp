/*
 * Opens source files of different kinds and checks what comes back: the status, the error number,
 * the procedure table and the one message, if any, that the user is told. The parameterised cases
 * put bytes into a scratch folder, call openSourceFile with sorting off and compare the names in
 * the order the table gives them. A separate test turns sorting on and checks the line and comment
 * counts.
 */
#include "core/programstate.h"
#include "core/project/filekinds.h"
#include "core/source/opensource.h"
#include "core/text/errors.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tovrik;

namespace {

struct OpenCase
{
    const char *name;
    std::string file;     ///< written into the scratch folder unless empty
    // Left empty, no file is written, so the path points at nothing: this is how the missing case
    // is made.
    std::string bytes;
    OpenStatus status;
    int error;
    std::vector<std::string> names; ///< the table's names when opened
    const char *message;  ///< nullptr: nothing reported
};
std::ostream &operator<<(std::ostream &out, const OpenCase &c) { return out << c.name; }

// B stands before A so that file order and sorted order differ.
const std::string kTwo = test::crlf({"Sub B()", "End Sub", "Sub A()", "End Sub"});
const std::string kDecl = std::string(kDeclareSectionName);
const std::string kObject = std::string(kObjectDefinitionName);

class OpenSource : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenSource, ChecksThenScans)
{
    const auto &c = GetParam();
    test::ScratchDir dir;
    std::string path = c.file.empty() ? std::string() : dir.path(c.file);
    if (!c.bytes.empty())
        dir.write(c.file, c.bytes);
    OptionSettings options;
    // With sorting off the names must come in file order, B and then A.
    options.ProcSort = false;
    test::RecordingReporter reporter;
    const OpenedSource opened = openSourceFile(path, options, reporter);
    EXPECT_EQ(opened.status, c.status);
    EXPECT_EQ(opened.error, c.error);
    std::vector<std::string> names;
    for (const ProcEntry &e : opened.table)
        names.emplace_back(e.Name);
    // A refused or empty path still gives a table of one entry, with an empty name, not a table of
    // none.
    EXPECT_EQ(names, c.names);
    if (c.message) {
        ASSERT_EQ(reporter.messages.size(), 1u);
        // Every message about a file names it on a line of its own.
        const std::string named = path.empty() ? c.message : c.message + ("\r\n" + path);
        EXPECT_EQ(reporter.messages[0].text, named);
    } else {
        EXPECT_TRUE(reporter.messages.empty());
    }
    EXPECT_EQ(reporter.depth, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenSource,
    testing::Values(
        OpenCase{"empty path", "", "", OpenStatus::NoFile, 0, {""}, "ファイルを選択してください。"},
        OpenCase{"missing", "gone.bas", "", OpenStatus::Refused, err::FileNotFound, {""},
                 "エラー 53: ファイルが見つかりません."},
        OpenCase{"no source by name", "a.doc", "Sub A()\r\n", OpenStatus::Refused, kNotSource,
                 {""}, kNotSourceText},
        OpenCase{"binary", "b.bas", std::string("\x01\x02", 2), OpenStatus::Refused,
                 kNotSource, {""}, kNotSourceText},
        // The kind is the path's: a module has no object definition, a form has one.
        OpenCase{"module", "m.bas", kTwo, OpenStatus::Opened, 0, {kDecl, "B", "A"}, nullptr},
        OpenCase{"form", "f.FRM", kTwo, OpenStatus::Opened, 0, {kObject, kDecl, "B", "A"},
                 nullptr}),
    [](const auto &info) {
        // GoogleTest takes only letters, digits and underscores in a test name, so "empty path"
        // becomes "empty_path".
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(OpenSourceFile, SortsAsTheOptionsSayAndCounts)
{
    test::ScratchDir dir;
    const std::string path = dir.write("m.bas", kTwo + "' note\r\n");
    test::RecordingReporter reporter;
    OptionSettings options;
    options.ProcSort = true;
    const OpenedSource opened = openSourceFile(path, options, reporter);
    ASSERT_TRUE(opened.ok());
    ASSERT_EQ(opened.table.size(), 3u);
    // Entry 0 is the declarations, which sorting leaves in front; A then comes before B although
    // the file has B first.
    EXPECT_EQ(opened.table[1].Name, "A");
    // Four lines from kTwo and the note make five, and only the note is a comment.
    EXPECT_EQ(opened.lineCount, 5);
    EXPECT_EQ(opened.commentCount, 1);
}

} // namespace
