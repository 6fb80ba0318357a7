// The outline appender on any bytes: it refuses or succeeds, never reads out of bounds; and
// what it appends to a file it accepts is itself a file it accepts, with the same pages.

#include "core/listing/pdfoutline.h"
#include "core/text/errors.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace tovrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    PdfOutline outline;
    outline.title = input.ConsumeRandomLengthString(40);
    const int members = input.ConsumeIntegralInRange<int>(0, 3);
    for (int m = 0; m < members; ++m) {
        PdfBookmark b;
        b.title = input.ConsumeRandomLengthString(20);
        b.page = input.ConsumeIntegralInRange<int>(-1, 4);
        b.y = input.ConsumeFloatingPointInRange<double>(-100, 1000);
        b.open = input.ConsumeBool();
        const int sections = input.ConsumeIntegralInRange<int>(0, 3);
        for (int s = 0; s < sections; ++s)
            b.children.push_back({input.ConsumeRandomLengthString(20),
                                  input.ConsumeIntegralInRange<int>(0, 4), 0, false, {}});
        outline.bookmarks.push_back(std::move(b));
    }
    const std::string pdf = input.ConsumeRemainingBytesAsString();

    std::string update;
    const PdfOutlineResult r = pdfOutlineUpdate(pdf, outline, update);
    if (!r) {
        TOVRIK_FUZZ_CHECK(r.error == err::BadFileFormat || r.error == err::InvalidCall);
        TOVRIK_FUZZ_CHECK(update.empty());
        return 0;
    }
    if (update.empty())
        return 0;
    // The updated file reads again; a second update with no bookmarks and a title still
    // finds every page the first did (so the same bookmarks are accepted once more).
    std::string again;
    const PdfOutlineResult second = pdfOutlineUpdate(pdf + update, outline, again);
    TOVRIK_FUZZ_CHECK(second.error == 0);
    TOVRIK_FUZZ_CHECK(!again.empty());
    return 0;
}
