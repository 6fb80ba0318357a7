// detectEncoding of encoding.h. uchardet tells the pages apart well, even on a few lines, but
// not halfwidth katakana or a bare kanji comment from Latin text; so the Japanese reading is
// weighed here first, and again whenever uchardet names another page.

#include "core/text/codec.h"
#include "core/text/encoding.h"
#include "core/text/sjistext.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>

namespace tovrik {
namespace {

bool isAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// Valid UTF-8, but for a character cut off where the prefix was cut.
bool looksLikeUtf8(std::string_view bytes, bool cut)
{
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = validUtf8At(bytes.substr(i));
        if (n == 0)
            return cut && bytes.size() - i < 4 && brokenUtf8Length(bytes.substr(i)) ==
                                                     bytes.size() - i;
        i += n;
    }
    return true;
}

/// What the bytes' characters are when read as CP932, counted by the bytes they start with.
struct JapaneseReading
{
    int kana = 0;       ///< hiragana, katakana and the Japanese punctuation (leads 0x81-0x83)
    int common = 0;     ///< other characters of the common rows: level-1 kanji, NEC symbols
    int commonAlone = 0; ///< of kana and common, those not straight after an ASCII letter
    int halfwidth = 0;  ///< halfwidth katakana away from ASCII letters
    int against = 0;    ///< undefined bytes, level-2 kanji, user-defined and IBM characters,
                        ///< and halfwidth katakana inside Latin words (accented capitals)

    /// Reads as Japanese whatever else it might be: kana, and little that is not Japanese.
    bool clearlyJapanese() const
    {
        return kana > 0 && kana + common + halfwidth >= 2 * against;
    }
    /// Nothing in it that Japanese text would not have.
    bool possiblyJapanese() const { return against == 0 && commonAlone + halfwidth > 0; }
};

JapaneseReading readAsJapanese(std::string_view bytes)
{
    // So many characters above ASCII tell as well as the whole prefix would, and keep
    // detection cheap next to the scan of a large file.
    constexpr int kEnough = 400;
    JapaneseReading r;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    int seen = 0;
    std::size_t i = 0;
    while (seen < kEnough && (i = nextHighByte(bytes, i)) < bytes.size()) {
        const unsigned char c = b[i];
        const std::size_t n = charBytesAt(bytes, i);
        const bool afterLetter = i > 0 && isAsciiLetter(b[i - 1]);
        ++seen;
        if (n == 2 && c <= 0x83) {
            ++r.kana;
            r.commonAlone += afterLetter ? 0 : 1;
        } else if (n == 2 && (c == 0x84 || (c >= 0x87 && c <= 0x98))) {
            ++r.common;
            r.commonAlone += afterLetter ? 0 : 1;
        } else if (n == 1 && c >= 0xA1 && c <= 0xDF) {
            const bool beforeLetter = i + 1 < bytes.size() && isAsciiLetter(b[i + 1]);
            ++(afterLetter || beforeLetter ? r.against : r.halfwidth);
        } else if (n == 2) {
            ++r.against;
        }
        i += n;
    }
    // Undefined bytes and pairs, each once.
    r.against += static_cast<int>(cp932Undefined(bytes.substr(0, i)));
    return r;
}

/// The page uchardet names, as one of ours; nothing when it names none or one VB never wrote.
std::optional<Encoding> askUchardet(std::string_view bytes)
{
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0)
        return std::nullopt;
    uchardet_data_end(detector.get());
    const std::string_view charset = uchardet_get_charset(detector.get());
    // The ISO and DOS pages of a script stand for its Windows page, which VB wrote.
    static constexpr std::pair<std::string_view, Encoding> kCharsets[] = {
        {"SHIFT_JIS", Encoding::Cp932},    {"EUC-JP", Encoding::Cp932},
        {"ISO-2022-JP", Encoding::Cp932},  {"WINDOWS-1252", Encoding::Cp1252},
        {"ISO-8859-1", Encoding::Cp1252},  {"ISO-8859-15", Encoding::Cp1252},
        {"WINDOWS-1250", Encoding::Cp1250}, {"ISO-8859-2", Encoding::Cp1250},
        {"IBM852", Encoding::Cp1250},      {"MAC-CENTRALEUROPE", Encoding::Cp1250},
        {"WINDOWS-1251", Encoding::Cp1251}, {"ISO-8859-5", Encoding::Cp1251},
        {"KOI8-R", Encoding::Cp1251},      {"IBM855", Encoding::Cp1251},
        {"IBM866", Encoding::Cp1251},      {"MAC-CYRILLIC", Encoding::Cp1251},
        {"WINDOWS-1253", Encoding::Cp1253}, {"ISO-8859-7", Encoding::Cp1253},
        {"WINDOWS-1254", Encoding::Cp1254}, {"ISO-8859-9", Encoding::Cp1254},
        {"WINDOWS-1257", Encoding::Cp1257}, {"ISO-8859-13", Encoding::Cp1257},
        {"ISO-8859-4", Encoding::Cp1257},  {"GB18030", Encoding::Cp936},
        {"GB2312", Encoding::Cp936},       {"HZ-GB-2312", Encoding::Cp936},
        {"BIG5", Encoding::Cp950},         {"EUC-TW", Encoding::Cp950},
        {"UHC", Encoding::Cp949},          {"EUC-KR", Encoding::Cp949},
        {"ISO-2022-KR", Encoding::Cp949},  {"JOHAB", Encoding::Cp949},
        // Guesses for a line or two of Latin text: their letters sit where 1252's do.
        {"ISO-8859-3", Encoding::Cp1252},  {"ISO-8859-10", Encoding::Cp1252},
        {"ISO-8859-14", Encoding::Cp1252}, {"WINDOWS-1258", Encoding::Cp1252},
        {"ISO-8859-16", Encoding::Cp1250},
    };
    for (const auto &[name, encoding] : kCharsets) {
        if (equalsNoCase(charset, name))
            return encoding;
    }
    return std::nullopt;
}

} // namespace

Encoding detectEncoding(std::string_view bytes)
{
    const bool cut = bytes.size() > kDetectionPrefix;
    bytes = bytes.substr(0, kDetectionPrefix);
    if (withoutByteOrderMark(bytes).size() != bytes.size())
        return Encoding::Utf8;
    const std::size_t first = nextHighByte(bytes, 0);
    if (first == bytes.size())
        return Encoding::Ascii;
    if (looksLikeUtf8(bytes.substr(first), cut))
        return Encoding::Utf8;

    // From the line before the first byte above ASCII: what stands next to it counts.
    const std::size_t from = std::min(first, bytes.substr(0, first).find_last_of("\r\n") + 1);
    const JapaneseReading japanese = readAsJapanese(bytes.substr(from));
    if (japanese.clearlyJapanese())
        return Encoding::Cp932;
    const std::optional<Encoding> named = askUchardet(bytes);
    if (!named || *named == Encoding::Cp932 || japanese.possiblyJapanese())
        return Encoding::Cp932;
    return *named;
}

} // namespace tovrik
