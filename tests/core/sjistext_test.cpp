/*
 * Checks the string functions that count, cut and search CP932 text by character, where one
 * character takes one or two bytes. Several trail bytes are chosen to equal a backslash, a or z,
 * so code that walks single bytes gives a different answer. Positions count from 1, and InStr
 * answers 0 when nothing matches.
 */
#include "core/text/sjistext.h"

#include <gtest/gtest.h>

using namespace tovrik;

// 表 is 0x95 0x5C: its trail byte is "\" and must never be taken for one.
constexpr std::string_view kHyo = "\x95\x5C";

TEST(SjisText, CountsCharactersNotBytes)
{
    EXPECT_EQ(Len(""), 0u);
    EXPECT_EQ(Len("abc"), 3u);
    EXPECT_EQ(Len(std::string("a") + std::string(kHyo) + "b"), 3u);
    EXPECT_EQ(Len("\xB1\xB2"), 2u) << "half-width katakana are single bytes";
    EXPECT_EQ(Len("a\x95"), 2u) << "a lone lead byte at the end is one character";
    EXPECT_EQ(Len("\x95 "), 2u) << "a lead byte before a space stands alone";
}

TEST(SjisText, SubstringsFollowTheBasicRules)
{
    const std::string s = std::string("A") + std::string(kHyo) + "BC";
    // The five bytes of s are four characters, so character 2 is the byte pair 95 5C and character
    // 3 is B, the fourth byte.
    EXPECT_EQ(Mid(s, 2, 1), kHyo);
    EXPECT_EQ(Mid(s, 3), "BC");
    EXPECT_EQ(Mid(s, 9, 2), "") << "start beyond the end";
    EXPECT_EQ(Mid(s, 3, 99), "BC") << "length cut at the end";
    EXPECT_EQ(Left(s, 2), "A" + std::string(kHyo));
    EXPECT_EQ(Left(s, 0), "");
}

TEST(SjisText, TrimsSpacesOnlyUnlessAskedForBlanks)
{
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(LTrim("   "), "");
    EXPECT_EQ(RTrim("x  "), "x");
    EXPECT_EQ(Trim(" \ta b\t ", kBlanks), "a b");
    EXPECT_EQ(LTrim("\t x ", kBlanks), "x ");
    EXPECT_EQ(RTrim(" x\t", kBlanks), " x");
    EXPECT_EQ(Trim(" \t ", kBlanks), "");
}

TEST(SjisText, UpperCasesAsciiLettersButNeverATrailByte)
{
    // Ｂ is 0x82 0x61 and ホ is 0x83 0x7A: their trail bytes are "a" and "z".
    EXPECT_EQ(UCase("begin Vb"), "BEGIN VB");
    EXPECT_EQ(UCase("\x82\x61x"), "\x82\x61X");
    EXPECT_EQ(UCase("\x83\x7Az"), "\x83\x7AZ");
}

TEST(SjisText, SearchMatchesOnlyAtCharacterStarts)
{
    const std::string s = "C:" + std::string(kHyo) + "x\\y";
    EXPECT_EQ(InStr(s, "\\"), 5u) << "the trail byte of 表 is skipped";
    EXPECT_EQ(InStr(s, "x"), 4u);
    EXPECT_EQ(InStr(s, "x", 5), 0u);
    EXPECT_EQ(InStr(s, ""), 0u);
    EXPECT_EQ(InStr("\x82\x61", "a"), 0u) << "0x61 inside a double-byte character";
    // The literal is split because a hex escape takes every hex digit after it: \x61a would be one
    // escape, not 0x61 and then a.
    EXPECT_EQ(findAtCharStart("\x82\x61" "a", "a"), 2u);
}

TEST(SjisText, CaseFoldingTouchesAsciiLettersOnly)
{
    EXPECT_TRUE(equalsNoCase("Option", "OPTION"));
    EXPECT_FALSE(equalsNoCase("Option", "Options"));
    // The two bytes lie 0x20 apart, just as A and a do, so folding by that bit alone would make
    // them equal.
    EXPECT_FALSE(equalsNoCase("\xC1", "\xE1")) << "bytes above 0x7F never fold";
    EXPECT_EQ(asciiLower('['), '[');
    EXPECT_EQ(asciiUpper('z'), 'Z');
}

TEST(FoldLetterUpper, FoldsAsciiAndFullWidthLettersOnly)
{
    // U+FF40 and U+FF5B stand just outside full-width a to z, and { just after ASCII z, so a range
    // one too wide fails here.
    const std::pair<char32_t, char32_t> rows[] = {
        {U'a', U'A'},           {U'z', U'Z'},           {U'A', U'A'},
        {U'\uFF41', U'\uFF21'}, {U'\uFF5A', U'\uFF3A'}, {U'\uFF40', U'\uFF40'},
        {U'\uFF5B', U'\uFF5B'}, {U'{', U'{'},           {U'\u00E9', U'\u00E9'},
    };
    for (const auto &[in, out] : rows)
        EXPECT_EQ(tovrik::foldLetterUpper(in), out) << static_cast<unsigned>(in);
}
