#include "cli/lister.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

class ListingCommand : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovrik-listing-XXXXXX");
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_dir = pattern;
        // 日本 in a comment; Beta before alpha in the file.
        write("m.bas", "Attribute VB_Name = \"M\"\r\n"
                       "Sub Beta()\r\n"
                       "    ' \x93\xfa\x96\x7b\r\n"
                       "End Sub\r\n"
                       "Sub alpha()\r\n"
                       "End Sub\r\n");
        write("two.bas", "Sub Alpha()\r\nEnd Sub\r\n");
        std::string big = "Sub Big()\r\n";
        while (big.size() < 40000)
            big += "    total = total + 1\r\n";
        write("big.bas", big + "End Sub\r\nSub After()\r\nEnd Sub\r\n");
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string path(const std::string &name) const { return m_dir + "/" + name; }
    std::string write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    static std::string slurp(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    Outcome run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "listing");
        std::ostringstream out, err;
        Outcome r;
        r.status = tovrik::runLister(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    std::string m_dir;
};

TEST_F(ListingCommand, NamesInTheOrderGivenAndUnknownNamesListNothing)
{
    const Outcome r = run({path("m.bas"), "alpha", "Nope", "Beta"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "000001 : Sub alpha()\n000002 : End Sub\n"
                     "000001 : Sub Beta()\n000002 :     ' 日本\n000003 : End Sub\n");
}

TEST_F(ListingCommand, AllListsEveryEntryInTableOrder)
{
    const Outcome sorted = run({path("m.bas"), "--all", "--sort", "--no-line-numbers"});
    EXPECT_EQ(sorted.status, 0);
    EXPECT_EQ(sorted.out, "Attribute VB_Name = \"M\"\nSub alpha()\nEnd Sub\n"
                          "Sub Beta()\n    ' 日本\nEnd Sub\n");
    const Outcome fileOrder = run({path("m.bas"), "--all", "--no-sort", "--no-line-numbers"});
    EXPECT_EQ(fileOrder.out, "Attribute VB_Name = \"M\"\nSub Beta()\n    ' 日本\nEnd Sub\n"
                             "Sub alpha()\nEnd Sub\n");
}

TEST_F(ListingCommand, ListOfTwoEntriesGivesThreeLines)
{
    const Outcome r = run({path("two.bas"), "--list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "000001 : " + path("two.bas") + " - 2 Line (Comment: 0)\n"
                     "000002 : <<  Declare Section  >>\n000003 : Sub Alpha()\n");
}

TEST_F(ListingCommand, LeftMarginInCharactersOfThePdfPage)
{
    // 10 mm = 567 twips; "@" is 90 twips wide at 9 points: six spaces.
    const Outcome r = run({path("two.bas"), "Alpha", "--left-margin", "10"});
    EXPECT_EQ(r.out, "      000001 : Sub Alpha()\n      000002 : End Sub\n");
}

TEST_F(ListingCommand, OutputFileHoldsCp932WithCrLfAndReplacesTheOldOne)
{
    const std::string out = write("out.txt", "old");
    const Outcome r = run({path("m.bas"), "Beta", "-o", out});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(slurp(out),
              "000001 : Sub Beta()\r\n000002 :     ' \x93\xfa\x96\x7b\r\n000003 : End Sub\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir),
                            std::filesystem::directory_iterator()),
              4); // the three sources and out.txt: nothing left beside it
}

TEST_F(ListingCommand, UnwritableOutputFailsAndKeepsTheOldFile)
{
    const Outcome missing = run({path("m.bas"), "Beta", "-o", path("no/out.txt")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "エラー 76: パスが見つかりません.\n");
    EXPECT_FALSE(std::filesystem::exists(path("no")));

    std::filesystem::create_directory(path("folder"));
    const Outcome folder = run({path("m.bas"), "Beta", "-o", path("folder")});
    EXPECT_EQ(folder.status, 1);
    EXPECT_TRUE(std::filesystem::is_empty(path("folder")));

    struct stat st {};
    if (::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) {
        const Outcome full = run({path("m.bas"), "Beta", "-o", "/dev/full"});
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "エラー 61 が発生しました.\n");
        ASSERT_EQ(::stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

TEST_F(ListingCommand, TooLargeSectionEndsTheRun)
{
    const std::string out = write("out.txt", "old");
    const Outcome r = run({path("big.bas"), "--all", "-o", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "エラー 14: ファイル（プロシージャ）が３２Ｋを越えています.\n");
    EXPECT_EQ(slurp(out), "old");
}

TEST_F(ListingCommand, RefusedFileIsStatusOne)
{
    write("tab.bas", "\tSub A()\r\n");
    const Outcome r = run({path("tab.bas"), "--all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "");
}

struct UsageCase
{
    const char *label;
    std::vector<std::string> args;
    std::string problem;
};
std::ostream &operator<<(std::ostream &out, const UsageCase &c) { return out << c.label; }
class ListingUsage : public ListingCommand, public testing::WithParamInterface<UsageCase> {};

TEST_P(ListingUsage, IsStatusTwo)
{
    std::vector<std::string> args = GetParam().args;
    for (auto &a : args) {
        if (a == "FILE")
            a = path("two.bas");
    }
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "tovrik-list: " + GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingUsage, testing::Values(
    UsageCase{"no file", {}, "no FILE given"},
    UsageCase{"nothing to list", {"FILE"}, "listing needs NAME..., --all or --list"},
    UsageCase{"two choices", {"FILE", "--all", "--list"},
              "give NAME..., --all or --list, only one of them"},
    UsageCase{"two outputs", {"FILE", "--all", "-o", "a", "--pdf", "b"},
              "give -o or --pdf, not both"},
    UsageCase{"bad margin", {"FILE", "--all", "--top-margin", "1.5"},
              "--top-margin needs a whole number of millimetres, not '1.5'"},
    UsageCase{"missing value", {"FILE", "--all", "-o"}, "-o needs a file name"}));

TEST_F(ListingCommand, PdfThroughTheQtHelper)
{
    const std::string pdf = path("out.pdf");
    const Outcome r = run({path("m.bas"), "--all", "--no-sort", "--pdf", pdf});
    if (r.err.find("needs tovrik-list-pdf") != std::string::npos)
        GTEST_SKIP() << "built without the Qt program";
    ASSERT_EQ(r.status, 0) << r.err;
    FILE *info = ::popen(("pdfinfo '" + pdf + "' 2>/dev/null").c_str(), "r");
    ASSERT_TRUE(info);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, info))
        text += buf;
    ::pclose(info);
    if (text.empty())
        GTEST_SKIP() << "no pdfinfo";
    EXPECT_NE(text.find("Pages:           3"), std::string::npos) << text;

    // A failed PDF leaves the old file alone.
    const std::string old = write("old.pdf", "old");
    const Outcome bad = run({path("big.bas"), "--all", "--pdf", old});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(slurp(old), "old");
}

} // namespace
