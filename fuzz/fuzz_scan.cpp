// The list scan against the line-by-line walk: counts and table must agree on any bytes.

#include "core/source/proctable.h"
#include "core/source/reader.h"
#include "fuzzsupport.h"
#include "tests/support/scanwalk.h"

using namespace tovrik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // Past the 64K pieces the file is read in.
    const std::string text = fuzz::textWithRun(input, 150000);
    ProcTable table;
    test::RecordingReporter reporter;
    const ScanResult result =
        ReadProcList(table, fuzz::inputFile("f.bas", text), false, reporter);

    TOVRIK_FUZZ_CHECK(result.ok);
    TOVRIK_FUZZ_CHECK(reporter.messages.empty());
    TOVRIK_FUZZ_CHECK(reporter.depth == 0);
    const test::WalkedScan expected = test::walkScan(text);
    TOVRIK_FUZZ_CHECK(result.lineCount == expected.lineCount);
    TOVRIK_FUZZ_CHECK(result.commentCount == expected.commentCount);
    if (!text.empty())
        TOVRIK_FUZZ_CHECK(table == expected.table);
    return 0;
}
