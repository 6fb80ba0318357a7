/*
 * Checks three small helpers: line-break removal, tab replacement and the file test, which runs
 * against real files in a scratch folder.
 */
#include "core/programstate.h"
#include "core/text/utilities.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovrik;

TEST(StripCrLf, RemovesEveryLineBreakCharacter)
{
    EXPECT_EQ(StripCrLf("\r\n\r\r\n"), "");
    EXPECT_EQ(StripCrLf("a\rb\nc\r\n"), "abc");
    // Neither byte is a line break, so both must survive unchanged.
    EXPECT_EQ(StripCrLf("\x95\x5C"), "\x95\x5C");
}

TEST(TabsToSpaces, ReplacesEachTabByOneSpace)
{
    std::string s = "\ta\tb\t";
    TabsToSpaces(s);
    EXPECT_EQ(s, " a b ");
}

TEST(FileExists, TrueOnlyForReadableRegularFiles)
{
    test::ScratchDir dir;
    EXPECT_TRUE(FileExists(dir.write("a.txt", "x")));
    EXPECT_TRUE(FileExists(dir.write("empty.txt", "")));
    EXPECT_FALSE(FileExists(dir.path("missing.txt")));
    // Here the parent folders are missing too.
    EXPECT_FALSE(FileExists(dir.path("no/such/file")));
    EXPECT_FALSE(FileExists(dir.path())) << "a folder is not a file";
}

