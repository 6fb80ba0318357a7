// tovrik-list with too little memory: whichever allocation fails, the user is told error 7
// and the program ends as a failed command, never with an abort or a library's message.

#include "cli/lister.h"
#include "tests/support/spawn.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TOVRIK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVRIK_ASAN 1
#endif
#endif

namespace {

/// The files, made once: a scan of each needs far more than the limits below leave.
class HugeFiles
{
public:
    HugeFiles()
    {
        std::string many;
        for (int i = 0; i < 400000; ++i)
            many += "Sub a" + std::to_string(i % 7) + "()\r\nEnd Sub\r\n";
        m_dir.write("many.bas", many);
        std::string members;
        for (int i = 0; i < 200000; ++i)
            members += "Module=M" + std::to_string(i) + "; m" + std::to_string(i) + ".bas\r\n";
        m_dir.write("many.vbp", members);
        // Sparse: 96 MB that cost no disk, text as far as the text check reads.
        const std::string sparse = m_dir.write("sparse.bas", std::string(8192, 'A'));
        std::filesystem::resize_file(sparse, std::uintmax_t{96} << 20);
    }
    std::string path(const std::string &name) const { return m_dir.path(name); }

private:
    tovrik::test::ScratchDir m_dir;
};

const HugeFiles &files()
{
    static const HugeFiles made;
    return made;
}

struct LimitCase
{
    const char *name;
    std::vector<std::string> args; ///< "@name" stands for that file's path
    long limitMb;
    /// Enough memory may be left to finish; either way, never an abort.
    bool mayFinish = false;
};
std::ostream &operator<<(std::ostream &out, const LimitCase &c)
{
    return out << c.name;
}

class OutOfMemory : public testing::TestWithParam<LimitCase>
{
};

TEST_P(OutOfMemory, IsError7AndAFailedCommand)
{
#ifdef TOVRIK_ASAN
    GTEST_SKIP() << "the address sanitizer needs more address space than any limit";
#endif
    const auto &c = GetParam();
    std::vector<std::string> argv{
        "/bin/sh", "-c", "ulimit -v " + std::to_string(c.limitMb * 1024) + " && exec \"$0\" \"$@\"",
        tovrik::test::builtProgram(TOVRIK_LIST_BINARY)};
    for (const std::string &a : c.args)
        argv.push_back(a.starts_with("@") ? files().path(a.substr(1)) : a);
    tovrik::test::ScratchDir out;
    const auto run = tovrik::test::runChild(argv, "/dev/null", out.path("err"));
    const std::string err = tovrik::test::readBytes(out.path("err"));
    if (c.mayFinish && run.status == tovrik::exitcode::Done) {
        EXPECT_EQ(err, "");
        return;
    }
    EXPECT_EQ(run.status, tovrik::exitcode::Failed);
    // A reader names the file on the line after; memory the command itself lacked, none.
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), "エラー 7 が発生しました.\n");
    const std::string rest = err.substr(err.find('\n') + 1);
    EXPECT_TRUE(rest.empty() || (rest.starts_with("/") && rest.find('\n') == rest.size() - 1))
        << err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, OutOfMemory,
    testing::Values(LimitCase{"scan_of_400000_procedures", {"scan", "@many.bas"}, 12},
                    LimitCase{"show_of_a_96_MB_file", {"show", "@sparse.bas", "<"}, 48},
                    LimitCase{
                        "list_print_of_400000_entries", {"listing", "@many.bas", "--list"}, 16},
                    // The command's own list of the names, past what the core guards.
                    LimitCase{"listing_of_every_procedure", {"listing", "@many.bas", "--all"}, 24},
                    LimitCase{"project_of_200000_members", {"project", "@many.vbp"}, 24},
                    // Freeing a large JSON array allocates: it once aborted from a destructor.
                    LimitCase{"json_scan", {"scan", "@many.bas", "--json"}, 64, true},
                    LimitCase{"json_project", {"project", "@many.vbp", "--json"}, 64, true}));

/// A module with a 24 MB line after its one procedure: more than the limit below lets any
/// reader hold, so reading it fails for memory however the listing reads it.
std::string oneLongLine(const tovrik::test::ScratchDir &dir, const std::string &name)
{
    std::string text = "Sub A()\r\nEnd Sub\r\n' ";
    text.append(24u << 20, 'x');
    text += "\r\n";
    return dir.write(name, text);
}

/// tovrik-list with argv under a limit of limitMb, stderr to err.
tovrik::test::ChildRun runLimited(long limitMb, const std::vector<std::string> &args,
                                  const std::string &err)
{
    std::vector<std::string> argv{
        "/bin/sh", "-c", "ulimit -v " + std::to_string(limitMb * 1024) + " && exec \"$0\" \"$@\"",
        tovrik::test::builtProgram(TOVRIK_LIST_BINARY)};
    argv.insert(argv.end(), args.begin(), args.end());
    return tovrik::test::runChild(argv, "/dev/null", err);
}

TEST(ListingOutOfMemory, ReadFailureKeepsTheTargetAndIsStatusOne)
{
    if (tovrik::test::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer needs more address space than any limit";
    tovrik::test::ScratchDir dir;
    const std::string source = oneLongLine(dir, "lines.bas");
    const std::string keep = dir.write("keep.txt", "old listing\n");
    tovrik::test::ScratchDir out;
    const auto run = runLimited(12, {"listing", source, "--all", "-o", keep}, out.path("err"));
    EXPECT_EQ(run.status, tovrik::exitcode::Failed);
    EXPECT_EQ(tovrik::test::readBytes(out.path("err")),
              "エラー 7 が発生しました.\n" + source + "\n");
    EXPECT_EQ(tovrik::test::readBytes(keep), "old listing\n");
    EXPECT_EQ(tovrik::test::entries(dir.path()), (std::vector<std::string>{"keep.txt", "lines.bas"}));
}

TEST(ListingOutOfMemory, ProjectMemberThatCannotBeReadIsNamedOnceAndSkipped)
{
    if (tovrik::test::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer needs more address space than any limit";
    tovrik::test::ScratchDir dir;
    const std::string big = oneLongLine(dir, "big.bas");
    dir.write("small.bas", "Sub S()\r\nEnd Sub\r\n");
    const std::string project =
        dir.write("p.vbp", "Module=Big; big.bas\r\nModule=Small; small.bas\r\n");
    const std::string keep = dir.write("keep.txt", "old listing\n");
    tovrik::test::ScratchDir out;
    const auto run = runLimited(12, {"listing", project, "--all", "--no-sort", "-o", keep},
                                out.path("err"));
    EXPECT_EQ(run.status, tovrik::exitcode::Failed) << "the listing is incomplete";
    EXPECT_EQ(tovrik::test::readBytes(out.path("err")),
              "tovrik-list: " + big + ": エラー 7 が発生しました.\n");
    // The page header and the member's title line, then its lines: nothing of big.bas.
    const std::string listed = tovrik::test::readBytes(keep);
    EXPECT_TRUE(listed.ends_with("small.bas  (small)  2 \x8d\x73\r\n"
                                 "000001 : Sub S()\r\n000002 : End Sub\r\n"))
        << listed;
    EXPECT_EQ(listed.find("big.bas"), std::string::npos);
}

} // namespace
