#include "core/listing/textdevice.h"
#include "core/text/errors.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovrik;
using tovrik::test::ScratchDir;

namespace {

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
    std::string name;
    bool yes = true;
    int asked = 0;
    std::vector<std::string> questions;
};

/// Files of the folder, hidden ones included: a leftover temporary file shows here.
std::vector<std::string> entries(const std::string &folder)
{
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

int save(ScriptedPrompt &prompt, std::string &savedName)
{
    TextFileDevice device(prompt);
    if (const int e = device.startJob())
        return e;
    EXPECT_EQ(device.emitLine("000001 : a", 1), 0);
    EXPECT_EQ(device.emitLine("000002 : " + std::string(3, 'b') + "\r\n  cc", 2), 0);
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

TEST(SaveListing, AbortSavesNothingAndAsksNothing)
{
    ScratchDir dir;
    ScriptedPrompt prompt;
    prompt.name = dir.path("out.txt");
    TextFileDevice device(prompt);
    ASSERT_EQ(device.startJob(), 0);
    EXPECT_EQ(device.emitLine("x", 1), 0);
    device.abortJob();
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_TRUE(entries(dir.path()).empty());
}

} // namespace
