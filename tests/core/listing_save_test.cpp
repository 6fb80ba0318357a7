/*
 * Saves listings through a TextFileDevice and checks the error returned, the name reported, the
 * bytes on disk and what is left in the folder. The helper save runs one job from startJob to
 * finishJob, with a ScriptedPrompt giving the answers. The fault cases run in a forked child,
 * which sets up a full disk, a missing folder or a file size limit, saves about 1 MB over an old
 * file and hands its verdict to the parent as an exit code.
 */
#include "core/listing/listing.h"
#include "core/listing/textdevice.h"
#include "core/programstate.h"
#include "core/text/errors.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

using namespace tovrik;
using tovrik::test::ScratchDir;

namespace {

// Binary mode lets CR LF reach the comparison unchanged. A file that cannot be opened gives an
// empty string.
std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers from fields set beforehand and records what it was asked. Left as it is, it gives an
// empty name, which saves nothing, and agrees to overwrite.
class ScriptedPrompt : public SavePrompt
{
public:
    std::string askFileName() override
    {
        ++asked;
        return name;
    }
    bool confirmOverwrite(const std::string &n) override
    {
        questions.push_back(n);
        return yes;
    }
    void refuseName(const std::string &n) override { refused.push_back(n); }
    std::string name;
    bool yes = true;
    int asked = 0;
    std::vector<std::string> questions;
    std::vector<std::string> refused;
};

using tovrik::test::entries;

// Returns 0 for a save the user declined or cancelled as well as for a real one; savedName tells
// them apart, being empty when nothing was written. When startJob fails, savedName is left as it
// was.
int save(ScriptedPrompt &prompt, std::string &savedName)
{
    TextFileDevice device(prompt);
    if (const int e = device.startJob())
        return e;
    EXPECT_EQ(test::emitJoined(device, "000001 : a"), 0);
    // The break inside this text is kept and a line end is added after its last part, so two
    // emitted texts become three lines.
    EXPECT_EQ(test::emitJoined(device, "000002 : " + std::string(3, 'b') + "\r\n  cc"), 0);
    EXPECT_EQ(device.endOfItem(), 0);
    const int e = device.finishJob();
    savedName = device.savedName();
    return e;
}

const std::string kListing = "000001 : a\r\n000002 : bbb\r\n  cc\r\n";

TEST(SaveListing, NewName)
{
    ScratchDir dir;
    ScriptedPrompt prompt;
    prompt.name = dir.path("out.txt");
    std::string saved;
    EXPECT_EQ(save(prompt, saved), 0);
    EXPECT_EQ(saved, prompt.name);
    EXPECT_EQ(slurp(prompt.name), kListing);
    EXPECT_TRUE(prompt.questions.empty());
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.txt"});
}

// The mode is set by hand to 0640 because a newly made file commonly gets 0644 (umask 022), so a
// replacement that lost the old mode would show.
TEST(SaveListing, ExistingNameYesReplacesAndKeepsTheMode)
{
    ScratchDir dir;
    ScriptedPrompt prompt;
    prompt.name = dir.write("out.txt", "old");
    ::chmod(prompt.name.c_str(), 0640);
    std::string saved;
    EXPECT_EQ(save(prompt, saved), 0);
    EXPECT_EQ(prompt.questions, std::vector<std::string>{prompt.name});
    EXPECT_EQ(slurp(prompt.name), kListing);
    struct stat st {};
    ASSERT_EQ(::stat(prompt.name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(SaveListing, ExistingNameNoSavesNothing)
{
    ScratchDir dir;
    ScriptedPrompt prompt;
    prompt.name = dir.write("out.txt", "old");
    prompt.yes = false;
    std::string saved;
    EXPECT_EQ(save(prompt, saved), 0);
    EXPECT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(slurp(prompt.name), "old");
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.txt"});
}

// asked must be 1: the prompt was reached, and its empty answer is what ended the save.
TEST(SaveListing, CancelledOrEmptyNameSavesNothing)
{
    ScratchDir dir;
    ScriptedPrompt prompt; // the input box leaves "" for both
    std::string saved;
    EXPECT_EQ(save(prompt, saved), 0);
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(entries(dir.path()).empty());
}

TEST(SaveListing, MissingFolderIs76AndWritesNothing)
{
    ScratchDir dir;
    ScriptedPrompt prompt;
    prompt.name = dir.path("no/such/out.txt");
    std::string saved;
    EXPECT_EQ(save(prompt, saved), err::PathNotFound);
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(entries(dir.path()).empty());
}

TEST(SaveListing, FolderAtTheNameIsAnError)
{
    ScratchDir dir;
    ScriptedPrompt prompt;
    prompt.name = dir.path("sub");
    std::filesystem::create_directory(prompt.name);
    std::string saved;
    EXPECT_EQ(save(prompt, saved), err::PathFileAccess);
    EXPECT_TRUE(std::filesystem::is_directory(prompt.name));
    EXPECT_TRUE(std::filesystem::is_empty(prompt.name));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"sub"});
}

TEST(SaveListing, ReadOnlyFolderKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    ScratchDir dir;
    ScriptedPrompt prompt;
    // Only the folder loses write permission, which bars making, renaming or removing entries in
    // it. The mode goes back to 0755 after the save so that its entries can be removed again.
    std::filesystem::create_directory(dir.path("ro"));
    prompt.name = dir.write("ro/out.txt", "old");
    ::chmod(dir.path("ro").c_str(), 0555);
    std::string saved;
    EXPECT_EQ(save(prompt, saved), err::PermissionDenied);
    ::chmod(dir.path("ro").c_str(), 0755);
    EXPECT_EQ(slurp(prompt.name), "old");
    EXPECT_EQ(entries(dir.path("ro")), std::vector<std::string>{"out.txt"});
}

TEST(SaveListing, FullDeviceIsReportedAndStaysADevice)
{
    // /dev/full can be opened but fails writes with ENOSPC, a full disk without filling one. The
    // device number taken here is compared afterwards to show that the node was not replaced by a
    // plain file.
    struct stat before {};
    if (::stat("/dev/full", &before) != 0 || !S_ISCHR(before.st_mode))
        GTEST_SKIP() << "no /dev/full";
    ScriptedPrompt prompt;
    prompt.name = "/dev/full";
    std::string saved;
    EXPECT_EQ(save(prompt, saved), err::DiskFull);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(prompt.questions.size(), 1u); // something exists there
    struct stat after {};
    ASSERT_EQ(::stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
}

// Renaming a new file onto the link's own name would turn the link into a plain file and leave the
// target old, so both are checked.
TEST(SaveListing, SymbolicLinkReplacesItsTargetAndStays)
{
    ScratchDir dir;
    std::filesystem::create_directory(dir.path("real"));
    const std::string target = dir.write("real/target.txt", "old");
    const std::string link = dir.path("link.txt");
    std::filesystem::create_symlink("real/target.txt", link);
    ScriptedPrompt prompt;
    prompt.name = link;
    std::string saved;
    EXPECT_EQ(save(prompt, saved), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(slurp(target), kListing);
    EXPECT_EQ(entries(dir.path("real")), std::vector<std::string>{"target.txt"});

    // A link to nothing yet: the file is made where it points.
    const std::string dangling = dir.path("new.txt");
    std::filesystem::create_symlink("real/made.txt", dangling);
    prompt.name = dangling;
    EXPECT_EQ(save(prompt, saved), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(slurp(dir.path("real/made.txt")), kListing);
}

// Neither startJob nor an emitted line asks for the name, so a job aborted here has put no
// question.
TEST(SaveListing, AbortSavesNothingAndAsksNothing)
{
    ScratchDir dir;
    ScriptedPrompt prompt;
    prompt.name = dir.path("out.txt");
    TextFileDevice device(prompt);
    ASSERT_EQ(device.startJob(), 0);
    EXPECT_EQ(test::emitJoined(device, "x"), 0);
    device.abortJob();
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_TRUE(entries(dir.path()).empty());
}

// ---- Faults while the listing is written -----------------------------------------------------

/// Where a fault is made: in a child process, so that a mount or a file size limit goes
/// with it.
enum class Fault {
    TemporaryFolderMissing, ///< TMPDIR names no folder: the system's own is used
    TemporaryFolderFull,    ///< TMPDIR on a full file system
    TargetDiskFullHalfway,  ///< the old file's file system fills while the new one is copied
    FileSizeLimit,          ///< every write stops after a few bytes (error 7, as "too large")
};

struct SaveFaultCase
{
    const char *name;
    Fault fault;
    int error; ///< 0: the listing is saved whole
    /// The lines laid out apart (a project's runs), with page headers, and added whole,
    /// rather than handed to the device line by line.
    bool laidOut = false;
};
// GoogleTest prints a parameter through this operator instead of dumping the struct's bytes.
std::ostream &operator<<(std::ostream &out, const SaveFaultCase &c)
{
    return out << c.name;
}

class SaveListingFault : public testing::TestWithParam<SaveFaultCase>
{
};

/// A private mount namespace and a small tmpfs at folder; false where that is not allowed.
bool mountSmallTmpfs(const std::string &folder, std::size_t kb)
{
    // Needs CAP_SYS_ADMIN, so for an ordinary user this commonly fails and the case is skipped.
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    // Mounts in the new namespace may still be shared with the old one; making the whole tree
    // private keeps the tmpfs from spreading back.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const std::string options = "size=" + std::to_string(kb) + "k";
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

/// Fills the file system of folder up to leave bytes free (roughly: to a block).
void fillUpTo(const std::string &folder, std::size_t leave)
{
    struct statvfs fs {};
    ::statvfs(folder.c_str(), &fs);
    // Blocks times block size gives bytes. With 262144 free and leave at 65536 the filler takes
    // 196608; when leave is not below the free space it is empty, as the unsigned subtraction
    // would wrap.
    const std::size_t free = fs.f_bavail * fs.f_frsize;
    std::ofstream(folder + "/filler", std::ios::binary)
        << std::string(free > leave ? free - leave : 0, 'f');
}

/// Runs in the child: exit codes say which check failed.
int saveUnderFault(const ScratchDir &dir, const SaveFaultCase &c)
{
    const std::string oldText = "old listing\r\n";
    std::string target = dir.path("out/out.txt");
    std::filesystem::create_directories(dir.path("out"));
    std::filesystem::create_directories(dir.path("tmp"));
    switch (c.fault) {
    case Fault::TemporaryFolderMissing:
        ::setenv("TMPDIR", dir.path("no-such-folder").c_str(), 1);
        break;
    case Fault::TemporaryFolderFull:
        if (!mountSmallTmpfs(dir.path("tmp"), 64))
            return 77;
        fillUpTo(dir.path("tmp"), 0);
        ::setenv("TMPDIR", dir.path("tmp").c_str(), 1);
        break;
    case Fault::TargetDiskFullHalfway:
        if (!mountSmallTmpfs(dir.path("out"), 256))
            return 77;
        ::setenv("TMPDIR", dir.path("tmp").c_str(), 1);
        break;
    case Fault::FileSizeLimit:
        break;
    }
    // Written after the mount, which would hide an earlier file, and before the filler and the
    // size limit, so that the old file itself is whole.
    test::writeFile(dir.path("out"), "out.txt", oldText);
    if (c.fault == Fault::TargetDiskFullHalfway)
        fillUpTo(dir.path("out"), 64 * 1024);

    // A line has 46 characters besides its number, so the text is 920000 + 88890 = 1008890 bytes,
    // more than any of the limits set here leaves room for.
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "Line " + std::to_string(i) + " of a listing too long for what is left\r\n";
    // Passing the limit raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, the write fails with EFBIG and the device can report it. Only the soft limit is
    // lowered.
    if (c.fault == Fault::FileSizeLimit) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ProgramState state;
    test::RecordingReporter reporter;
    ScriptedPrompt prompt;
    prompt.name = target;
    TextFileDevice device(prompt);
    // The lines are laid out in a second device, run, made once the job has started. takeGroups
    // adds them to the first device, and that one is saved.
    if (c.laidOut) {
        ListingJob job;
        job.pageHeader = true;
        job.pageLines = 60;
        device.prepareJob(job);
        if (device.startJob() != 0)
            return 7;
        const std::unique_ptr<TextFileDevice> run = device.laidOutApart();
        ListingItemInfo item;
        item.memberStart = true;
        item.titleUtf8 = "p.vbp";
        run->prepareItem(item);
        // at is the start of a line: the first ends at the CR at 45, the next starts at 47. The
        // text must end in LF, so that at finally becomes text.size(); otherwise npos + 1 would be
        // 0 and the loop would start over.
        for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
            if (test::emitJoined(*run, text.substr(at, text.find('\r', at) - at)) != 0)
                return 8;
        }
        // The scratch file fails when the run is added, the saved file when it is saved.
        int e = device.takeGroups(*run);
        if (e == 0)
            e = device.finishJob();
        else
            device.abortJob();
        // An exit status keeps only eight bits, so the error is cut to two digits: 76 leaves as
        // 86, and 0 where an error was expected leaves as 10.
        if (e != c.error)
            return 10 + (e % 100);
        // Page headers add to the text, so its size is only a lower bound for the saved file.
        // After an error the old bytes must match exactly.
        if (c.error == 0 ? slurp(target).size() < text.size() : slurp(target) != oldText)
            return 5;
        return entries(dir.path("out")).size() == (c.fault == Fault::TargetDiskFullHalfway ? 2u : 1u)
                   ? 0
                   : 6;
    }
    ListingHost host;
    // PrintListing runs the whole job on the device here. A failure must bring exactly one
    // message, the text belonging to the error, and a success none.
    const ListingOutcome out =
        PrintListing({state.options, state.printer, state.ListingBusy, state.ListingCancel,
                      state.listingStyle},
                     {text}, ModeText, nullptr, device, host, reporter);
    if (out.error != c.error)
        return 10 + (out.error % 100);
    if (c.error == 0) {
        if (reporter.messages.size() != 0 || slurp(target).size() < text.size())
            return 3;
    } else {
        if (out.status != ListingStatus::Failed || reporter.messages.size() != 1 ||
            reporter.messages[0].text != readerErrorText(c.error))
            return 4;
        if (slurp(target) != oldText)
            return 5;
    }
    // filler is pushed last but sorts first; the sort gives the order the names from entries must
    // have to match.
    std::vector<std::string> expected{"out.txt"};
    if (c.fault == Fault::TargetDiskFullHalfway)
        expected.push_back("filler");
    std::sort(expected.begin(), expected.end());
    if (entries(dir.path("out")) != expected)
        return 6;
    return 0;
}

TEST_P(SaveListingFault, OldFileIntactMessageShownNothingLeft)
{
    const auto &c = GetParam();
    ScratchDir dir;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // _Exit runs no destructors or exit handlers, so the child does not tear down its copy of dir,
    // which the parent still uses, or go on as a second test run.
    if (pid == 0)
        std::_Exit(saveUnderFault(dir, c));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit code to read and fails here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private mount of a small file system here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 + n: error n; 3: not saved whole; 4: no message;"
                                         " 5: old file changed; 6: files left over; 7, 8: a device step failed";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveListingFault,
    testing::Values(
        SaveFaultCase{"temporary_folder_missing", Fault::TemporaryFolderMissing, 0},
        SaveFaultCase{"temporary_folder_full", Fault::TemporaryFolderFull, err::DiskFull},
        SaveFaultCase{"target_disk_full_halfway", Fault::TargetDiskFullHalfway, err::DiskFull},
        SaveFaultCase{"file_size_limit", Fault::FileSizeLimit, err::OutOfMemory},
        SaveFaultCase{"laid_out", Fault::TemporaryFolderMissing, 0, true},
        SaveFaultCase{"laid_out_target_disk_full_halfway", Fault::TargetDiskFullHalfway,
                      err::DiskFull, true},
        SaveFaultCase{"laid_out_file_size_limit", Fault::FileSizeLimit, err::OutOfMemory,
                      true}));

} // namespace
