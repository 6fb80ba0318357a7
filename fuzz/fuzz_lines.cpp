// The chunked line reader against the whole-file split: cutting the pieces gives the same
// lines with the same end marks, for any piece size; and the lines with their end marks
// rebuild the bytes.

#include "core/text/encoding.h"
#include "core/text/textfile.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

using namespace tovrik;

namespace {

struct Cut
{
    std::string text;
    int endLength;
    bool operator==(const Cut &) const = default;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::size_t chunk = input.ConsumeIntegralInRange<std::size_t>(1, 512);
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    std::string rebuilt;
    for (const Line &l : splitLines(bytes)) {
        TOVRIK_FUZZ_CHECK(l.offset == rebuilt.size());
        TOVRIK_FUZZ_CHECK(l.text.find_first_of("\r\n") == std::string_view::npos);
        rebuilt += l.text;
        TOVRIK_FUZZ_CHECK(l.offset + l.text.size() + l.endLength <= bytes.size());
        const std::string_view end(bytes.data() + l.offset + l.text.size(),
                                   static_cast<std::size_t>(l.endLength));
        TOVRIK_FUZZ_CHECK(end.empty() || end == "\r\n" || end == "\n" || end == "\r");
        // A CR LF is one end mark, never a CR line end and an empty line.
        TOVRIK_FUZZ_CHECK(!(end == "\r" && bytes.substr(l.offset + l.text.size(), 2) == "\r\n"));
        TOVRIK_FUZZ_CHECK(!end.empty() || l.offset + l.text.size() == bytes.size());
        rebuilt += end;
    }
    TOVRIK_FUZZ_CHECK(rebuilt == bytes);

    // The chunked reader hands on the text after a UTF-8 byte-order mark.
    const std::string_view text = withoutByteOrderMark(bytes);
    std::vector<Cut> expected;
    for (const Line &l : splitLines(text))
        expected.push_back({std::string(l.text), l.endLength});
    std::vector<Cut> chunked;
    std::size_t pieces = 0, total = 0, fileSize = 0;
    const int error = readInChunks(
        fuzz::inputFile("f.bas", bytes),
        [&](std::string_view piece) {
            TOVRIK_FUZZ_CHECK(!piece.empty());
            ++pieces;
            total += piece.size();
            LineReader reader(piece);
            Line l;
            while (reader.next(l))
                chunked.push_back({std::string(l.text), l.endLength});
        },
        chunk, &fileSize);
    TOVRIK_FUZZ_CHECK(error == 0);
    TOVRIK_FUZZ_CHECK(fileSize == bytes.size());
    TOVRIK_FUZZ_CHECK(total == text.size());
    TOVRIK_FUZZ_CHECK(chunked == expected);
    return 0;
}
