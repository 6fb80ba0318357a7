#include "analysis/codec.h"

#include <gtest/gtest.h>

using namespace tovrik;

struct CodecCase
{
    const char *name;
    std::string_view cp932;
    std::string_view utf8;
};
std::ostream &operator<<(std::ostream &out, const CodecCase &c) { return out << c.name; }

class Codec : public testing::TestWithParam<CodecCase> {};

TEST_P(Codec, ConvertsBothWays)
{
    const auto &c = GetParam();
    EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8);
    EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932);
}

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
