/*
 * Pins down how a procedure table is sorted, how its kind column is padded, how display lines and
 * the list caption are put together, and that a copied table keeps its own entries. Most tests
 * build a table with entry, let SortProcTable or AlignKinds change it in place, and read the
 * result back through names or the entry fields. Sorting is checked twice: by hand-picked names
 * that show one rule at a time, and by random tables compared with std::stable_sort. The tests
 * share no state, so their order does not matter.
 */
#include "core/programstate.h"
#include "core/source/proctable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

using namespace tovrik;

namespace {
/// An entry's bytes, kept while the table it is added to copies them.
struct Owned
{
    std::string kind, name, params;
    // Converts implicitly so that a temporary Owned can stand where a ProcEntry is expected; the
    // temporary lives until the end of the full expression, long enough for the table to take its
    // bytes.
    operator ProcEntry() const { return {kind, name, params}; }
};
Owned entry(std::string kind, std::string name, std::string params = "()")
{
    return {std::move(kind), std::move(name), std::move(params)};
}
std::vector<std::string> names(const ProcTable &t)
{
    std::vector<std::string> out;
    for (const auto &e : t)
        out.emplace_back(e.Name);
    return out;
}
} // namespace

TEST(SortProcTable, PseudoEntriesLandFirstDeclarationsBeforeObjectDefinition)
{
    ProcTable t = {
        {"", std::string(kObjectDefinitionName), ""},
        {"", std::string(kDeclareSectionName), ""},
        entry("Sub ", "Zeta"),
        entry("Sub ", "_Under"),
        entry("Sub ", "alpha"),
        entry("Sub ", "\x93\xFA\x96\x7B"), // 日本: double-byte names after ASCII
        entry("Sub ", "Beta2"),
        entry("Sub ", "Beta10"),
    };
    SortProcTable(t);
    // '_' (0x5F) lies between 'Z' and 'a', so it comes before "alpha" when letters fold to lower
    // case and would come after it if they folded to upper case. Digits compare one character at a
    // time: '1' is below '2', which puts Beta10 before Beta2.
    EXPECT_EQ(names(t), (std::vector<std::string>{
                            std::string(kDeclareSectionName), std::string(kObjectDefinitionName),
                            "_Under", "alpha", "Beta10", "Beta2", "Zeta", "\x93\xFA\x96\x7B"}));
}

TEST(SortProcTable, KeepsFileOrderOfEqualAndCaseOnlyDifferentNames)
{
    // The params number the original positions, so the result shows which of several equal names
    // moved. A, a and a must stay 2, 3, 5 and b and B must stay 1, 4, whatever their kind.
    ProcTable t = {entry("Sub ", "b", "(1)"), entry("Sub ", "A", "(2)"),
                   entry("Function ", "a", "(3)"), entry("Sub ", "B", "(4)"),
                   entry("Sub ", "a", "(5)")};
    SortProcTable(t);
    std::vector<std::string> params;
    for (const auto &e : t)
        params.emplace_back(e.Params);
    EXPECT_EQ(params, (std::vector<std::string>{"(2)", "(3)", "(5)", "(1)", "(4)"}));
}

TEST(SortProcTable, SingleEntryTableIsUnchanged)
{
    ProcTable empty{ProcEntry{}};
    SortProcTable(empty);
    EXPECT_EQ(empty, ProcTable{ProcEntry{}});
}

TEST(CompareNamesNoCase, TrailByteIsNotFolded)
{
    // 0x82 0x61 (Ｂ) and 0x82 0x41 would compare equal if the trail byte "a" were folded.
    EXPECT_NE(compareNamesNoCase("\x82\x61", "\x82\x41"), 0);
    EXPECT_EQ(compareNamesNoCase("Form_Load", "FORM_LOAD"), 0);
    // After folding, "ab" is a prefix of "abc", and the shorter name comes first.
    EXPECT_LT(compareNamesNoCase("Ab", "abc"), 0);
}

TEST(AlignKinds, PadsNonBlankKindsToTheWidest)
{
    ProcTable t = {{"", std::string(kDeclareSectionName), ""}, entry("Sub ", "A"),
                   entry("Private Function ", "B"), entry("Sub   ", "C")};
    AlignKinds(t);
    // "Private Function " has 17 characters, so "Sub " gains 13 blanks when it is shown.
    EXPECT_EQ(t.kindWidth, std::string("Private Function ").size());
    // A blank kind gets no padding, which is why the loop below starts at 1.
    EXPECT_EQ(alignedKind(t[0], t.kindWidth), "");
    for (std::size_t i = 1; i < t.size(); ++i)
        EXPECT_EQ(alignedKind(t[i], t.kindWidth).size(), t.kindWidth) << i;
    EXPECT_EQ(alignedKind(t[1], t.kindWidth), "Sub              ");
    EXPECT_EQ(t[1].Kind, "Sub ") << "the width is kept once, not in every entry";
}

TEST(AlignKinds, AKindPastTheLimitStandsOut)
{
    // With its trailing blank this kind is beyond the limit; it must neither widen the column for
    // the others nor be cut itself.
    const std::string wide(kAlignedKindLimit + 1, 'x');
    ProcTable t = {entry("Sub ", "A"), entry(wide + " ", "B"), entry("Private Function ", "C")};
    AlignKinds(t);
    EXPECT_EQ(t.kindWidth, std::string("Private Function ").size());
    EXPECT_EQ(alignedKind(t[0], t.kindWidth), "Sub              ");
    EXPECT_EQ(alignedKind(t[1], t.kindWidth), wide + " ");
}

TEST(SortProcTable, MovesEveryEntryAsAStableSortWould)
{
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        ProcTable t;
        for (int i = 0, n = static_cast<int>(random() % 200); i < n; ++i) {
            // One or two copies of one of seven characters give at most 14 different names, so
            // larger tables hold many ties. The number in the params tells tied entries apart and
            // exposes an unstable sort.
            const std::string name(1 + random() % 2, static_cast<char>("aAbB_<["[random() % 7]));
            t.push_back(entry("Sub ", name, "(" + std::to_string(i) + ")"));
        }
        // Copied before SortProcTable runs, so both sorts start from the same order.
        std::vector<ProcEntry> expected(t.begin(), t.end());
        std::stable_sort(expected.begin(), expected.end(), [](const auto &x, const auto &y) {
            return compareNamesNoCase(x.Name, y.Name) < 0;
        });
        SortProcTable(t);
        EXPECT_EQ(std::vector<ProcEntry>(t.begin(), t.end()), expected) << round;
    }
}

TEST(ListCaption, NamesThePathAndTheCounts)
{
    EXPECT_EQ(ListCaption("/src/Form1.frm", 55, 8), "/src/Form1.frm - 55 Line (Comment: 8)");
}

TEST(ProcDisplayLine, JoinsThePartsTheOptionsAskFor)
{
    const ProcEntry e{"Private Sub ", "Foo", "(x As Long)"};
    // The kind has 12 characters, so width 16 adds four blanks before the name.
    EXPECT_EQ(ProcDisplayLine(e, 16), "Private Sub     Foo(x As Long)") << "padded to the table's width";
    struct Row
    {
        bool header, params;
        const char *expected;
    };
    for (const Row r : {Row{true, true, "Private Sub Foo(x As Long)"}, Row{true, false, "Private Sub Foo"},
                        Row{false, true, "Foo(x As Long)"}, Row{false, false, "Foo"}}) {
        OptionSettings o;
        o.Header = r.header;
        o.Paramator = r.params;
        // Width 0 adds no padding, so the rows differ just by the two switches; the name stays in
        // all four.
        EXPECT_EQ(ProcDisplayLine(e, 0, o), r.expected);
    }
}

TEST(ProcTable, ACopyKeepsItsEntriesWhenTheOriginalGoes)
{
    auto original = std::make_unique<ProcTable>();
    for (int i = 0; i < 300; ++i)
        original->push_back(entry("Sub ", "n" + std::to_string(i), "(" + std::to_string(i) + ")"));
    const ProcTable copy = *original;
    // The original must be gone before the copy is read, or entries still tied to its storage
    // would go unnoticed.
    original.reset();
    ASSERT_EQ(copy.size(), 300u);
    for (std::size_t i = 0; i < copy.size(); ++i) {
        EXPECT_EQ(copy[i], (ProcEntry{"Sub ", "n" + std::to_string(i), "(" + std::to_string(i) + ")"}))
            << i;
    }
}
