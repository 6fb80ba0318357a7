// A listing stopped by a signal while it replaces its target leaves the old target and no
// file beside it.

#include "cli/lister.h"
#include "tests/support/spawn.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

struct SignalCase
{
    const char *name;
    int signal;
};
// GoogleTest prints parameters through this operator, so a failure shows the signal's name instead
// of raw bytes.
std::ostream &operator<<(std::ostream &out, const SignalCase &c)
{
    return out << c.name;
}

/// The names in folder that start with prefix.
std::vector<std::string> startingWith(const std::string &folder, const std::string &prefix)
{
    std::vector<std::string> names;
    // With an error code, a folder that cannot be opened gives an end iterator, hence an empty
    // result instead of an exception.
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(prefix))
            names.push_back(name);
    }
    return names;
}

class ListingSignal : public testing::TestWithParam<SignalCase>
{
};

TEST_P(ListingSignal, WhileReplacingLeavesNothingBesideAndKeepsTheTarget)
{
    tovrik::test::ScratchDir dir;
    std::string text;
    // About 6.9 million bytes of source, so that writing the result lasts long enough for the
    // polling below to see it.
    for (int i = 0; i < 200000; ++i)
        text += "Sub a" + std::to_string(i) + "()\r\n    x = 1\r\nEnd Sub\r\n";
    const std::string source = dir.write("big.bas", text);
    const std::string keep = dir.write("keep.txt", "old listing\n");
    // The leading dot keeps this prefix from matching keep.txt itself.
    const std::string beside = ".keep.txt.tovrik-";

    // The replacement takes a few milliseconds at the end of the run: wait for its file to
    // appear, then signal. A run that ends first is tried again.
    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
        const pid_t pid = tovrik::test::startChild(
            {tovrik::test::builtProgram(TOVRIK_LIST_BINARY), "listing", source, "--all", "--no-sort", "-o", keep},
            "/dev/null", "/dev/null");
        ASSERT_GT(pid, 0);
        int status = 0;
        // Each round looks for the file first and then asks, without blocking, whether the child
        // has ended. The child is reaped only by waitpid here, so its number cannot pass to
        // another process before the signal is sent.
        for (;;) {
            if (!startingWith(dir.path(), beside).empty()) {
                ::kill(pid, GetParam().signal);
                caught = true;
                break;
            }
            if (::waitpid(pid, &status, WNOHANG) == pid)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        if (caught) {
            // Reached only when the loop has not reaped the child; the other way out of the loop
            // has already collected its status.
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            // Too late is possible: the rename went through and the run finished.
            if (WIFSIGNALED(status)) {
                // The run must die of the signal itself; ending with an ordinary exit code would
                // not count as signalled.
                EXPECT_EQ(WTERMSIG(status), GetParam().signal);
                EXPECT_EQ(tovrik::test::readBytes(keep), "old listing\n");
            }
        } else {
            // A run that finished has replaced the target, so the old text is put back for the
            // next attempt.
            dir.write("keep.txt", "old listing\n");
        }
    }
    ASSERT_TRUE(caught) << "the run never showed its file beside the target";
    // This holds whether the run was stopped or finished, as a completed rename also takes the
    // file away from beside the target.
    EXPECT_EQ(startingWith(dir.path(), beside), std::vector<std::string>{});
}

// SIGKILL cannot be caught, so the program gets no chance to clean up; whatever it has created by
// then would stay visible in the folders checked at the end.
TEST(PdfHelper, KilledLeavesNoScratchFile)
{
    const std::string helper =
        tovrik::test::builtProgram(
            (std::filesystem::path(TOVRIK_LIST_BINARY).parent_path() / "tovrik-list-pdf").string());
    if (!std::filesystem::exists(helper))
        GTEST_SKIP() << "built without the Qt program";
    tovrik::test::ScratchDir dir;
    tovrik::test::ScratchDir temp;
    tovrik::test::ScratchDir runtime; // Qt makes one in the temporary folder without it
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "Sub a" + std::to_string(i) + "()\r\n    x = 1\r\nEnd Sub\r\n";
    const std::string source = dir.write("big.bas", text);
    const std::string keep = dir.write("keep.pdf", "old");
    // env sets the variables for the child alone and then becomes the helper under the same
    // process number, so the kill reaches the helper directly.
    const pid_t pid = tovrik::test::startChild({"/usr/bin/env", "TMPDIR=" + temp.path(),
                                                "XDG_RUNTIME_DIR=" + runtime.path(), helper,
                                                "listing", source, "--all", "--pdf", keep},
                                               "/dev/null", "/dev/null");
    ASSERT_GT(pid, 0);
    // Well into the pages, which take seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A run that finished early would prove nothing, so it fails the test instead of passing it.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    EXPECT_EQ(tovrik::test::entries(temp.path()), std::vector<std::string>{});
    EXPECT_EQ(tovrik::test::entries(dir.path()), (std::vector<std::string>{"big.bas", "keep.pdf"}));
    EXPECT_EQ(tovrik::test::readBytes(keep), "old");
}

// The test body runs once for each of these signals, all of which a program can catch.
INSTANTIATE_TEST_SUITE_P(Signals, ListingSignal,
                         testing::Values(SignalCase{"SIGINT", SIGINT},
                                         SignalCase{"SIGTERM", SIGTERM},
                                         SignalCase{"SIGHUP", SIGHUP}));

} // namespace
