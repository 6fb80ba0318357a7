// Every decoder against iconv. The first byte chooses the encoding, the rest is the text:
// decoding gives what iconv gives (so no valid character is lost and nothing past the input
// is read: the sanitizers see to that), stepping by characters covers the bytes exactly,
// encoding the text again gives bytes that decode to it, and detection names one of the
// encodings, ASCII only for bytes that are.

#include "core/text/encoding.h"
#include "fuzzsupport.h"
#include "tests/support/iconvreference.h"

#include <algorithm>
#include <iterator>

using namespace tovrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto choosable = choosableEncodings();
    const Encoding encoding = choosable[data[0] % choosable.size()].encoding;
    // A copy of its own size, so that a read past the end is one the sanitizer sees.
    const std::string bytes(fuzz::asText(data + 1, size - 1));

    const std::string text = decodeToUtf8(encoding, bytes);
    TOVRIK_FUZZ_CHECK(text == test::iconvDecode(test::iconvName(encoding), bytes));

    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t n = charBytesAt(encoding, bytes, at);
        TOVRIK_FUZZ_CHECK(n >= 1 && n <= 4 && at + n <= bytes.size());
        at += n;
    }

    // U+FFFD is a character of UTF-8 like any other; the code pages have none.
    const std::string again = encodeFromUtf8(encoding, text);
    TOVRIK_FUZZ_CHECK(decodeToUtf8(encoding, again) ==
                      (encoding == Encoding::Utf8 ? text : fuzz::replacementsAsQuestionMarks(text)));

    const Encoding detected = detectEncoding(bytes);
    TOVRIK_FUZZ_CHECK(detected == Encoding::Ascii ||
                      std::any_of(choosable.begin(), choosable.end(),
                                  [&](const EncodingNames &n) { return n.encoding == detected; }));
    if (detected == Encoding::Ascii)
        TOVRIK_FUZZ_CHECK(std::none_of(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        }));
    return 0;
}
