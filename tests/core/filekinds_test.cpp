/*
 * Checks how a path is judged before its file is opened as source: by its extension, by what
 * stands at the path, and by the first bytes of the content. The extension gives a file kind;
 * checkSourceFile turns a refusal into a code, and reportSourceRefusal turns that code into a
 * message. Files, folders, pipes and links are made in a scratch folder for each test, so the
 * suite needs a POSIX system. The path classifier and the file reader are also run over the same
 * paths, as they must agree on the error.
 */
#include "core/text/errors.h"
#include "core/project/filekinds.h"
#include "core/text/textfile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tovrik;

// A path and the extension expected from it, in upper case and with its dot.
struct ExtCase
{
    const char *path;
    const char *ext;
};
std::ostream &operator<<(std::ostream &out, const ExtCase &c) { return out << c.path; }

class ExtensionOf : public testing::TestWithParam<ExtCase> {};

TEST_P(ExtensionOf, TakesTheFileNamesLastDot)
{
    EXPECT_EQ(FileExtensionOf(GetParam().path), GetParam().ext);
}

// The last dot counts only if it is in the file name: a dot in a folder's name leaves Makefile
// with no extension. A name that ends in a dot gives "." and not an empty string. None of these
// files needs to exist, as the path alone is looked at.
INSTANTIATE_TEST_SUITE_P(Paths, ExtensionOf, testing::Values(
    ExtCase{"/prj/Form1.frm", ".FRM"},
    ExtCase{"/home/john.smith/vb/FORM1.FRM", ".FRM"},
    ExtCase{"/vb.40/release-1.2/a.bas", ".BAS"},
    ExtCase{"READ.ME.TXT", ".TXT"},
    ExtCase{"/home/john.smith/Makefile", ""},
    ExtCase{"/prj/noext", ""},
    ExtCase{"/prj/trailing.", "."},
    ExtCase{"/home/\xE6\x97\xA5\xE6\x9C\xAC/a.vbp", ".VBP"}));

struct TextCase
{
    const char *name;
    std::string file;
    std::string bytes;
    bool expected;
};
std::ostream &operator<<(std::ostream &out, const TextCase &c) { return out << c.name; }

// The content is written under the given name, since the answer depends on both.
class TextSource : public testing::TestWithParam<TextCase> {};

TEST_P(TextSource, LooksAtExtensionAndFirstByte)
{
    const auto &c = GetParam();
    test::ScratchDir dir;
    EXPECT_EQ(IsTextSource(dir.write(c.file, c.bytes)), c.expected);
}

/// 167 bytes of text with its tabs, line ends, form feeds, backspaces, DOS end and
/// double-byte characters, then n (up to 17) of them made controls that are no text, ten
/// bytes apart; the last in the final seven bytes.
std::string withControls(int n)
{
    std::string text;
    // Each round adds 16 bytes, so ten rounds and the 7 of "End Sub" make 167.
    for (int k = 0; k < 10; ++k)
        text += "Sub A()\t\r\n\x0C\x08\x1A\x81\x40\xE0";
    text += "End Sub";
    // The positions run 5, 15, 25 and so on; for k = 16 it is 165, inside the last seven bytes,
    // and k = 17 would be past the end. Position 0 is never touched, so the check of the first
    // byte can't decide these cases.
    for (int k = 0; k < n; ++k)
        text[static_cast<std::size_t>(5 + 10 * k)] = k % 2 == 0 ? '\x01' : '\x1F';
    return text;
}

// The first byte has rules of its own: a tab there refuses a file, though tabs further in are
// text, and an empty file passes. After that a NUL refuses at once, while other controls may make
// up a tenth: 1 in 10 bytes and 2 in 20 pass, 2 in 9 do not. For the 167 bytes of withControls the
// limit lies at 16.7, so 16 pass and 17 fail. The NUL at offset 4096 lies behind the part that is
// looked at.
INSTANTIATE_TEST_SUITE_P(Files, TextSource, testing::Values(
    TextCase{"form_V", "Form1.frm", "VERSION 5.00\r\n", true},
    TextCase{"tab_first", "Notes.txt", "\tx", false},
    TextCase{"cr_first", "Project1.vbp", "\r\n", true},
    TextCase{"lf_first", "a.bas", "\n", true},
    TextCase{"backspace_first", "a.bas", "\x08", true},
    TextCase{"nul_first", "a.bas", std::string(1, '\0'), false},
    TextCase{"lead_byte_low_range", "a.cls", "\x81\x40", true},
    TextCase{"halfwidth_katakana_223", "a.mak", "\xDF", true},
    TextCase{"lead_byte_high_range", "a.bas", "\xE0\x40", false},
    TextCase{"byte_127_is_in_range", "a.bas", "\x7F", true},
    TextCase{"empty_file", "a.bas", "", true},
    TextCase{"unknown_extension", "a.doc", "VERSION", false},
    TextCase{"binary_member_kind", "a.ocx", "MZ", false},
    TextCase{"no_extension", "README", "text", false},
    TextCase{"lower_case_extension", "m.Bas", "A", true},
    TextCase{"user_control", "ctlGauge.ctl", "VERSION 5.00", true},
    TextCase{"property_page", "ppg.PAG", "VERSION 5.00", true},
    TextCase{"user_document", "doc.dob", "VERSION 5.00", true},
    TextCase{"designer", "DataEnv.Dsr", "VERSION 6.00", true},
    TextCase{"user_control_binary_part", "ctlGauge.ctx", "lt", false},
    TextCase{"form_binary_part", "Form1.frx", "lt", false},
    // A binary file given a source's name: its first kilobytes tell.
    TextCase{"nul_inside", "bin.frm", "VERSION 5.00\r\n" + std::string(1, '\0') + "x", false},
    TextCase{"mostly_controls", "bin.frm", "MZ" + std::string(40, '\x01') + "text", false},
    TextCase{"a_few_controls", "a.bas", "Sub A()\x01\x02\r\nEnd Sub\r\n", true},
    TextCase{"controls_a_tenth", "a.bas", "Sub A()\r\n\x1B", true},
    TextCase{"controls_past_a_tenth", "a.bas", "Sub A()\x07\x1F", false},
    TextCase{"tabs_feeds_and_dos_end", "a.bas", "\tx\r\n\x0C\x08y\r\n\x1A", false},
    TextCase{"tabs_feeds_and_dos_end_after_text", "a.bas", "x\t\r\n\x0C\x08y\r\n\x1A", true},
    // Longer texts, read sixteen bytes at a time: the text's own controls and bytes above
    // ASCII never count, and the last few bytes count as the rest do.
    TextCase{"long_text_with_its_own_controls", "a.bas", withControls(0), true},
    TextCase{"long_text_controls_a_tenth", "a.bas", withControls(16), true},
    TextCase{"long_text_controls_past_a_tenth", "a.bas", withControls(17), false},
    TextCase{"nul_past_the_checked_start", "a.bas",
             std::string(4096, 'a') + std::string(1, '\0'), true}));

TEST(TextSourceErrors, MissingOrUnreadableIsFalse)
{
    test::ScratchDir dir;
    EXPECT_FALSE(IsTextSource(dir.path("missing.frm")));
    EXPECT_FALSE(IsTextSource(dir.path("no/such/a.frm")));
    // A folder with a source's extension: the name passes, but there is no content to read.
    std::filesystem::create_directory(dir.path("folder.frm"));
    EXPECT_FALSE(IsTextSource(dir.path("folder.frm")));
}

TEST(CheckSourceFile, ReportsWhyBeforeTheTextCheck)
{
    test::ScratchDir dir;
    dir.write("a.bas", "Sub A()\r\n");
    dir.write("a.doc", "text");
    std::filesystem::create_directory(dir.path("folder.frm"));
    // Opening a pipe to read normally waits for a writer, and none comes here. The kind of file
    // has to be known before any such open, or the test would hang.
    ASSERT_EQ(::mkfifo(dir.path("pipe.bas").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", dir.path("device.bas"));
    // The two links point at each other, so following either one never reaches a file.
    std::filesystem::create_symlink("loop2.bas", dir.path("loop1.bas"));
    std::filesystem::create_symlink("loop1.bas", dir.path("loop2.bas"));
    std::filesystem::create_symlink("nothing.bas", dir.path("dangling.bas"));
    // 304 characters, more than the 255 that common file systems allow in one name.
    const std::string longName = dir.path(std::string(300, 'n') + ".bas");
    struct Row
    {
        std::string path;
        int check;
        std::string text; ///< the message without its path line; empty for none
        const char *title;
    };
    // The order of the checks shows in the rows. missing.doc is refused for its extension although
    // it doesn't exist, so the name is judged first. A path that goes through a.bas as if it were
    // a folder gives 76, as a missing folder does, while a link to nothing gives 53, like a
    // missing file.
    const Row rows[] = {
        {dir.path("a.bas"), err::None, "", nullptr},
        {dir.path("missing.frm"), err::FileNotFound, "エラー 53: ファイルが見つかりません.", "TovriV2"},
        {dir.path("dangling.bas"), err::FileNotFound, "エラー 53: ファイルが見つかりません.",
         "TovriV2"},
        {dir.path("missing.doc"), kNotSource, kNotSourceText, kFileErrorTitle}, // the name decides
        {dir.path("no/such/a.frm"), err::PathNotFound, "エラー 76: パスが見つかりません.", "TovriV2"},
        {dir.path("a.bas/a.frm"), err::PathNotFound, "エラー 76: パスが見つかりません.", "TovriV2"},
        {dir.path("a.doc"), kNotSource, kNotSourceText, kFileErrorTitle},
        {dir.path("folder.frm"), err::PathFileAccess, "エラー 75: フォルダです.", "TovriV2"},
        {dir.path("pipe.bas"), err::PathFileAccess, "エラー 75: 通常のファイルではありません.",
         "TovriV2"},
        {dir.path("device.bas"), err::PathFileAccess, "エラー 75: 通常のファイルではありません.",
         "TovriV2"},
        {dir.path("loop1.bas"), err::PathFileAccess, "エラー 75: 通常のファイルではありません.",
         "TovriV2"},
        {longName, err::PathFileAccess, "エラー 75: ファイル名が長すぎます.", "TovriV2"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(checkSourceFile(r.path), r.check);
        // An accepted file has no refusal to report, so the row ends here.
        if (r.text.empty())
            continue;
        test::RecordingReporter reporter;
        reportSourceRefusal(r.check, r.path, reporter);
        ASSERT_EQ(reporter.messages.size(), 1u);
        EXPECT_EQ(reporter.messages[0].text, r.text + "\r\n" + r.path) << "the path on its own line";
        EXPECT_EQ(reporter.messages[0].title, r.title);
    }
}

TEST(ClassifyPath, TellsEveryKindApart)
{
    test::ScratchDir dir;
    dir.write("a.bas", "x");
    std::filesystem::create_directory(dir.path("sub"));
    ASSERT_EQ(::mkfifo(dir.path("pipe").c_str(), 0600), 0);
    // A link to itself, the shortest loop there is.
    std::filesystem::create_symlink("loop", dir.path("loop"));
    std::filesystem::create_symlink("a.bas", dir.path("link.bas"));
    const std::pair<std::string, PathKind> rows[] = {
        {dir.path("a.bas"), PathKind::Regular},
        {dir.path("link.bas"), PathKind::Regular},
        {dir.path("none"), PathKind::Missing},
        {"", PathKind::Missing},
        {dir.path("no/none"), PathKind::MissingFolder},
        {dir.path("a.bas/none"), PathKind::MissingFolder},
        {dir.path("sub"), PathKind::Folder},
        {dir.path("pipe"), PathKind::NotRegular},
        {"/dev/null", PathKind::NotRegular},
        {dir.path("loop"), PathKind::NotRegular},
        {dir.path(std::string(300, 'x')), PathKind::NameTooLong},
    };
    for (const auto &[path, kind] : rows) {
        SCOPED_TRACE(path);
        EXPECT_EQ(classifyPath(path), kind);
        // The pipe and the device are in the table too, so the reader must turn them away without
        // waiting for data.
        EXPECT_EQ(readWholeFile(path).error, errorOfPathKind(kind)) << "the reader agrees";
    }
}

TEST(CheckSourceFile, ReportsAFileThatMayNotBeRead)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads regardless of permissions";
    test::ScratchDir dir;
    const auto path = dir.write("secret.bas", "Sub A()\r\n");
    // The permissions are taken away after the write, which needs them.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ASSERT_EQ(checkSourceFile(path), err::PermissionDenied);
    test::RecordingReporter reporter;
    reportSourceRefusal(err::PermissionDenied, path, reporter);
    ASSERT_EQ(reporter.messages.size(), 1u);
    // Error 70 has no wording of its own here: the message gives the number in a general sentence,
    // then the path.
    EXPECT_EQ(reporter.messages[0].text, "エラー 70 が発生しました.\r\n" + path);
}

// Controls, property pages, documents and designers count as forms. Their binary companions, such
// as .FRX and .CTX, have no kind at all, which sets them apart from the Binary kind of libraries
// and programs.
TEST(FileKinds, MapsEveryExtension)
{
    EXPECT_EQ(fileKindOf(".FRM"), FileKind::Form);
    EXPECT_EQ(fileKindOf(".CLS"), FileKind::Class);
    EXPECT_EQ(fileKindOf(".BAS"), FileKind::Module);
    EXPECT_EQ(fileKindOf(".TXT"), FileKind::Text);
    EXPECT_EQ(fileKindOf(".MAK"), FileKind::Project);
    EXPECT_EQ(fileKindOf(".VBP"), FileKind::Project);
    for (const char *e : {".VBX", ".OCX", ".DLL", ".EXE"})
        EXPECT_EQ(fileKindOf(e), FileKind::Binary) << e;
    for (const char *e : {".CTL", ".PAG", ".DOB", ".DSR"})
        EXPECT_EQ(fileKindOf(e), FileKind::Form) << e;
    for (const char *e : {".FRX", ".CTX", ".PGX", ".DOX", ".DSX"})
        EXPECT_EQ(fileKindOf(e), FileKind::None) << e;
    EXPECT_EQ(fileKindOf(".frm"), FileKind::None) << "callers pass the upper-cased form";
}

// Unlike fileKindOf, this takes a path in any case. Only the last extension decides, so
// "x.bas.bak" has no kind, and neither has a file without an extension in a folder named
// "dir.frm".
TEST(FileKinds, OfAPathGoByItsLastExtensionInAnyCase)
{
    const std::pair<const char *, FileKind> rows[] = {
        {"/a/b/Form1.frm", FileKind::Form}, {"m.Bas", FileKind::Module},
        {"dir.frm/module", FileKind::None}, {"x.bas.bak", FileKind::None},
        {"p.vbp", FileKind::Project},       {"", FileKind::None},
    };
    for (const auto &[path, kind] : rows)
        EXPECT_EQ(fileKindOfPath(path), kind) << path;
}
