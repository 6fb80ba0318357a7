/*
 * Checks the helpers for choosing and reading files: filter texts and patterns, drives from a
 * mount table, folder listings and windows of a temporary file. The filter tests and most drive
 * tests work on plain strings. The FolderTree tests build a tree in a scratch directory, send it
 * through readFolder and buildFolderLists and compare the two lists. The ScratchRead tests put a
 * known pattern into a PrivateTempFile and lend its descriptor to ScratchReader, so the file has
 * to outlive the reader.
 */
#include "core/files/drives.h"
#include "core/files/filetypes.h"
#include "core/files/folderlists.h"
#include "core/files/safefile.h"
#include "core/text/codec.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

using namespace tovrik;

TEST(FileTypes, SevenEntriesPaddedToTenColumnsWithTheirPatterns)
{
    const std::vector<std::string> expected = {
        "VB ﾌｧｲﾙ   (*.FRM;*.BAS;*.TXT;*.MAK;*.VBP;*.CLS)",
        "ﾌｫｰﾑ      (*.FRM)",
        "ﾓｼﾞｭｰﾙ    (*.BAS)",
        "ｸﾗｽﾓｼﾞｭｰﾙ (*.CLS)",
        "ﾃｷｽﾄ      (*.TXT)",
        "ﾌﾟﾛｼﾞｪｸﾄ  (*.MAK;*.VBP)",
        "全てのﾌｧｲﾙ(*.*)",
    };
    const auto entries = fileTypeEntries();
    ASSERT_EQ(entries, expected);
    // The column counts CP932 bytes, where a half-width kana takes one and a full-width character
    // two: 全てのﾌｧｲﾙ is 3 * 2 + 4 = 10 and needs no padding. In UTF-8 the same text has 21 bytes,
    // hence the conversion before find.
    for (const auto &e : entries)
        EXPECT_EQ(utf8ToCp932(e).find('('), 10u) << e;
}

TEST(FileTypes, FilterIsTheTextInsideTheParentheses)
{
    EXPECT_EQ(FilterFromType("ﾌﾟﾛｼﾞｪｸﾄ  (*.MAK;*.VBP)"), "*.MAK;*.VBP");
    EXPECT_EQ(FilterFromType("全てのﾌｧｲﾙ(*.*)"), "*.*");
    // The last character goes, whatever it is; the first "(" starts the filter.
    EXPECT_EQ(FilterFromType("a(b(c)d"), "b(c)");
    EXPECT_EQ(FilterFromType("no parenthesis"), "");
    EXPECT_EQ(FilterFromType("x("), "");
}

TEST(FileTypes, FormPatternsTakeTheFormLikeSourcesAlong)
{
    EXPECT_EQ(patternsOf("*.FRM;*.BAS"),
              (std::vector<std::string>{"*.FRM", "*.BAS", "*.CTL", "*.PAG", "*.DOB", "*.DSR"}));
    EXPECT_EQ(patternsOf("*.MAK; *.VBP"), (std::vector<std::string>{"*.MAK", "*.VBP"}));
    EXPECT_TRUE(patternsOf("").empty());
}

struct MatchCase
{
    const char *filter;
    const char *name;
    bool match;
};
std::ostream &operator<<(std::ostream &out, const MatchCase &c)
{
    return out << c.filter << " ~ " << c.name;
}

class PatternMatch : public testing::TestWithParam<MatchCase> {};

// Each filter goes through patternsOf first, so the *.FRM cases also see the patterns it adds:
// ctl1.ctl matches *.FRM but not *.BAS. A pattern has to cover the whole name, which keeps
// form1.frm.bak out.
TEST_P(PatternMatch, IgnoresLetterCase)
{
    const auto &c = GetParam();
    EXPECT_EQ(matchesPatterns(c.name, patternsOf(c.filter)), c.match);
}

INSTANTIATE_TEST_SUITE_P(Names, PatternMatch, testing::Values(
    MatchCase{"*.FRM", "form1.frm", true},
    MatchCase{"*.FRM", "Form1.Frm", true},
    MatchCase{"*.FRM", "form1.frx", false},
    MatchCase{"*.FRM", "form1.frm.bak", false},
    MatchCase{"*.FRM", "ctl1.ctl", true},
    MatchCase{"*.FRM", "doc.DOB", true},
    MatchCase{"*.BAS", "ctl1.ctl", false},
    MatchCase{"*.MAK;*.VBP", "p.vbp", true},
    MatchCase{"*.MAK;*.VBP", "p.vbw", false},
    MatchCase{"*.*", "README", true},
    MatchCase{"*.*", "a.b.c", true},
    MatchCase{"*.TXT", "表.txt", true},
    MatchCase{"?.BAS", "a.bas", true},
    MatchCase{"?.BAS", "ab.bas", false}));

TEST(FileTypes, PathInFolderHasOneSeparator)
{
    EXPECT_EQ(pathInFolder("/prj", "FORM1.FRM"), "/prj/FORM1.FRM");
    EXPECT_EQ(pathInFolder("/prj/", "FORM1.FRM"), "/prj/FORM1.FRM");
    EXPECT_EQ(pathInFolder("/", kPlaceholderName), "/work.cps");
    EXPECT_EQ(pathInFolder("  /prj  ", "a.bas"), "/prj/a.bas");
}

TEST(Drives, RootHomeAndUserVolumesOnly)
{
    // A mount table writes a blank in a path as the octal escape \040. The lines to be left out
    // are the system mounts, the snap image, the USB stick's second entry and the one without a
    // mount point.
    const std::string mounts =
        "/dev/sda1 / ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "tmpfs /run/user/1000 tmpfs rw 0 0\n"
        "/dev/sdb1 /media/user/USB\\040STICK vfat rw 0 0\n"
        "/dev/sr0 /run/media/user/CDROM iso9660 ro 0 0\n"
        "server:/export /srv/nfs nfs4 rw 0 0\n"
        "//nas/share /mnt/share cifs rw 0 0\n"
        "/dev/loop0 /snap/core/1 squashfs ro 0 0\n"
        "/dev/sdb1 /media/user/USB\\040STICK vfat rw 0 0\n"
        "garbage\n";
    // Home stands in no line of the table; it comes from the second argument, without its trailing
    // slash, right after the root.
    EXPECT_EQ(drivesFromMounts(mounts, "/home/user/"),
              (std::vector<std::string>{"/", "/home/user", "/media/user/USB STICK",
                                        "/run/media/user/CDROM", "/srv/nfs", "/mnt/share"}));
    EXPECT_EQ(drivesFromMounts("", "/"), (std::vector<std::string>{"/"}));
}

TEST(Drives, CurrentDriveHasTheLongestRootPrefix)
{
    const std::vector<std::string> roots{"/", "/home/u", "/home/u/net"};
    EXPECT_EQ(currentDriveIndex(roots, "/usr/share"), 0u);
    EXPECT_EQ(currentDriveIndex(roots, "/home/u"), 1u);
    EXPECT_EQ(currentDriveIndex(roots, "/home/u/src"), 1u);
    EXPECT_EQ(currentDriveIndex(roots, "/home/u/net/x"), 2u);
    EXPECT_EQ(currentDriveIndex(roots, "/home/user2"), 0u); // whole components only
    EXPECT_TRUE(isDriveRoot(roots, "/home/u"));
    EXPECT_FALSE(isDriveRoot(roots, "/home"));
    // Home is a shortcut: from it the way leads up, as from any folder.
    EXPECT_FALSE(isTopOfDrive(roots, "/home/u", "/home/u/"));
    EXPECT_TRUE(isTopOfDrive(roots, "/home/u/net", "/home/u"));
    EXPECT_TRUE(isTopOfDrive(roots, "/", "/home/u"));
    EXPECT_TRUE(isTopOfDrive({"/"}, "/", "/"));
    EXPECT_FALSE(isTopOfDrive(roots, "/home", "/home/u"));
}

// The result is an error number, 0 for a folder that can be used. The path "gone" is never created
// in the scratch directory, so it gives 68.
TEST(Drives, GoneDriveIsNotReady)
{
    test::ScratchDir dir;
    EXPECT_EQ(checkDrive(dir.path()), 0);
    EXPECT_EQ(checkDrive(dir.path("gone")), 68);
    EXPECT_EQ(driveNotReadyText("/media/u/USB"),
              "エラー 68: /media/u/USB ドライブの準備ができていません.");
}

class FolderTree : public testing::Test
{
protected:
    void mkdir(const std::string &name) { std::filesystem::create_directories(dir.path(name)); }
    // Builds both lists for a folder below the scratch directory, with first as the opening entry
    // of dirs. A failed read is reported by EXPECT, since the fatal ASSERT macros don't compile in
    // a function that returns a value.
    FolderLists lists(const std::string &name, std::string_view first)
    {
        const FolderRead read = readFolder(dir.path(name));
        EXPECT_TRUE(read.ok()) << read.error;
        return buildFolderLists(read.entries, first);
    }
    test::ScratchDir dir;
};

TEST_F(FolderTree, RootWithOnlyFilesListsJustItsPath)
{
    dir.write("FORM1.FRM", "VERSION 2.00\r\n");
    const auto l = lists("", dir.path());
    EXPECT_EQ(l.dirs, (std::vector<std::string>{dir.path()}));
    EXPECT_EQ(l.files, (std::vector<std::string>{"FORM1.FRM"}));
}

TEST_F(FolderTree, OneSubfolderTakesTheLastGlyph)
{
    mkdir("sub");
    EXPECT_EQ(lists("", "/r").dirs, (std::vector<std::string>{"/r", "└sub"}));
}

// Plain byte order would put B and C before a. The closing glyph goes to the last folder in sorted
// order, and the hidden one takes no place.
TEST_F(FolderTree, SubfoldersSortIgnoringCaseAfterTheParent)
{
    for (const char *d : {"w/B", "w/a", "w/C", "w/.hidden"})
        mkdir(d);
    EXPECT_EQ(lists("w", kParentEntry).dirs,
              (std::vector<std::string>{"[..]", "├a", "├B", "└C"}));
}

TEST_F(FolderTree, OnlySourcesAndProjectsAreListed)
{
    for (const char *f : {"PROJ.MAK", "NOTES.TXT", "MOD1.BAS", "FORM1.FRM", ".hidden.bas", "README"})
        dir.write(f, "x");
    EXPECT_EQ(lists("", kParentEntry).files,
              (std::vector<std::string>{"FORM1.FRM", "MOD1.BAS", "PROJ.MAK"}));
}

TEST_F(FolderTree, EmptyFolderStillOffersItsFirstEntry)
{
    mkdir("empty");
    const auto l = lists("empty", kParentEntry);
    EXPECT_EQ(l.dirs, (std::vector<std::string>{"[..]"}));
    EXPECT_TRUE(l.files.empty());
}

// The bytes FF and FE can't occur in UTF-8; the name must come back unchanged, or it would no
// longer lead to the file.
TEST_F(FolderTree, NonUtf8NamesAreKeptAsBytes)
{
    const std::string name = "\xff\xfe.bas";
    dir.write(name, "x");
    EXPECT_EQ(lists("", kParentEntry).files, (std::vector<std::string>{name}));
}

TEST_F(FolderTree, MissingAndUnreadableFoldersSaySo)
{
    EXPECT_EQ(readFolder(dir.path("gone")).error, 76);
    dir.write("file.bas", "x");
    EXPECT_EQ(readFolder(dir.path("file.bas")).error, 76);
    // Permission bits don't hold back root, so the refusal below can't be provoked; the checks
    // above have already run.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    mkdir("locked");
    chmod(dir.path("locked").c_str(), 0);
    const FolderRead read = readFolder(dir.path("locked"));
    chmod(dir.path("locked").c_str(), 0755);
    EXPECT_EQ(read.error, 70);
}

// The glyph goes as one whole character, three bytes in UTF-8. The root is its own parent, so
// going up repeatedly ends there.
TEST(FolderEntries, GlyphAndParent)
{
    EXPECT_EQ(folderOfEntry("├sub"), "sub");
    EXPECT_EQ(folderOfEntry("└表"), "表");
    EXPECT_EQ(folderOfEntry("plain"), "plain");
    EXPECT_EQ(parentFolder("/a/b"), "/a");
    EXPECT_EQ(parentFolder("/a/b/"), "/a");
    EXPECT_EQ(parentFolder("/a"), "/");
    EXPECT_EQ(parentFolder("/"), "/");
}

namespace {

/// A scratch file of size bytes: zeros (sparse) but for a byte made from its offset at every
/// 4096th byte and at the last, so that a window read from the wrong place shows.
struct ScratchCase
{
    const char *name;
    std::uint64_t size;
    bool mapped;
};

class ScratchRead : public testing::TestWithParam<ScratchCase>
{
};

// Serves both writing and checking, so no copy of the expected content is needed. The + 1 gives
// offset 0 the byte 1 instead of a zero that would look like the sparse rest.
char scratchByteAt(std::uint64_t at, std::uint64_t size)
{
    return at % 4096 == 0 || at + 1 == size ? static_cast<char>((at * 7 + 1) & 0xFF) : '\0';
}

} // namespace

TEST_P(ScratchRead, GivesEveryByteOnceInOrder)
{
    const ScratchCase &c = GetParam();
    PrivateTempFile file;
    ASSERT_EQ(file.open(), 0);
    ASSERT_EQ(::ftruncate(file.fd(), static_cast<off_t>(c.size)), 0);
    std::vector<std::uint64_t> marks;
    // For 12305 bytes the marks are 0, 4096, 8192, 12288 and the last offset, 12304. With size 1
    // offset 0 is listed twice, which just writes the same byte again.
    for (std::uint64_t at = 0; at < c.size; at += 4096)
        marks.push_back(at);
    if (c.size > 0)
        marks.push_back(c.size - 1);
    for (const std::uint64_t at : marks) {
        const char m = scratchByteAt(at, c.size);
        ASSERT_EQ(::pwrite(file.fd(), &m, 1, static_cast<off_t>(at)), 1);
    }

    ScratchReader reader(file.fd(), c.size, c.mapped);
    std::uint64_t at = 0;
    std::size_t wrong = 0;
    for (;;) {
        std::string_view window;
        // 0 means success, and an empty window then means the end. A failure has to leave the loop
        // here, as that end might never come.
        ASSERT_EQ(reader.next(window), 0) << "at " << at;
        if (window.empty())
            break;
        // The offset runs on across the windows, so a lost or repeated piece shows in the final
        // total. Mismatches are counted, not reported singly, since the largest case has over 1.3
        // million bytes.
        for (std::size_t k = 0; k < window.size(); ++k, ++at)
            wrong += window[k] != scratchByteAt(at, c.size) ? 1 : 0;
    }
    EXPECT_EQ(at, c.size);
    EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ScratchRead,
    testing::Values(ScratchCase{"empty", 0, true}, ScratchCase{"one_byte", 1, true},
                    ScratchCase{"a_few_pages", 3 * 4096 + 17, true},
                    ScratchCase{"one_window", 256 * 1024, true},
                    ScratchCase{"windows_and_a_piece", 5 * 256 * 1024 + 4099, true},
                    ScratchCase{"read_a_few_pages", 3 * 4096 + 17, false},
                    ScratchCase{"read_past_a_read_step", 256 * 1024 * 2 + 5, false}),
    [](const testing::TestParamInfo<ScratchCase> &info) { return std::string(info.param.name); });

// The reader is told 5000 bytes while the file has 100. In a mapping with 4096-byte pages the
// second page would lie wholly past the end, and touching it raises SIGBUS; the shortfall has to
// come back as EIO before any byte is handed out.
TEST(ScratchRead, AFileShorterThanWrittenFailsWithoutReadingPastItsEnd)
{
    for (const bool mapped : {true, false}) {
        PrivateTempFile file;
        ASSERT_EQ(file.open(), 0);
        ASSERT_EQ(::ftruncate(file.fd(), 100), 0);
        ScratchReader reader(file.fd(), 5000, mapped);
        std::string_view window;
        EXPECT_EQ(reader.next(window), EIO) << mapped;
        EXPECT_TRUE(window.empty());
    }
}
