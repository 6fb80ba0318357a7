/*
 * Tests the text encodings in four steps: decoding and encoding, stepping through characters,
 * looking up names, and detecting the page of a file from its bytes. Short samples in many scripts
 * show the expected results, and iconv is the reference for complete byte and character ranges.
 * Decoding replaces each bad byte by itself, whereas encoding gives one question mark for a
 * character or a broken sequence. The detection tests build their samples with the encoder, so
 * they rely on the earlier tests holding. The last test covers the search for the first byte above
 * ASCII at every position in short strings.
 */
#include "core/text/encoding.h"
#include "tests/support/iconvreference.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace tovrik;

namespace {

using test::iconvName;

// U+FFFD, the replacement character, as UTF-8.
constexpr std::string_view kFffd = "\xEF\xBF\xBD";

} // namespace

namespace tovrik {
// gtest finds this function through the namespace of its argument, so it has to stand in tovrik.
// Failures then show an encoding's name and not its number.
void PrintTo(Encoding e, std::ostream *out)
{
    *out << encodingName(e);
}
} // namespace tovrik

struct ScriptCase
{
    const char *name;
    Encoding encoding;
    std::string_view bytes;
    std::string_view utf8;
};
std::ostream &operator<<(std::ostream &out, const ScriptCase &c) { return out << c.name; }

class EachPage : public testing::TestWithParam<ScriptCase> {};

// The samples must survive both directions, so each holds only characters its page can write. The
// append variant starts from "x" to show that text already in the string is kept.
TEST_P(EachPage, DecodesItsScriptAndEncodesItBack)
{
    const auto &c = GetParam();
    EXPECT_EQ(decodeToUtf8(c.encoding, c.bytes), c.utf8);
    EXPECT_EQ(encodeFromUtf8(c.encoding, c.utf8), c.bytes);
    std::string appended = "x";
    appendDecodedUtf8(appended, c.encoding, c.bytes);
    EXPECT_EQ(appended, "x" + std::string(c.utf8));
}

// Literals are split after an escape when the next letter is a hex digit: "\xF3" "digo" would
// otherwise read the d as part of the escape. In big5_trail_backslash the second byte of 許 is
// 0x5C. Encoding::Ascii handles bytes above 0x7F as CP932 in both directions, so 0x95 0x5C gives 表
// and comes back.
INSTANTIATE_TEST_SUITE_P(Scripts, EachPage, testing::Values(
    ScriptCase{"spanish_1252", Encoding::Cp1252, "'C\xF3" "digo Postal 1900", "'Código Postal 1900"},
    ScriptCase{"german_french_1252", Encoding::Cp1252,
               "' Gr\xF6\xDF" "e pr\xFC" "fen, fen\xEAtre cr\xE9\xE9" "e",
               "' Größe prüfen, fenêtre créée"},
    ScriptCase{"polish_1250", Encoding::Cp1250, "' B\xB3\xB9" "d zapisu pliku \x9Fr\xF3" "d\xB3owego",
               "' Błąd zapisu pliku źródłowego"},
    ScriptCase{"czech_1250", Encoding::Cp1250, "' Chyba p\xF8i \xE8ten\xED souboru",
               "' Chyba při čtení souboru"},
    ScriptCase{"russian_1251", Encoding::Cp1251,
               "' \xCE\xF8\xE8\xE1\xEA\xE0 \xF7\xF2\xE5\xED\xE8\xFF \xF4\xE0\xE9\xEB\xE0",
               "' Ошибка чтения файла"},
    ScriptCase{"greek_1253", Encoding::Cp1253,
               "' \xD3\xF6\xDC\xEB\xEC\xE1 \xE1\xED\xDC\xE3\xED\xF9\xF3\xE7\xF2", "' Σφάλμα ανάγνωσης"},
    ScriptCase{"turkish_1254", Encoding::Cp1254, "' Dosya okunurken hata olu\xFEtu, \xDD\xFElem",
               "' Dosya okunurken hata oluştu, İşlem"},
    ScriptCase{"lithuanian_1257", Encoding::Cp1257, "' Klaida skaitant fail\xE0, \xE1ra\xF0" "as",
               "' Klaida skaitant failą, įrašas"},
    ScriptCase{"chinese_gbk", Encoding::Cp936,
               "' \xB6\xC1\xC8\xA1\xCE\xC4\xBC\xFE\xCA\xB1\xB3\xF6\xB4\xED", "' 读取文件时出错"},
    ScriptCase{"korean_949", Encoding::Cp949,
               "' \xC6\xC4\xC0\xCF\xC0\xBB \xC0\xD0\xB4\xC2 \xC1\xDF \xBF\xC0\xB7\xF9",
               "' 파일을 읽는 중 오류"},
    ScriptCase{"chinese_big5", Encoding::Cp950,
               "' \xC5\xAA\xA8\xFA\xC0\xC9\xAE\xD7\xAE\xC9\xB5o\xA5\xCD\xBF\xF9\xBB~",
               "' 讀取檔案時發生錯誤"},
    ScriptCase{"big5_trail_backslash", Encoding::Cp950, "\xB3\x5C", "許"},
    ScriptCase{"japanese_932", Encoding::Cp932,
               "' \x8C\xDA\x8Bq\x83" "f\x81[\x83^\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDE",
               "' 顧客データを読み込む"},
    ScriptCase{"ascii_reads_as_932", Encoding::Ascii, "\x95\x5C", "表"},
    ScriptCase{"utf8", Encoding::Utf8, "' \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E C\xC3\xB3" "digo",
               "' 日本語 Código"}));

struct BadCase
{
    const char *name;
    Encoding encoding;
    std::string_view bytes;
    std::string expected;
};
std::ostream &operator<<(std::ostream &out, const BadCase &c) { return out << c.name; }

class BadBytes : public testing::TestWithParam<BadCase> {};

// A bad byte costs exactly one replacement, and the byte after it is read afresh. For "\xE6\x97"
// "a" in UTF-8 that means two replacements and then the a, which is kept.
TEST_P(BadBytes, BecomeOneReplacementEachAndSwallowNothing)
{
    const auto &c = GetParam();
    EXPECT_EQ(decodeToUtf8(c.encoding, c.bytes), c.expected);
}

// A std::string, so that the expected texts below can be joined with +, which a string_view does
// not offer with a literal.
const std::string R(kFffd);

// A lead byte before a quote or a line end must not take it along, or a VB string or line would
// run on into the next. In big5_lead_before_del 0x7F is no trail byte, so the lead is replaced,
// the 0x7F stays, and the pair after it still decodes to 許. Overlong forms, surrogates and values
// past U+10FFFF count as bad in each of their bytes.
INSTANTIATE_TEST_SUITE_P(Pages, BadBytes, testing::Values(
    BadCase{"undefined_1252", Encoding::Cp1252, "a\x81" "b", "a" + R + "b"},
    BadCase{"undefined_1253", Encoding::Cp1253, "\xAA'", R + "'"},
    BadCase{"gbk_lead_before_quote", Encoding::Cp936, "\x81\"x", R + "\"x"},
    BadCase{"gbk_lead_before_crlf", Encoding::Cp936, "\xB6\r\n", R + "\r\n"},
    BadCase{"gbk_ff", Encoding::Cp936, "\xFF" "a", R + "a"},
    BadCase{"uhc_cut_off", Encoding::Cp949, "a\xC6", "a" + R},
    BadCase{"big5_lead_before_del", Encoding::Cp950, "\xB3\x7F\xB3\x5C", R + "\x7F許"},
    BadCase{"utf8_cut_sequence", Encoding::Utf8, "\xE6\x97" "a", R + R + "a"},
    BadCase{"utf8_overlong", Encoding::Utf8, "\xC0\xAF", R + R},
    BadCase{"utf8_surrogate", Encoding::Utf8, "\xED\xA0\x80" "b", R + R + R + "b"},
    BadCase{"utf8_past_10ffff", Encoding::Utf8, "\xF4\x90\x80\x80", R + R + R + R},
    BadCase{"utf8_lone_continuation", Encoding::Utf8, "\x80\xE6\x97\xA5", R + "日"}));

// Here the unit is the character: the emoji's four bytes give one question mark.
TEST(Encoders, CharactersAPageLacksBecomeQuestionMarks)
{
    EXPECT_EQ(encodeFromUtf8(Encoding::Cp1252, "a日b"), "a?b");
    EXPECT_EQ(encodeFromUtf8(Encoding::Cp1251, "Código"), "C?digo");
    EXPECT_EQ(encodeFromUtf8(Encoding::Cp936, "😀"), "?");
    EXPECT_EQ(encodeFromUtf8(Encoding::Cp949, "a\xC3"), "a?") << "broken UTF-8";
    // Encoding to UTF-8 still repairs broken input. The cut sequence "\xE6\x97" becomes a single
    // question mark, while decoding the same two bytes gives two replacements.
    EXPECT_EQ(encodeFromUtf8(Encoding::Utf8, "a\xE6\x97" "b\xF0\x9F\x98\x80"), "a?b😀");
    // The euro sign is 0x80 in this page, so a byte above ASCII need not equal the character's
    // Unicode number, U+20AC.
    EXPECT_EQ(encodeFromUtf8(Encoding::Cp1252, "€"), "\x80");
}

struct StepCase
{
    const char *name;
    Encoding encoding;
    std::string_view bytes;
    // Where the character starts, as a byte index.
    std::size_t at;
    // The length of the character in bytes, not the index of the next one.
    std::size_t expected;
};
std::ostream &operator<<(std::ostream &out, const StepCase &c) { return out << c.name; }

class Stepping : public testing::TestWithParam<StepCase> {};

TEST_P(Stepping, TakesTheCharacterAtTheIndex)
{
    const auto &c = GetParam();
    EXPECT_EQ(charBytesAt(c.encoding, c.bytes, c.at), c.expected);
}

// The length is 2 only when a lead is followed by a byte its page allows as a trail. 0x81 0x5F is
// one GBK character, but 0x81 0x7F is not. In every other double-byte case here the answer is 1,
// also for a lead at the end of the text, so a loop that adds the result moves on and stays
// inside. UTF-8 gives the full length for a complete sequence and 1 for a broken one.
INSTANTIATE_TEST_SUITE_P(Pages, Stepping, testing::Values(
    StepCase{"gbk_underscore_is_a_trail", Encoding::Cp936, "\x81\x5F", 0, 2},
    StepCase{"gbk_space_is_not", Encoding::Cp936, "\x81 ", 0, 1},
    StepCase{"gbk_del_is_not", Encoding::Cp936, "\x81\x7F", 0, 1},
    StepCase{"gbk_lead_at_end", Encoding::Cp936, "a\x81", 1, 1},
    StepCase{"uhc_letter_trail", Encoding::Cp949, "\x81\x41", 0, 2},
    StepCase{"uhc_bracket_is_not", Encoding::Cp949, "\x81\x5B", 0, 1},
    StepCase{"big5_backslash_trail", Encoding::Cp950, "\xA4\x5C", 0, 2},
    StepCase{"big5_0x80_is_not", Encoding::Cp950, "\xA4\x80", 0, 1},
    StepCase{"cp932_as_sjistext", Encoding::Cp932, "\x95\x5C", 0, 2},
    StepCase{"cp932_quote_stands_alone", Encoding::Cp932, "\x95\"", 0, 1},
    StepCase{"single_byte_page", Encoding::Cp1252, "\xE9\x41", 0, 1},
    StepCase{"utf8_three_bytes", Encoding::Utf8, "a\xE6\x97\xA5", 1, 3},
    StepCase{"utf8_cut_off", Encoding::Utf8, "\xE6\x97", 0, 1},
    StepCase{"utf8_broken_before_letter", Encoding::Utf8, "\xC3" "a", 0, 1}));

// Every decoder held against iconv, as the CP932 table is: every byte and every pair.
class AgainstIconv : public testing::TestWithParam<Encoding> {};

// Pairs cover the double-byte pages completely. For UTF-8 they reach only the sequences of two
// bytes; longer ones are met in the samples above.
TEST_P(AgainstIconv, DecodesEveryByteAndPairAsIconvDoes)
{
    const Encoding e = GetParam();
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, static_cast<char>(a));
        ASSERT_EQ(decodeToUtf8(e, one), test::iconvDecode(iconvName(e), one)) << "byte " << a;
        for (int b = 0; b < 256; ++b) {
            const std::string two = {static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(decodeToUtf8(e, two), test::iconvDecode(iconvName(e), two))
                << "bytes " << a << " " << b;
        }
    }
}

// Takes every character up to U+FFFF except the surrogates, which have no valid UTF-8 form. Most
// have no code in a given page, so this checks the question marks as much as the codes.
TEST_P(AgainstIconv, EncodesEveryCharacterAsIconvDoes)
{
    const Encoding e = GetParam();
    for (char32_t cp = 1; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000)
            continue;
        const std::string s = test::utf8Of(cp);
        ASSERT_EQ(encodeFromUtf8(e, s), test::iconvEncode(iconvName(e), s))
            << "U+" << std::hex << static_cast<unsigned>(cp);
    }
    // The one character here beyond U+FFFF: only UTF-8 can write it, the other pages give one
    // question mark.
    EXPECT_EQ(encodeFromUtf8(e, test::utf8Of(0x1F600)), e == Encoding::Utf8 ? "😀" : "?");
}

TEST_P(AgainstIconv, EncodesBrokenUtf8AsIconvDoes)
{
    const Encoding e = GetParam();
    // Besides the broken fragments there are whole characters that only some pages have.
    // "\xD0\x96" is Ж, which Cp1251 can write and Cp1252 cannot, so codes and question marks mix
    // within one text.
    const std::string_view pieces[] = {"a", "\xE3\x81\x82", "\xE3\x81", "\xC3", "\x80", "\xBF",
                                       "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF",
                                       "\xC3\xA9", "\xD0\x96", "\xE2\x82\xAC"};
    // The seed is fixed, so a failing text comes up again in the next run. Unsigned arithmetic
    // wraps around at 32 bits, which the generator counts on.
    std::uint32_t seed = 11;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int k = 0; k < 6; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += pieces[(seed >> 16) % std::size(pieces)];
        }
        ASSERT_EQ(encodeFromUtf8(e, text), test::iconvEncode(iconvName(e), text))
            << testing::PrintToString(text);
    }
}

// Cp932 is not in this list because the codec tests compare it with iconv themselves. A page added
// to the encodings needs an entry here to be compared at all.
INSTANTIATE_TEST_SUITE_P(Pages, AgainstIconv,
                         testing::Values(Encoding::Utf8, Encoding::Cp1252, Encoding::Cp1250,
                                         Encoding::Cp1251, Encoding::Cp1253, Encoding::Cp1254,
                                         Encoding::Cp1257, Encoding::Cp936, Encoding::Cp949,
                                         Encoding::Cp950),
                         [](const testing::TestParamInfo<Encoding> &info) {
                             // gtest accepts only letters, digits and underscores in a test name,
                             // so the hyphens are taken out. The names must also stay distinct
                             // without them.
                             std::string name(encodingName(info.param));
                             std::erase(name, '-');
                             return name;
                         });

// Every encoding offered for choice must be found again by its own name, or a stored or typed name
// would lead to another page.
TEST(EncodingNames, ReadBackAsTheirEncoding)
{
    for (const EncodingNames &n : choosableEncodings()) {
        EXPECT_EQ(encodingFromName(n.name), n.encoding) << n.name;
        EXPECT_EQ(encodingName(n.encoding), n.name);
        EXPECT_EQ(encodingDisplayName(n.encoding), n.displayName);
    }
    // The number is fixed on purpose: adding or removing an encoding has to be confirmed here.
    EXPECT_EQ(std::size(choosableEncodings()), 11u);
    struct Alias
    {
        std::string_view name;
        std::optional<Encoding> encoding;
    };
    // Other spellings lead to the same page. "auto", the empty name and a page that is not
    // supported give no encoding, so the caller has to handle an empty result.
    const Alias aliases[] = {
        {"CP932", Encoding::Cp932},   {"Shift_JIS", Encoding::Cp932},
        {"UTF8", Encoding::Utf8},     {"windows-1251", Encoding::Cp1251},
        {"GBK", Encoding::Cp936},     {"big5", Encoding::Cp950},
        {"ascii", Encoding::Ascii},   {"auto", std::nullopt},
        {"", std::nullopt},           {"cp1255", std::nullopt},
    };
    for (const Alias &a : aliases)
        EXPECT_EQ(encodingFromName(a.name), a.encoding) << a.name;
    EXPECT_EQ(encodingDisplayName(Encoding::Cp932), "日本語 (Shift_JIS)");
}

TEST(ByteOrderMark, IsLeftOutOfTheText)
{
    EXPECT_EQ(withoutByteOrderMark("\xEF\xBB\xBF" "Attribute"), "Attribute");
    EXPECT_EQ(withoutByteOrderMark("Attribute"), "Attribute");
    // Two of the mark's three bytes are no mark and stay.
    EXPECT_EQ(withoutByteOrderMark("\xEF\xBB"), "\xEF\xBB");
    EXPECT_EQ(decodeToUtf8(Encoding::Utf8, "\xEF\xBB\xBF" "a"), "\xEF\xBB\xBF" "a")
        << "decoding keeps every character; the reader leaves the mark out";
}

// --- Detection ---------------------------------------------------------------------------

namespace {

/// text encoded in the page as a comment in a small module, or in six lines of comments.
std::string moduleWith(Encoding page, std::string_view text, bool fewLines)
{
    // The encoder writes a question mark for whatever the page lacks. The text must therefore fit
    // the page, or the sample loses the very bytes that detection needs.
    const std::string line = encodeFromUtf8(page, text);
    // The two forms test different things. Six bare lines repeat the evidence with no code around
    // it, while the small module holds it once among lines of plain ASCII.
    if (fewLines) {
        std::string s;
        for (int k = 0; k < 6; ++k)
            s += line + "\r\n";
        return s;
    }
    return "Attribute VB_Name = \"Module1\"\r\nOption Explicit\r\n" + line +
           "\r\nSub Main()\r\nEnd Sub\r\n";
}

} // namespace

struct DetectCase
{
    const char *name;
    Encoding page;
    std::string_view text; ///< UTF-8, as written in page
    // Differs from page only in the case that is all ASCII, where the bytes show nothing about the
    // page.
    Encoding expected;
};
std::ostream &operator<<(std::ostream &out, const DetectCase &c) { return out << c.name; }

class Detection : public testing::TestWithParam<DetectCase> {};

// Both forms of the sample must give the same answer, so neither the amount of text nor the code
// around it may tip the result.
TEST_P(Detection, TellsThePageOfAShortModuleAndOfAFewLines)
{
    const auto &c = GetParam();
    EXPECT_EQ(detectEncoding(moduleWith(c.page, c.text, false)), c.expected) << "short";
    EXPECT_EQ(detectEncoding(moduleWith(c.page, c.text, true)), c.expected) << "few lines";
}

// The short Japanese cases are the hard ones. Halfwidth katakana are single bytes that mean
// something in other pages too: ｶﾅ is 0xB6 0xC5, which is also one valid GBK pair. When detection
// is tuned for one script, the other cases show what it costs them.
INSTANTIATE_TEST_SUITE_P(Scripts, Detection, testing::Values(
    DetectCase{"spanish", Encoding::Cp1252, "'Código Postal 1900: la dirección está vacía",
               Encoding::Cp1252},
    DetectCase{"french", Encoding::Cp1252,
               "' Procédure à appeler après la création de la fenêtre", Encoding::Cp1252},
    DetectCase{"german", Encoding::Cp1252,
               "' Größe der Übersicht prüfen, bevor die Datei geöffnet wird", Encoding::Cp1252},
    DetectCase{"polish", Encoding::Cp1250,
               "' Zapisz wszystkie zmiany przed zamknięciem okna. Błąd zapisu pliku",
               Encoding::Cp1250},
    DetectCase{"czech", Encoding::Cp1250,
               "' Uložit všechny změny před zavřením okna. Chyba při čtení souboru",
               Encoding::Cp1250},
    DetectCase{"russian", Encoding::Cp1251,
               "' Сохранить все изменения перед закрытием окна", Encoding::Cp1251},
    DetectCase{"greek", Encoding::Cp1253,
               "' Αποθήκευση όλων των αλλαγών πριν κλείσει το παράθυρο", Encoding::Cp1253},
    DetectCase{"turkish", Encoding::Cp1254,
               "' Pencereyi kapatmadan önce tüm değişiklikleri kaydet", Encoding::Cp1254},
    DetectCase{"lithuanian", Encoding::Cp1257,
               "' Išsaugoti visus pakeitimus prieš uždarant langą", Encoding::Cp1257},
    DetectCase{"chinese_gbk", Encoding::Cp936, "' 关闭窗口前保存所有更改。读取文件时出错",
               Encoding::Cp936},
    DetectCase{"chinese_big5", Encoding::Cp950, "' 關閉視窗前儲存所有變更。讀取檔案時發生錯誤",
               Encoding::Cp950},
    DetectCase{"korean", Encoding::Cp949,
               "' 창을 닫기 전에 모든 변경 내용을 저장합니다", Encoding::Cp949},
    DetectCase{"japanese_sentence", Encoding::Cp932,
               "' ウィンドウを閉じる前にすべての変更を保存します。", Encoding::Cp932},
    DetectCase{"japanese_short", Encoding::Cp932, "' 顧客データを読み込む", Encoding::Cp932},
    DetectCase{"japanese_kanji_only", Encoding::Cp932, "' 顧客情報", Encoding::Cp932},
    DetectCase{"japanese_halfwidth", Encoding::Cp932, "' ｶﾅ ﾃﾞｰﾀ ﾁｪｯｸ", Encoding::Cp932},
    DetectCase{"japanese_halfwidth_and_kanji", Encoding::Cp932, "' ｴﾗｰ処理", Encoding::Cp932},
    DetectCase{"japanese_string", Encoding::Cp932, "MsgBox \"保存しました\"", Encoding::Cp932},
    DetectCase{"japanese_circled", Encoding::Cp932, "' ①　手順", Encoding::Cp932},
    DetectCase{"japanese_utf8", Encoding::Utf8, "' 顧客データを読み込む", Encoding::Utf8},
    DetectCase{"latin_utf8", Encoding::Utf8, "'Código Postal", Encoding::Utf8},
    DetectCase{"ascii", Encoding::Cp932, "' nothing but ASCII", Encoding::Ascii}));

TEST(Detection, ByteOrderMarkEmptyAndThePrefix)
{
    EXPECT_EQ(detectEncoding(""), Encoding::Ascii);
    // The mark alone is enough, with no text after it.
    EXPECT_EQ(detectEncoding("\xEF\xBB\xBF"), Encoding::Utf8);
    EXPECT_EQ(detectEncoding("\xEF\xBB\xBF" "Attribute \x95\x5C"), Encoding::Utf8)
        << "the mark decides, whatever follows";
    // A character cut off where the prefix ends is still UTF-8; one cut off where the
    // file ends is not.
    std::string cut(kDetectionPrefix - 1, 'a');
    // The prefix is filled up to its last byte, so it ends with 0xE6 while 0x97 and 0xA5 fall
    // behind it. Detection has to accept this as a character cut by its own limit.
    cut += "\xE6\x97\xA5 more";
    EXPECT_EQ(detectEncoding(cut), Encoding::Utf8);
    // The é before the cut is valid UTF-8, yet the unfinished sequence at the true end of the text
    // must rule UTF-8 out.
    EXPECT_NE(detectEncoding("a\xC3\xA9\xE6\x97"), Encoding::Utf8);
    // Only the prefix is read.
    std::string late(kDetectionPrefix, 'a');
    // The two bytes start exactly at the limit, the first place that is no longer read, so the
    // answer stays ASCII.
    late += "\x95\x5C";
    EXPECT_EQ(detectEncoding(late), Encoding::Ascii);
}

// The rule that must never break: a Japanese file reads as CP932.
TEST(Detection, EveryJapaneseFixtureIsCp932)
{
    // Counts the files with a byte above ASCII, for the check after the loop.
    int japanese = 0;
    const std::string fixtures = tovrik::test::fixturesDir();
    for (const auto &entry : std::filesystem::recursive_directory_iterator(fixtures)) {
        // encodings/ holds a file in each page on purpose.
        if (!entry.is_regular_file() || entry.path().parent_path().filename() == "encodings")
            continue;
        // Opened as binary, so the bytes reach detection unchanged.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string s = bytes.str();
        // The cast is needed where char is signed: a byte such as 0x95 would be negative there and
        // pass as less than 0x80.
        const bool ascii = std::all_of(s.begin(), s.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        });
        japanese += ascii ? 0 : 1;
        // A new fixture with high bytes in any page but CP932 fails here unless it lies directly
        // in a directory named encodings.
        EXPECT_EQ(detectEncoding(s), ascii ? Encoding::Ascii : Encoding::Cp932) << entry.path();
    }
    // Without this the test would also pass on a directory with no Japanese files in it.
    EXPECT_GT(japanese, 10);
}

// The first byte above ASCII, wherever it falls against the sixteen- and eight-byte steps.
TEST(NextHighByte, FindsTheFirstHighByteAtEveryPlace)
{
    // Forty is two steps of sixteen and one of eight. The sizes up to it give every length of
    // remainder, and the high byte visits each place in each size. Where there is none, the result
    // is the size of the text.
    for (std::size_t size = 0; size <= 40; ++size) {
        const std::string ascii(size, 'a');
        EXPECT_EQ(nextHighByte(ascii, 0), size) << size;
        for (std::size_t high = 0; high < size; ++high) {
            std::string s = ascii;
            // 0x80 is the lowest byte above ASCII, and the 0xFF set below is the highest, so both
            // ends of the range are tried.
            s[high] = '\x80';
            if (high + 1 < size)
                s.back() = '\xFF'; // a later one must not be taken first
            // The search includes its starting index, so starting on the high byte itself must
            // return that index.
            for (const std::size_t from : {std::size_t{0}, high / 2, high}) {
                EXPECT_EQ(nextHighByte(s, from), high) << size << " " << high << " " << from;
            }
            // Starting just past the first high byte finds the 0xFF at the end, or nothing. With
            // size 40 and high 10 the answer is 39. With size 11 and high 10 the search starts at
            // 11, the end of the text, and must return 11 without reading there.
            EXPECT_EQ(nextHighByte(s, high + 1), high + 1 < size ? size - 1 : size) << size;
        }
    }
}
