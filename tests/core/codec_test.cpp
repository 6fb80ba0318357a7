/*
 * Checks the conversion between CP932 and UTF-8 first on a few chosen characters and then against
 * iconv, which serves as the reference for whole ranges of input. Decoding is compared for every
 * single byte and byte pair, encoding for every character up to U+FFFF and for broken UTF-8 put
 * together from fragments. Both directions must also agree on how much bad input one replacement
 * stands for. The last test covers paths made ready for display, which have to come out as valid
 * UTF-8 whatever bytes the file name holds.
 */
#include "core/text/codec.h"
#include "tests/support/iconvreference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

using namespace tovrik;

struct CodecCase
{
    const char *name;
    std::string_view cp932;
    std::string_view utf8;
};
std::ostream &operator<<(std::ostream &out, const CodecCase &c) { return out << c.name; }

class Codec : public testing::TestWithParam<CodecCase> {};

// Each sample is checked in both directions, so only pairs that map to each other belong in the
// list; a one-way mapping would fail the second check.
TEST_P(Codec, ConvertsBothWays)
{
    const auto &c = GetParam();
    EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8);
    EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932);
}

// The second byte of 表 is 0x5C, the ASCII backslash, so a codec that looked at single bytes would
// split it. 0x81 0x60 becomes U+FF5E, the fullwidth tilde, and not the wave dash U+301C.
INSTANTIATE_TEST_SUITE_P(Characters, Codec, testing::Values(
    CodecCase{"hyo_trail_backslash", "\x95\x5C", "表"},
    CodecCase{"circled_one", "\x87\x40", "①"},
    CodecCase{"wave_dash_fullwidth_tilde", "\x81\x60", "\xEF\xBD\x9E"},
    CodecCase{"halfwidth_katakana", "\xB1", "ｱ"},
    CodecCase{"ascii_backslash_stays", "a\\b", "a\\b"},
    CodecCase{"mixed_line", "Sub \x95\x5C()\r\n", "Sub 表()\r\n"}));

TEST(CodecErrors, UndefinedBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(cp932ToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(cp932ToUtf8("a\x95"), "a\xEF\xBF\xBD") << "a lead byte cut off at the end";
    EXPECT_EQ(utf8ToCp932("\xE2\x82\xAC"), "?") << "the euro sign has no CP932 code";
    EXPECT_EQ(utf8ToCp932("a\xC3"), "a?") << "broken UTF-8";
}

namespace {
/// What iconv says, one byte skipped and replaced wherever it refuses: the codec's rule.
std::string iconvReference(std::string_view bytes)
{
    // Returning 1 moves iconv on by a single byte after a refusal, so the byte after a bad lead is
    // tried again on its own.
    return test::iconvRun("UTF-8", "CP932", bytes, "\xEF\xBF\xBD",
                          [](std::string_view) { return std::size_t{1}; });
}
} // namespace

TEST(CodecTable, AgreesWithIconvOnEveryByteAndPair)
{
    // Zero is included: both strings are built with an explicit length, so a NUL byte does not cut
    // them short. ASSERT stops at the first difference, or one wrong row would print thousands of
    // lines.
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        ASSERT_EQ(cp932ToUtf8(one), iconvReference(one)) << "byte " << a;
        for (int b = 0; b < 256; ++b) {
            const std::string two = {static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(cp932ToUtf8(two), iconvReference(two)) << "bytes " << a << " " << b;
        }
    }
}

namespace {
/// iconv's UTF-8 to CP932, a refused sequence replaced by "?" and skipped up to its first
/// byte that cannot continue it.
std::string iconvEncoding(std::string_view text)
{
    return test::iconvEncode("CP932", text);
}
} // namespace

// The encoder turns the decoding table round; iconv's choice among CP932's duplicate codes
// and its one-way mappings must come out the same.
TEST(CodecTable, EncodesEveryCharacterAsIconvDoes)
{
    for (unsigned cp = 1; cp < 0x10000; ++cp) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (cp >= 0xD800 && cp < 0xE000)
            continue;
        const std::string s = test::utf8Of(cp);
        ASSERT_EQ(utf8ToCp932(s), iconvEncoding(s)) << "U+" << std::hex << cp;
    }
    // CP932 has no codes beyond U+FFFF. Four bytes of UTF-8 must give one question mark, not four.
    for (unsigned cp : {0x10000u, 0x1F600u, 0x10FFFFu})
        EXPECT_EQ(utf8ToCp932(test::utf8Of(cp)), "?");
}

TEST(CodecTable, EncodesBrokenUtf8AsIconvDoes)
{
    // Fragments can join into something valid: "\xE3\x81" followed by "\xBF" is the letter み. The
    // encoder therefore meets sequences that break off, continue or start anew at every kind of
    // border.
    const std::string_view pieces[] = {"a", "\xE3\x81\x82", "\xE3\x81", "\xC3", "\x80",
                                       "\xBF", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                       "\xF8\x88\x80\x80", "\xFF", "\xEF\xBD\x81", "\xE2\x82\xAC"};
    // A fixed seed makes a failure repeatable. The upper bits choose the piece, as the low bits of
    // such a generator repeat quickly. The first step gives 3429651764, shifted 52332, and modulo
    // 13 that is 7, the surrogate "\xED\xA0\x80".
    std::uint32_t seed = 7;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int k = 0; k < 6; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += pieces[(seed >> 16) % std::size(pieces)];
        }
        ASSERT_EQ(utf8ToCp932(text), iconvEncoding(text)) << testing::PrintToString(text);
    }
}

TEST(DisplayPath, ShowsUtf8AsItIsAndCp932NamesDecoded)
{
    struct Case
    {
        std::string_view native, shown;
    };
    const Case cases[] = {
        {"/src/Form1.frm", "/src/Form1.frm"},
        {"/src/表.frm", "/src/表.frm"},
        {"/src/\x95\x5C.frm", "/src/表.frm"},              // a name unpacked from a Windows archive
        {"/src/\x83\x65\x83\x58\x83\x67.bas", "/src/テスト.bas"},
        {"/src/\xFF.bas", "/src/\xEF\xBF\xBD.bas"},          // neither: marked
        {"/\xE8\xA1\xA8/\xFF", "/表/\xEF\xBF\xBD"},          // UTF-8 kept around a bad byte
    };
    for (const Case &c : cases) {
        const std::string shown = displayPath(c.native);
        EXPECT_EQ(shown, c.shown) << testing::PrintToString(std::string(c.native));
        // This holds even for the names with a byte that fits neither encoding.
        EXPECT_TRUE(isValidUtf8(shown));
    }
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80")) << "a surrogate";
    EXPECT_FALSE(isValidUtf8("\xC0\xAF")) << "overlong";
    EXPECT_FALSE(isValidUtf8("\xE8\xA1")) << "cut off";
}
