#include "core/listing/projectlisting.h"
#include "core/programstate.h"
#include "core/project/projectfile.h"
#include "core/source/proctable.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace tovrik;

namespace {

const std::string kDecl = std::string(kDeclareSectionName);

struct Project
{
    test::ScratchDir dir;
    ProjectRecord record;
    test::RecordingReporter reporter;

    explicit Project(std::string_view members)
    {
        const std::string path = dir.write("p.vbp", members);
        EXPECT_TRUE(LoadProject(path, record, reporter).ok());
    }
};

TEST(ProjectListing, ListsEveryMemberThatIsThereInOrder)
{
    Project p(test::crlf({"Module=A; a.bas", "Module=Gone; gone.bas", "Module=B; b.bas"}));
    p.dir.write("a.bas", test::crlf({"Sub Z()", "End Sub", "Sub Y()", "End Sub"}));
    p.dir.write("b.bas", test::crlf({"Dim x", "Sub X()", "End Sub"}));
    OptionSettings options;
    options.ProcSort = false;
    ProjectListing listing(p.record, options);

    EXPECT_EQ(listing.items(), (std::vector<std::string>{kDecl, "Z", "Y", kDecl, "X"}));
    ASSERT_EQ(listing.notes().size(), 1u);
    EXPECT_TRUE(listing.notes()[0].missing);
    EXPECT_EQ(listing.notes()[0].path, p.dir.path("gone.bas"));
    EXPECT_FALSE(listing.incomplete()) << "a missing member is skipped, not a failure";

    // Each item's own member, whatever the names: both declarations are asked for by index.
    EXPECT_EQ(listing.fetch(2).text, test::crlf({"Sub Y()", "End Sub"}));
    EXPECT_EQ(listing.fetch(3).text, test::crlf({"Dim x"}));
    EXPECT_EQ(listing.fetch(0).text, "");
    EXPECT_EQ(listing.fetch(4).text, test::crlf({"Sub X()", "End Sub"}));
    EXPECT_EQ(listing.fetch(5).status, SourceStatus::NotFound) << "past the end";
}

TEST(ProjectListing, AMembersTitleNamesItsModuleByItsVbName)
{
    Project p(test::crlf({"Module=Billing; m1.bas", "Module=Plain; plain.bas"}));
    p.dir.write("m1.bas", test::crlf({"Attribute VB_Name = \"modBilling\"", "Sub A()", "End Sub"}));
    p.dir.write("plain.bas", test::crlf({"Sub B()", "End Sub"}));
    OptionSettings options;
    options.ProcSort = false;
    ProjectListing listing(p.record, options);
    ASSERT_EQ(listing.items().size(), 4u);
    listing.fetch(0);
    EXPECT_EQ(listing.member(0).moduleUtf8, "modBilling");
    // No attribute: the file's stem.
    listing.fetch(2);
    EXPECT_EQ(listing.member(2).moduleUtf8, "plain");
}

TEST(ProjectListing, NotesWhatCannotBeListedAndGoesOn)
{
    Project p(test::crlf({"Module=Bin; bin.bas", "Module=Big; big.bas"}));
    p.dir.write("bin.bas", std::string("\x01\x02", 2));
    p.dir.write("big.bas", "Sub Big()\r\n" + std::string(40000, 'x') + "\r\nEnd Sub\r\nSub S()\r\n");
    OptionSettings options;
    options.ProcSort = false;
    ProjectListing listing(p.record, options);

    EXPECT_EQ(listing.items(), (std::vector<std::string>{kDecl, "Big", "S"}));
    ASSERT_EQ(listing.notes().size(), 1u);
    EXPECT_EQ(listing.notes()[0].path, p.dir.path("bin.bas"));
    EXPECT_EQ(listing.notes()[0].messages.size(), 1u);
    EXPECT_TRUE(listing.incomplete());

    // No 32K limit: the long procedure is listed like any other.
    const SourceText big = listing.fetch(1);
    EXPECT_EQ(big.status, SourceStatus::Ok);
    EXPECT_EQ(big.text.size(), 40000u + 22u);
    EXPECT_EQ(listing.notes().size(), 1u);
    EXPECT_EQ(listing.fetch(2).status, SourceStatus::Ok);
}

TEST(ProjectListing, EachItemKnowsItsMemberAndItsEncoding)
{
    Project p(test::crlf({"Module=A; a.bas", "Module=U; u.bas", "Module=Fixed; f.bas"}));
    p.dir.write("a.bas", test::crlf({"Sub Z()", "    ' \x93\xFA\x96\x7B", "End Sub"}));
    p.dir.write("u.bas", test::crlf({"Sub Y()", "    ' \xE6\x97\xA5\xE6\x9C\xAC", "End Sub"}));
    p.dir.write("f.bas", test::crlf({"Sub X()", "End Sub"}));
    OptionSettings options;
    options.ProcSort = false;
    ProjectListing detected(p.record, options);
    ASSERT_EQ(detected.items().size(), 6u);
    const ListingMember a = detected.member(1);
    EXPECT_EQ(a.pathUtf8, p.dir.path("a.bas"));
    EXPECT_EQ(a.moduleUtf8, "a");
    EXPECT_EQ(a.encoding, Encoding::Cp932);
    EXPECT_FALSE(a.start);
    EXPECT_TRUE(detected.member(0).start);
    const ListingMember u = detected.member(2);
    EXPECT_TRUE(u.start);
    EXPECT_EQ(u.encoding, Encoding::Utf8) << "each member in its own encoding";
    EXPECT_EQ(u.lines, 3);

    // A page chosen for the project reads every member in it.
    ProjectListing chosen(p.record, options, Encoding::Cp1252);
    EXPECT_EQ(chosen.member(2).encoding, Encoding::Cp1252);
}

} // namespace
