#include "core/programstate.h"
#include "core/text/utilities.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovrik;

TEST(StripCrLf, RemovesEveryLineBreakCharacter)
{
    EXPECT_EQ(StripCrLf("\r\n\r\r\n"), "");
    EXPECT_EQ(StripCrLf("a\rb\nc\r\n"), "abc");
    EXPECT_EQ(StripCrLf("\x95\x5C"), "\x95\x5C");
}

TEST(TabsToSpaces, ReplacesEachTabByOneSpace)
{
    std::string s = "\ta\tb\t";
    TabsToSpaces(s);
    EXPECT_EQ(s, " a b ");
}

struct FindLastCase
{
    const char *name;
    std::string_view s;
    int start;
    std::string_view t;
    std::size_t expected;
};
std::ostream &operator<<(std::ostream &out, const FindLastCase &c) { return out << c.name; }

class FindLastTest : public testing::TestWithParam<FindLastCase> {};

TEST_P(FindLastTest, FindsLastWholeCharacterMatch)
{
    const auto &c = GetParam();
    EXPECT_EQ(FindLast(c.s, c.start, c.t), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindLastTest, testing::Values(
    FindLastCase{"windows_path", "C:\\VB\\SAMPLE\\A.FRM", 0, "\\", 13},
    FindLastCase{"native_path", "/home/u/vb/a.frm", 0, "/", 11},
    FindLastCase{"none", "A.FRM", 0, "\\", 0},
    FindLastCase{"trail_byte_is_no_backslash", "C:\\\x95\x5C.FRM", 0, "\\", 3},
    FindLastCase{"from_start", "a\\b\\c", 3, "\\", 2},
    FindLastCase{"start_beyond_end", "a\\b", 99, "\\", 2},
    FindLastCase{"longer_t", "abcabc", 0, "bc", 5},
    FindLastCase{"empty_t", "abc", 0, "", 0}));

TEST(FileExists, TrueOnlyForReadableRegularFiles)
{
    test::ScratchDir dir;
    EXPECT_TRUE(FileExists(dir.write("a.txt", "x")));
    EXPECT_TRUE(FileExists(dir.write("empty.txt", "")));
    EXPECT_FALSE(FileExists(dir.path("missing.txt")));
    EXPECT_FALSE(FileExists(dir.path("no/such/file")));
    EXPECT_FALSE(FileExists(dir.path())) << "a folder is not a file";
}

TEST(IfElse, PicksByNonZeroCondition)
{
    EXPECT_EQ(IfElse(-1, 1, 2), 1);
    EXPECT_EQ(IfElse(1, 1, 2), 1);
    EXPECT_EQ(IfElse(0, 1, 2), 2);
    EXPECT_EQ(IfElse<std::string>(0, "a", "b"), "b");
}
