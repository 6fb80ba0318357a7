/*
 * Checks single values kept in the settings file by section and key, apart from the options.
 * Writes go to a scratch file and are read back through readOwnSetting, or compared with the raw
 * bytes where the rest of the file must not change. Failed lookups must give the caller's
 * fallback, and a write must create what is missing.
 */
#include "core/settings/settingsfile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tovrik {
namespace {

// Opened in binary so that no line end is translated before the bytes are compared.
std::string contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(OwnSettings, RoundTripBesideTheOptionsWhichStayByteForByte)
{
    test::ScratchDir dir;
    const std::string options = "[Option]\r\nHeader=0\r\nLMargin=20\r\n";
    const std::string path = dir.write("TOVRIK.INI", options);
    EXPECT_EQ(writeOwnSetting(path, kWindowsSection, "ListF", "0,0,500,900"), 0);
    EXPECT_EQ(writeOwnSetting(path, kWindowsSection, "FileListShow", "1"), 0);
    // Written as ListF and asked for as listf: keys match in any case.
    EXPECT_EQ(readOwnSetting(path, kWindowsSection, "listf"), "0,0,500,900");
    EXPECT_EQ(readOwnSetting(path, kWindowsSection, "FileListShow"), "1");
    EXPECT_EQ(contents(path).substr(0, options.size()), options);
    // A value with a line break would end the line: it is kept to one.
    EXPECT_EQ(writeOwnSetting(path, kWindowsSection, "Folder", "/a\r\n[Option]"), 0);
    EXPECT_EQ(readOwnSetting(path, kOptionSection, "Header"), "0");
}

TEST(OwnSettings, MissingFileSectionOrKeyGivesTheFallback)
{
    test::ScratchDir dir;
    EXPECT_EQ(readOwnSetting(dir.path("none.ini"), kWindowsSection, "ListF", "x"), "x");
    EXPECT_EQ(readOwnSetting("", kWindowsSection, "ListF", "y"), "y");
    const std::string path = dir.write("TOVRIK.INI", "[Option]\nListF=1\n");
    // The key does exist here, but under [Option], and a lookup must not cross sections.
    EXPECT_EQ(readOwnSetting(path, kWindowsSection, "ListF", "z"), "z");
    EXPECT_EQ(writeOwnSetting("", kWindowsSection, "ListF", "1"), 0);
}

TEST(OwnSettings, MakesTheFileAndItsFolders)
{
    test::ScratchDir dir;
    const std::string path = dir.path("config/deeper/TOVRIK.INI");
    EXPECT_EQ(writeOwnSetting(path, kWindowsSection, "FileListShow", "1"), 0);
    EXPECT_EQ(contents(path), "[Windows]\nFileListShow=1\n");
}

} // namespace
} // namespace tovrik
