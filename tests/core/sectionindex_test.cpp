// The section index: where each section of a file begins and ends, comments included.

#include "core/source/proctable.h"
#include "core/source/sectionindex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using namespace tovrik;

namespace {

/// A section as its bytes: the comment lines above its header, then the rest.
struct Part
{
    std::string name;
    std::string comments;
    std::string body;

    bool operator==(const Part &) const = default;
};
std::ostream &operator<<(std::ostream &out, const Part &p)
{
    return out << "{" << testing::PrintToString(p.name) << ", "
               << testing::PrintToString(p.comments) << ", " << testing::PrintToString(p.body)
               << "}";
}

const std::string kObj(kObjectDefinitionName);
const std::string kDecl(kDeclareSectionName);

struct IndexCase
{
    const char *name;
    bool objectDefinition;
    std::string bytes;
    std::vector<Part> sections;
};
std::ostream &operator<<(std::ostream &out, const IndexCase &c)
{
    return out << c.name;
}

std::vector<Part> partsOf(const SectionIndex &index)
{
    std::vector<Part> out;
    for (std::size_t i = 0; i < index.size(); ++i) {
        const Section &s = index[i];
        EXPECT_LE(s.begin, s.header);
        EXPECT_LE(s.header, s.end);
        const std::string_view bytes = index.bytes();
        out.push_back({std::string(index.name(i)),
                       std::string(bytes.substr(s.begin, s.header - s.begin)),
                       std::string(bytes.substr(s.header, s.end - s.header))});
    }
    return out;
}

class IndexedSections : public testing::TestWithParam<IndexCase> {};

TEST_P(IndexedSections, FindsEachSectionWithTheCommentsAboveIt)
{
    const IndexCase &c = GetParam();
    const SectionIndex index(c.bytes, c.objectDefinition);
    EXPECT_EQ(partsOf(index), c.sections);
}

TEST_P(IndexedSections, FindingOneByNameGivesWhatTheIndexHolds)
{
    const IndexCase &c = GetParam();
    const SectionIndex index(c.bytes, c.objectDefinition);
    for (std::size_t i = 0; i < index.size(); ++i) {
        const std::string_view name = index.name(i);
        std::size_t first = 0;
        while (index.name(first) != name)
            ++first; // same-named procedures: a name finds the first
        SCOPED_TRACE(std::string(name));
        const auto found = findSection(c.bytes, c.objectDefinition, name);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, index[first]);
    }
    EXPECT_FALSE(findSection(c.bytes, c.objectDefinition, "nowhere"));
}

INSTANTIATE_TEST_SUITE_P(Shapes, IndexedSections, testing::Values(
    IndexCase{"comment_blocks_apart_from_the_header", false,
              "' one\n\n' two\n' three\nSub a()\nEnd Sub\n",
              {{kDecl, "", "' one\n\n"}, {"a", "' two\n' three\n", "Sub a()\nEnd Sub\n"}}},
    IndexCase{"header_as_the_first_line", false, "Sub a()\r\nEnd Sub\r\n",
              {{kDecl, "", ""}, {"a", "", "Sub a()\r\nEnd Sub\r\n"}}},
    IndexCase{"last_procedure_without_end", false,
              "Sub a()\nEnd Sub\n' c\nSub b()\nx = 1",
              {{kDecl, "", ""}, {"a", "", "Sub a()\nEnd Sub\n"}, {"b", "' c\n", "Sub b()\nx = 1"}}},
    // The end line closes every procedure still open: they overlap.
    IndexCase{"procedure_without_end_runs_to_the_next_end_line", false,
              "Sub a()\nSub b()\nEnd Sub\nSub c()\n",
              {{kDecl, "", ""}, {"a", "", "Sub a()\nSub b()\nEnd Sub\n"},
               {"b", "", "Sub b()\nEnd Sub\n"}, {"c", "", "Sub c()\n"}}},
    IndexCase{"one_line_procedure", false, "Sub a(): End Sub ' done\nSub b()\nEnd Sub\n",
              {{kDecl, "", ""}, {"a", "", "Sub a(): End Sub ' done\n"},
               {"b", "", "Sub b()\nEnd Sub\n"}}},
    IndexCase{"form_with_attributes", true,
              "VERSION 5.00\r\nBegin VB.Form F\r\n   Caption = \"x\"\r\nEnd\r\n"
              "Attribute VB_Name = \"F\"\r\nOption Explicit\r\n' about a\r\n"
              "Private Sub a()\r\nEnd Sub\r\n",
              {{kObj, "", "VERSION 5.00\r\nBegin VB.Form F\r\n   Caption = \"x\"\r\nEnd\r\n"},
               {kDecl, "", "Attribute VB_Name = \"F\"\r\nOption Explicit\r\n"},
               {"a", "' about a\r\n", "Private Sub a()\r\nEnd Sub\r\n"}}},
    // No line "END": the object definition takes the file; its procedures still count.
    IndexCase{"form_without_its_end", true, "Begin VB.Form F\nSub a()\nEnd Sub\n",
              {{kObj, "", "Begin VB.Form F\nSub a()\nEnd Sub\n"}, {kDecl, "", ""},
               {"a", "", "Sub a()\nEnd Sub\n"}}},
    IndexCase{"cr_only", false, "Dim x\r' c\rSub a()\rEnd Sub\r",
              {{kDecl, "", "Dim x\r"}, {"a", "' c\r", "Sub a()\rEnd Sub\r"}}},
    IndexCase{"mixed_line_ends", false, "' c\r\nSub a()\nEnd Sub\r",
              {{kDecl, "", ""}, {"a", "' c\r\n", "Sub a()\nEnd Sub\r"}}},
    // "Sub Main" without parentheses ends the declarations but is no section: its comment
    // and lines lie between sections.
    IndexCase{"declarations_end_at_a_header_the_list_does_not_show", false,
              "Dim x\n' c\nSub Main\nEnd Sub\nSub b()\nEnd Sub\n",
              {{kDecl, "", "Dim x\n"}, {"b", "", "Sub b()\nEnd Sub\n"}}},
    IndexCase{"declare_is_a_declaration", false,
              "Declare Function f Lib \"k\" ()\nSub a()\nEnd Sub\n",
              {{kDecl, "", "Declare Function f Lib \"k\" ()\n"}, {"a", "", "Sub a()\nEnd Sub\n"}}},
    IndexCase{"indented_comment_is_code", false, "Dim x\n  ' note\nSub a()\nEnd Sub\n",
              {{kDecl, "", "Dim x\n  ' note\n"}, {"a", "", "Sub a()\nEnd Sub\n"}}},
    IndexCase{"comment_with_code_below_belongs_to_nothing", false,
              "Sub a()\nEnd Sub\n' c\nDim y\nSub b()\nEnd Sub\n",
              {{kDecl, "", ""}, {"a", "", "Sub a()\nEnd Sub\n"}, {"b", "", "Sub b()\nEnd Sub\n"}}},
    IndexCase{"names_trimmed_of_blanks", false, "Public Function \t f \t(x)\nEnd Function\n",
              {{kDecl, "", ""}, {"f", "", "Public Function \t f \t(x)\nEnd Function\n"}}},
    // #If twins: two entries of one name, each in its place.
    IndexCase{"same_name_twice", false,
              "#If A Then\nSub a()\nEnd Sub\n#Else\n' b\nSub a()\nEnd Sub\n#End If\n",
              {{kDecl, "", "#If A Then\n"}, {"a", "", "Sub a()\nEnd Sub\n"},
               {"a", "' b\n", "Sub a()\nEnd Sub\n"}}},
    IndexCase{"empty_file", true, "", {{kObj, "", ""}, {kDecl, "", ""}}}),
    [](const testing::TestParamInfo<IndexCase> &info) { return std::string(info.param.name); });

TEST(FindSection, StopsAtTheSectionItWants)
{
    // Whatever lies after the wanted section is never looked at; a later "End Sub" would
    // otherwise close the first procedure later.
    const std::string bytes = "Dim x\nSub a()\nEnd Sub\nSub a()\n";
    const auto first = findSection(bytes, false, "a");
    ASSERT_TRUE(first);
    EXPECT_EQ(bytes.substr(first->begin, first->end - first->begin), "Sub a()\nEnd Sub\n");
    const auto declarations = findSection(bytes, false, kDeclareSectionName);
    ASSERT_TRUE(declarations);
    EXPECT_EQ(declarations->kind, SectionKind::Declarations);
    EXPECT_EQ(declarations->end, 6u);
    EXPECT_FALSE(findSection(bytes, false, kObjectDefinitionName)) << "a module has none";
}


// ---- Same-named entries: each one's own section, by its place --------------------------

/// #If twins, an Event beside a Sub of its name, one-line properties, an indented header
/// the list shows but the extraction never finds.
const std::string kTwins = "#If Release Then\n"
                           "Public Event Changed(ByVal s As String)\n"
                           "Sub Report()\n"
                           "  quiet\n"
                           "End Sub\n"
                           "#Else\n"
                           "Sub Report()\n"
                           "  loud\n"
                           "End Sub\n"
                           "#End If\n"
                           "Friend Sub Changed(ByVal s As String)\n"
                           "End Sub\n"
                           "Property Get V() As Long: V = 1: End Property\n"
                           "Property Let V(x As Long): End Property\n"
                           " Sub Report()\n";

struct PlaceCase
{
    const char *label;
    std::string name;
    std::size_t occurrence;
    std::string text; ///< the section's bytes; empty when the entry is no section
};
std::ostream &operator<<(std::ostream &out, const PlaceCase &c) { return out << c.label; }

class EntryPlace : public testing::TestWithParam<PlaceCase> {};

// The index a listing keeps and the walk the code view streams must agree on every entry.
TEST_P(EntryPlace, EachEntryFindsItsOwnSection)
{
    const PlaceCase &c = GetParam();
    const SectionIndex index(kTwins, false);
    const EntrySections entries(index);
    const auto listed = entries.find(c.name, c.occurrence);
    const auto streamed = findSection(kTwins, false, c.name, c.occurrence);
    if (c.text.empty()) {
        EXPECT_FALSE(listed);
        EXPECT_FALSE(streamed);
        return;
    }
    ASSERT_TRUE(listed);
    ASSERT_TRUE(streamed);
    EXPECT_EQ(index[*listed], *streamed);
    EXPECT_EQ(kTwins.substr(streamed->begin, streamed->end - streamed->begin), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Twins, EntryPlace,
    testing::Values(
        PlaceCase{"first_twin", "Report", 0, "Sub Report()\n  quiet\nEnd Sub\n"},
        PlaceCase{"second_twin", "Report ", 1, "Sub Report()\n  loud\nEnd Sub\n"},
        PlaceCase{"indented_header_is_no_section", "Report", 2, ""},
        PlaceCase{"past_the_last", "Report", 3, ""},
        PlaceCase{"event_is_no_section", "Changed", 0, ""},
        PlaceCase{"sub_beside_the_event", "Changed", 1,
                  "Friend Sub Changed(ByVal s As String)\nEnd Sub\n"},
        // The list names a property with its Get or Let.
        PlaceCase{"property_let", "Let V", 0, "Property Let V(x As Long): End Property\n"},
        PlaceCase{"declarations", std::string(kDeclareSectionName), 0,
                  "#If Release Then\nPublic Event Changed(ByVal s As String)\n"}),
    [](const testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.label); });

TEST(EntryPlace, ByNameAloneTheFirstSectionOfTheName)
{
    // A name a user types: the Event has no section, so the Sub of that name is meant.
    const auto found = findSection(kTwins, false, "Changed");
    ASSERT_TRUE(found);
    EXPECT_EQ(kTwins.substr(found->header, 10), "Friend Sub");
}

TEST(EntryPlace, OccurrencesCountTrimmedNamesInListOrder)
{
    EXPECT_EQ(entryOccurrences({kDecl, "Report", "Changed", "Report ", "Changed", " Report"}),
              (std::vector<std::size_t>{0, 0, 0, 1, 1, 2}));
    EXPECT_EQ(entryPlaces({kDecl, "Report", "Once", "Report ", " Once2"}),
              (std::vector<std::size_t>{kFirstOfName, 0, kFirstOfName, 1, kFirstOfName}));
}

TEST(SectionIndex, FirstLinesAndWholeSpansTileTheFile)
{
    for (const bool objectDefinition : {false, true}) {
        const std::string bytes =
            (objectDefinition ? "VERSION 1.0 CLASS\r\nBEGIN\r\nEND\r\n" : "") + kTwins +
            "\n' trailing\n";
        const SectionIndex index(bytes, objectDefinition);
        std::size_t at = objectDefinition ? index[0].end : 0;
        for (std::size_t i = objectDefinition ? 1 : 0; i < index.size(); ++i) {
            SCOPED_TRACE(i);
            // The file's number of the line it begins on, counted here the plain way.
            EXPECT_EQ(index.firstLine(i),
                      1 + std::count(bytes.begin(), bytes.begin() + index[i].begin, '\n'));
            EXPECT_EQ(index[i].begin, at) << "no line before it left out";
            at = index.wholeEnd(i);
            EXPECT_GE(at, index[i].begin);
        }
        EXPECT_EQ(at, bytes.size());
    }
}

} // namespace
