// Memory: what a file costs does not depend on its shape, and running out is an error
// like any other, never an abort.

#include "core/programstate.h"
#include "core/source/extract.h"
#include "core/source/reader.h"
#include "tests/support/memorylimit.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace tovrik;
using tovrik::test::limitMemory;

namespace {

bool toldOutOfMemory(const test::RecordingReporter &reporter)
{
    return reporter.messages.size() == 1 && reporter.messages[0].text == "エラー 7 が発生しました." &&
           reporter.depth == 0;
}

} // namespace

TEST(OutOfMemory, ScanReportsError7AndKeepsAnEmptyTable)
{
    if (test::kAddressSanitizer)
        GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    test::ScratchDir dir;
    std::string text;
    for (int i = 0; i < 2000000; ++i)
        text += "Sub a()\r\n";
    const auto path = dir.write("many.bas", text);
    EXPECT_EXIT(
        {
            limitMemory(std::size_t{16} << 20);
            ProgramState state;
            test::RecordingReporter reporter;
            const ScanResult scan = ReadProcList(state, path, reporter);
            const bool good = !scan.ok && scan.error == 7 && toldOutOfMemory(reporter) &&
                              state.procTable.size() == 1;
            std::_Exit(good ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(OutOfMemory, ExtractionReportsError7)
{
    if (test::kAddressSanitizer)
        GTEST_SKIP() << "memory limits do not work under AddressSanitizer";
    test::ScratchDir dir;
    const auto path = dir.path("huge.bas");
    {
        std::ofstream(path, std::ios::binary) << "";
    }
    ASSERT_EQ(::truncate(path.c_str(), std::int64_t{96} << 20), 0); // sparse: costs no disk
    EXPECT_EXIT(
        {
            limitMemory(std::size_t{16} << 20);
            test::RecordingReporter reporter;
            const SourceText text = GetProcSource("<<  Declare Section  >>", path, reporter);
            const bool good = text.status == SourceStatus::ReadFailed && text.error == 7 &&
                              toldOutOfMemory(reporter);
            std::_Exit(good ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
