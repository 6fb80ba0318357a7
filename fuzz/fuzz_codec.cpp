// The codec both ways. Decoding gives well-formed UTF-8; encoding that again gives bytes
// that decode to the same text, with "?" where the file's bytes meant nothing; and bytes the
// encoder made come back byte for byte.

#include "core/text/codec.h"
#include "fuzzsupport.h"

using namespace tovrik;

namespace {

/// Well-formed UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool wellFormed(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t c = 0, least = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            n = 1;
            c = b & 0x1F;
            least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2;
            c = b & 0x0F;
            least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3;
            c = b & 0x07;
            least = 0x10000;
        } else
            return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size())
                return false;
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (t & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = fuzz::asText(data, size);

    const std::string text = cp932ToUtf8(bytes);
    TOVRIK_FUZZ_CHECK(wellFormed(text));
    std::string appended = "x";
    appendCp932AsUtf8(appended, bytes);
    TOVRIK_FUZZ_CHECK(std::string_view(appended).substr(1) == text);

    const std::string again = utf8ToCp932(text);
    TOVRIK_FUZZ_CHECK(cp932ToUtf8(again) == fuzz::replacementsAsQuestionMarks(text));

    // The same bytes read as UTF-8: what the encoder makes of them is CP932 it defines.
    const std::string encoded = utf8ToCp932(bytes);
    const std::string decoded = cp932ToUtf8(encoded);
    TOVRIK_FUZZ_CHECK(decoded.find("\xEF\xBF\xBD") == std::string::npos);
    TOVRIK_FUZZ_CHECK(utf8ToCp932(decoded) == encoded);
    return 0;
}
