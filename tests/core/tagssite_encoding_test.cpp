// The tags file and the HTML site read each member in its own encoding: a Windows-1252 member
// beside a CP932 one, each with text that the other page would misread.

#include "core/html/htmlsite.h"
#include "core/html/siteexport.h"
#include "core/index/projectindex.h"
#include "core/tags/tagsfile.h"
#include "core/text/encoding.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <sstream>

namespace {

using namespace tovrik;

// In CP932, 0xF3 would take the byte after it: "'Cigo Postal", "(ByVal cigo".
const std::string kSpanish = "Attribute VB_Name = \"Direcci\xF3n\"\r\n"
                             "'C\xF3" "digo Postal 1900\r\n"
                             "Private direcci\xF3n As String\r\n"
                             "Public Sub Guardar(ByVal c\xF3" "digo As String)\r\n"
                             "    Dim posici\xF3n As Long\r\n"
                             "    posici\xF3n = Len(c\xF3" "digo)\r\n"
                             "End Sub\r\n";
// "表示" and "顧客" in CP932: as Windows-1252 they would be four Latin letters each.
const std::string kJapanese = "Attribute VB_Name = \"modJp\"\r\n"
                              "' \x95\x5C\x8E\xA6\r\n"
                              "Public Sub Hyouji(ByVal \x8C\xDA\x8B\x71 As String)\r\n"
                              "End Sub\r\n";

/// The two members, indexed, each with the encoding the index says its bytes are in. Set here
/// rather than detected, so what is under test is the decoding of what the index hands out.
class TwoPages : public testing::Test
{
protected:
    void SetUp() override
    {
        m_index.addFiles({m_dir.write("Direccion.bas", kSpanish),
                          m_dir.write("modJp.bas", kJapanese)});
        m_index.build(1);
        ASSERT_EQ(m_index.members().size(), 2u);
        const_cast<MemberIndex &>(m_index.members()[0]).encoding = Encoding::Cp1252;
        const_cast<MemberIndex &>(m_index.members()[1]).encoding = Encoding::Cp932;
    }

    test::ScratchDir m_dir;
    ProjectIndex m_index;
};

std::string lineOf(const std::string &text, const std::string &start)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(start, 0) == 0)
            return line;
    }
    return {};
}

TEST_F(TwoPages, TagsLinesAreEachMembersText)
{
    const std::string tags = ctagsText(collectTags(m_index, m_dir.path("tags")));
    EXPECT_EQ(lineOf(tags, "Guardar\t"),
              "Guardar\tDireccion.bas\t4;\"\tkind:sub\tline:4\tmodule:Dirección"
              "\tsignature:(ByVal código As String)");
    EXPECT_EQ(lineOf(tags, "dirección\t"),
              "dirección\tDireccion.bas\t3;\"\tkind:variable\tline:3\tmodule:Dirección\tfile:");
    EXPECT_EQ(lineOf(tags, "Hyouji\t"),
              "Hyouji\tmodJp.bas\t3;\"\tkind:sub\tline:3\tmodule:modJp"
              "\tsignature:(ByVal 顧客 As String)");
}

TEST_F(TwoPages, EtagsLinePrefixIsDecoded)
{
    const std::string tags = etagsText(collectTags(m_index, m_dir.path("TAGS"), true));
    EXPECT_NE(tags.find("Public Sub Guardar\x7fGuardar\x01" "4,"), std::string::npos) << tags;
    EXPECT_NE(tags.find("Private dirección\x7f" "dirección\x01" "3,"), std::string::npos)
        << tags;
}

TEST_F(TwoPages, SitePagesShowEachMembersText)
{
    std::mutex lock;
    std::map<std::string, std::string> files;
    SiteHeading heading;
    heading.title = "p";
    ASSERT_EQ(writeSite(m_index, heading,
                        [&](const std::string &name, std::string_view bytes) {
                            std::lock_guard<std::mutex> hold(lock);
                            files[name] = std::string(bytes);
                            return 0;
                        }),
              0);
    const std::string &spanish = files["Direccion.bas.html"];
    EXPECT_NE(spanish.find("<title>Dirección - p</title>"), std::string::npos) << spanish;
    EXPECT_NE(spanish.find("<span class=\"c\">'Código Postal 1900</span>"), std::string::npos)
        << spanish;
    EXPECT_NE(spanish.find(">posición</a> = "), std::string::npos) << spanish;
    const std::string &japanese = files["modJp.bas.html"];
    EXPECT_NE(japanese.find("<span class=\"c\">' 表示</span>"), std::string::npos) << japanese;
    // The index page and the names page name each member in its own page too.
    EXPECT_NE(files["index.html"].find(">Dirección</a>"), std::string::npos);
    EXPECT_NE(files["names.html"].find("Dirección.Guardar"), std::string::npos);
}

TEST(SiteHeading, ProjectSettingsInTheProjectFilesEncoding)
{
    test::ScratchDir dir;
    const std::string vbp = dir.write("p.vbp", "Type=Exe\r\n"
                                               "Module=Direccion; Direccion.bas\r\n"
                                               "Title=\"Direcci\xF3n y poblaci\xF3n\"\r\n"
                                               "Name=\"Direccion\"\r\n");
    const SiteHeading heading = siteHeadingOf(vbp);
    EXPECT_EQ(heading.dataEncoding, Encoding::Cp1252);
    ProjectIndex index;
    std::map<std::string, std::string> files;
    ASSERT_EQ(writeSite(index, heading,
                        [&](const std::string &name, std::string_view bytes) {
                            files[name] = std::string(bytes);
                            return 0;
                        }),
              0);
    EXPECT_NE(files["index.html"].find("Dirección y población"), std::string::npos)
        << files["index.html"];
}

} // namespace
