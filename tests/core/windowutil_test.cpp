/*
 * Checks the slot table, the string sort and the font list helpers on plain values, without
 * opening a window. The slot and sort tests run once per case struct: the INSTANTIATE lines supply
 * the cases and the TEST_P bodies fetch the current one with GetParam. The font tests expect a
 * sorted list with kGothic and kMincho added, and the last ones cover the index into such a list.
 */
#include "core/programstate.h"
#include "core/windowutil.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace tovrik;

namespace {
using Names = std::vector<std::string>;

// used[i] tells whether index i holds a window; expected is a slot number, so it counts from 1.
struct SlotCase
{
    const char *name;
    std::vector<bool> used;
    int expected;
};
// GoogleTest prints a failing parameter through this operator, found by argument type in the same
// namespace; without it the report would show raw bytes.
std::ostream &operator<<(std::ostream &out, const SlotCase &c)
{
    return out << c.name;
}

class NextFreeSlotTest : public testing::TestWithParam<SlotCase>
{
};

// first is the index where sorting starts; the elements before it must come back unmoved.
struct SortCase
{
    const char *name;
    Names input;
    std::size_t first;
    Comparison how;
    Names expected;
};
std::ostream &operator<<(std::ostream &out, const SortCase &c)
{
    return out << c.name;
}

class SortStringsTest : public testing::TestWithParam<SortCase>
{
};

const std::string kGothic = "ＭＳ ゴシック";
const std::string kMincho = "ＭＳ 明朝";
} // namespace

TEST(NextFreeSlot, StartUpStateGivesSlotOne)
{
    // A fresh table reports upper bound 1 although that slot is still empty, so the bound is no
    // count of windows.
    const SlotTable<const int *> table;
    EXPECT_EQ(table.NextFreeSlot(), 1);
    EXPECT_EQ(table.upperBound(), 1);
}

TEST_P(NextFreeSlotTest, FindsLowestFreeSlotFromOne)
{
    static const int window = 0;
    SlotTable<const int *> table;
    const auto &used = GetParam().used;
    // Free slots are put as null. For {false, true, false, true} slot 1 is taken and slot 2 is
    // null, so 2 is the answer although slot 3 is taken.
    for (std::size_t i = 0; i < used.size(); ++i)
        table.put(static_cast<int>(i), used[i] ? &window : nullptr);
    EXPECT_EQ(table.NextFreeSlot(), GetParam().expected);
}

TEST(SlotTable, GrowsToANewSlotAndFreesItWhenTheWindowGoes)
{
    const int a = 0;
    const int b = 0;
    SlotTable<const int *> table;
    // Each put takes the slot just offered: first 1, then 2, which lies past the old bound and
    // makes the table grow.
    table.put(table.NextFreeSlot(), &a);
    table.put(table.NextFreeSlot(), &b);
    EXPECT_EQ(table.upperBound(), 2);
    EXPECT_EQ(table.at(2), &b);
    table.put(1, nullptr); // the window of slot 1 has been closed
    EXPECT_FALSE(table.isUsed(1));
    EXPECT_EQ(table.NextFreeSlot(), 1);
    // An index beyond the bound of 2 reads as null instead of failing.
    EXPECT_EQ(table.at(7), nullptr);
    table.reset();
    EXPECT_EQ(table.upperBound(), 1);
    EXPECT_FALSE(table.isUsed(2));
}

INSTANTIATE_TEST_SUITE_P(Slots, NextFreeSlotTest,
                         testing::Values(SlotCase{"slot one taken", {false, true}, 2},
                                         SlotCase{"slot one freed again", {false, false, true}, 1},
                                         SlotCase{
                                             "gap in the middle", {false, true, false, true}, 2},
                                         // One past the last slot: the caller grows the array.
                                         SlotCase{"all taken", {false, true, true, true}, 4},
                                         // Element 0 is no slot, whatever its flag says.
                                         SlotCase{"element zero set, rest free", {true, false}, 1},
                                         SlotCase{"only element zero", {false}, 1}));

TEST_P(SortStringsTest, SortsTailInOrder)
{
    const auto &c = GetParam();
    Names list = c.input;
    SortStrings(list, c.first, c.how);
    EXPECT_EQ(list, c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Orders, SortStringsTest, testing::Values(
    SortCase{"binary puts upper case first",
             {"b", "A", "a", "B"}, 0, Comparison::Binary, {"A", "B", "a", "b"}},
    // "A" and "a" are equal in text order, so each pair keeps its original order.
    SortCase{"text ignores case and is stable",
             {"b", "A", "a", "B"}, 0, Comparison::Text, {"A", "a", "b", "B"}},
    SortCase{"text stable the other way round",
             {"B", "a", "b", "A"}, 0, Comparison::Text, {"a", "A", "B", "b"}},
    SortCase{"first one leaves element zero",
             {"z", "c", "a", "b"}, 1, Comparison::Binary, {"z", "a", "b", "c"}},
    SortCase{"first at the end changes nothing",
             {"b", "a"}, 2, Comparison::Binary, {"b", "a"}},
    SortCase{"first past the end changes nothing",
             {"b", "a"}, 5, Comparison::Text, {"b", "a"}},
    SortCase{"empty list", {}, 0, Comparison::Binary, {}},
    SortCase{"prefix sorts first",
             {"abc", "ab", "a"}, 0, Comparison::Text, {"a", "ab", "abc"}},
    // Bytes compare unsigned: the double-byte lead (0x82, 0x83...) is above every ASCII
    // letter, and "_" (0x5F) lies between the upper and the lower case letters.
    SortCase{"double-byte after ASCII",
             {"ゴ", "z", "_x", "Z"}, 0, Comparison::Binary, {"Z", "_x", "z", "ゴ"}},
    SortCase{"text folds before comparing with _",
             {"z", "_x", "Z"}, 0, Comparison::Text, {"_x", "z", "Z"}},
    // CP932 order, not UTF-8 order: Ａ is 0x8260 and 亜 0x889F in CP932, while in
    // UTF-8 亜 (E4 ...) comes before Ａ (EF ...).
    SortCase{"full-width letter before kanji as in CP932",
             {"亜", "Ａ"}, 0, Comparison::Binary, {"Ａ", "亜"}},
    // ｱ is the single byte 0xB1, above the lead byte of ア (0x83 0x41).
    SortCase{"half-width kana after ASCII and kana",
             {"ｱ", "ア", "a"}, 0, Comparison::Text, {"a", "ア", "ｱ"}},
    // All three are "x?" in CP932 (Thai is not in it); the UTF-8 bytes decide.
    SortCase{"names CP932 cannot tell apart",
             {"x\u0e02", "x\u0e01", "x?"}, 0, Comparison::Binary,
             {"x?", "x\u0e01", "x\u0e02"}},
    SortCase{"text: names CP932 cannot tell apart",
             {"x\u0e02", "X\u0e01", "x?"}, 0, Comparison::Text,
             {"x?", "X\u0e01", "x\u0e02"}},
    SortCase{"equal names stay",
             {"b", "a", "b", "a"}, 0, Comparison::Binary, {"a", "a", "b", "b"}}));
// clang-format on

TEST(LoadFontNames, SkipsVerticalFamiliesAddsMsNamesAndSorts)
{
    EXPECT_EQ(LoadFontNames({"A", "@B", "C"}), (Names{"A", "C", kGothic, kMincho}));
}

TEST(LoadFontNames, EmptyListGivesOnlyTheMsNames)
{
    EXPECT_EQ(LoadFontNames({}), (Names{kGothic, kMincho}));
}

TEST(LoadFontNames, ListsEachFamilyOnce)
{
    // The input already holds both MS names, so adding them must not list them twice, and the "@"
    // form of kGothic is dropped.
    EXPECT_EQ(LoadFontNames({kMincho, "IPAGothic", "@" + kGothic, kGothic, "DejaVu Sans"}),
              (Names{"DejaVu Sans", "IPAGothic", kGothic, kMincho}));
}

TEST(LoadFontNames, DropsTheFoundryAndListsTheFamilyOnce)
{
    // A bracketed part goes only when it ends the name and something stands before it, so "Odd
    // [name] Sans" and "[x]" stay whole. The three C059 spellings become equal after the cut and
    // leave one entry.
    EXPECT_EQ(LoadFontNames({"C059 [UKWN]", "C059 [urw]", "Nimbus Mono PS", "C059",
                             "Odd [name] Sans", "[x]", "@C059 [urw]"}),
              (Names{"C059", "Nimbus Mono PS", "Odd [name] Sans", "[x]", kGothic, kMincho}));
}

TEST(FontIndex, StaysWithinTheList)
{
    EXPECT_EQ(fontIndexWithin(-1, 3), 0);
    EXPECT_EQ(fontIndexWithin(2, 3), 2);
    EXPECT_EQ(fontIndexWithin(999, 3), 2);
    // For an empty list the result is 0, which is no valid element, so a caller must check the
    // size before indexing.
    EXPECT_EQ(fontIndexWithin(5, 0), 0);
    // The cap of 32767, the largest signed 16-bit value, holds even when the list is longer.
    EXPECT_EQ(fontIndexWithin(1LL << 40, 100000), 32767);
}

TEST(FontIndex, FirstStartPrefersFixedPitch)
{
    // kGothic wins at index 2 although the named fixed-pitch font is listed too. Without kGothic
    // that font is taken, at index 1, and when it is missing or unnamed the first entry is.
    const Names withGothic{"C059", "DejaVu Sans Mono", kGothic, kMincho};
    EXPECT_EQ(defaultFontIndex(withGothic, "DejaVu Sans Mono"), 2);
    const Names without{"C059", "DejaVu Sans Mono"};
    EXPECT_EQ(defaultFontIndex(without, "DejaVu Sans Mono"), 1);
    EXPECT_EQ(defaultFontIndex(without, "Missing Mono"), 0);
    EXPECT_EQ(defaultFontIndex(without, ""), 0);
}
