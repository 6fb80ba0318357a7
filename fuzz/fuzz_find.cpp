// The find logic against a plain search: the first place at or after the start where every
// character matches, ASCII and full-width Latin letters either case unless case matters.

#include "core/source/findlogic.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

using namespace tovrik;

namespace {

/// Bytes to characters: mostly ASCII and full-width letters, some kana and surrogates.
std::u16string characters(std::string_view bytes)
{
    std::u16string out;
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        // One byte makes one UTF-16 unit: 0x80 becomes U+FF21 and 0xC0 becomes U+3040. 0xF0 to
        // 0xF7 give surrogates, which may stand unpaired, and 0xF8 upwards lands at U+E000 and
        // beyond.
        if (c < 0x80)
            out += static_cast<char16_t>(c);
        else if (c < 0xC0)
            out += static_cast<char16_t>(0xFF21 + (c - 0x80)); // U+FF21 ... U+FF60
        else if (c < 0xF0)
            out += static_cast<char16_t>(0x3040 + (c - 0xC0));
        else
            out += static_cast<char16_t>(0xD800 + (c - 0xF0) * 0x100);
    }
    return out;
}

// Folds to upper case; in both ranges the small letter lies 0x20 above its capital, so U+FF41
// becomes U+FF21.
char16_t folded(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return c - 0x20;
    if (c >= 0xFF41 && c <= 0xFF5A)
        return c - 0x20;
    return c;
}

// from counts from 0 but the result from 1, leaving 0 to mean no match: "ca" in "abcabc" from 0
// matches at index 2 and returns 3. An empty s is never found.
std::size_t plainFind(std::u16string_view text, std::u16string_view s, std::size_t from,
                      bool matchCase)
{
    if (s.empty())
        return 0;
    // A start past the end of text fails this test at once, so the result is 0.
    for (std::size_t i = from; i + s.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < s.size() &&
               (matchCase ? text[i + k] == s[k] : folded(text[i + k]) == folded(s[k])))
            ++k;
        if (k == s.size())
            return i + 1;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool matchCase = input.ConsumeBool();
    const bool fromTop = input.ConsumeBool();
    const bool repeat = input.ConsumeBool();
    const std::size_t patternBytes = input.ConsumeIntegralInRange<std::size_t>(0, 16);
    // Both positions are drawn without regard to the text's length, so starts beyond its end are
    // tried too.
    const std::size_t selection = input.ConsumeIntegralInRange<std::size_t>(0, 1 << 16);
    const std::size_t searchPos = input.ConsumeIntegralInRange<std::size_t>(0, 1 << 16);
    const std::u16string s = characters(input.ConsumeBytesAsString(patternBytes));
    const std::u16string text = characters(input.ConsumeRemainingBytesAsString());

    // A repeat starts one past the selection, so the match selected there is not found again.
    // searchPos needs no such step: a hit at index 2 is reported as 3, already the index after it.
    const std::size_t start = fromTop ? searchPos : selection + (repeat ? 1 : 0);
    const std::size_t expected = plainFind(text, s, start, matchCase);
    TOVRIK_FUZZ_CHECK(findFrom(text, s, start, matchCase) == expected);

    const FindStep step = findInText(text, s, selection, searchPos, fromTop, repeat, matchCase);
    TOVRIK_FUZZ_CHECK(step.found == (expected != 0));
    TOVRIK_FUZZ_CHECK(step.searchPos == expected);
    // The selection is checked only after a hit; selStart counts from 0, one less than the
    // reported position.
    if (step.found) {
        TOVRIK_FUZZ_CHECK(step.selStart + 1 == expected);
        TOVRIK_FUZZ_CHECK(step.selLength == s.size());
        TOVRIK_FUZZ_CHECK(step.selStart + step.selLength <= text.size());
    }
    return 0;
}
