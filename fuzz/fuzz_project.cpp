// The project reader: whatever the file holds, the data window gets one row per settings
// line (the lines from "ProjWinSize" on, or the lines without a member key in a project
// that has none), each the formatted form of its line in file order, and no member entry
// is empty.

#include "core/project/projectfile.h"
#include "core/text/textfile.h"
#include "core/text/sjistext.h"
#include "core/text/utilities.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

using namespace tovrik;

namespace {

/// The key of a "key=value" line, trimmed; empty for any other line.
std::string_view keyOf(std::string_view line)
{
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : Trim(line.substr(0, eq));
}

/// A display line is one row: no line break of any kind inside it.
void checkOneRow(std::string_view formatted)
{
    TOVRIK_FUZZ_CHECK(formatted.find_first_of("\r\n") == std::string_view::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool vbp = input.ConsumeBool();
    const std::string bytes = fuzz::textWithRun(input, 4000);
    const std::string path = fuzz::inputFile(vbp ? "p.vbp" : "p.mak", bytes);

    // Every line alone, as the window formats it.
    const std::vector<Line> lines = splitLines(bytes);
    for (const Line &l : lines)
        checkOneRow(FormatSettingLine(l.text));

    ProjectRecord record;
    test::RecordingReporter reporter;
    const ProjectLoad load = LoadProject(path, record, reporter);
    TOVRIK_FUZZ_CHECK(reporter.depth == 0);
    TOVRIK_FUZZ_CHECK(load.ok() == reporter.messages.empty());
    for (const MemberEntry &m : record.MemberEntries) {
        TOVRIK_FUZZ_CHECK(!m.text.empty());
        TOVRIK_FUZZ_CHECK(!m.target.empty());
        TOVRIK_FUZZ_CHECK(m.text.find_first_of("\r\n") == std::string::npos);
    }
    TOVRIK_FUZZ_CHECK(record.MemberEntries.size() <= lines.size());
    if (!load.ok()) {
        TOVRIK_FUZZ_CHECK(record.ProjectDataText.empty());
        return 0;
    }

    // Which lines are settings, worked out apart from the reader.
    std::size_t winSize = lines.size();
    for (std::size_t i = 0; i < lines.size() && winSize == lines.size(); ++i) {
        if (startsWith(Trim(lines[i].text), "ProjWinSize"))
            winSize = i;
    }
    std::vector<std::string_view> settings;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (winSize < lines.size() ? i >= winSize : !isMemberKey(keyOf(lines[i].text)))
            settings.push_back(lines[i].text);
    }
    const std::string &text = record.ProjectDataText;
    TOVRIK_FUZZ_CHECK(text.empty() || text.ends_with("\r\n"));
    const std::vector<std::string_view> rows = dataRowsOf(text);
    TOVRIK_FUZZ_CHECK(rows.size() == settings.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        TOVRIK_FUZZ_CHECK(rows[i] == FormatSettingLine(settings[i]));
    // The members are the other lines, so there are no more entries than those.
    TOVRIK_FUZZ_CHECK(record.MemberEntries.size() <= lines.size() - settings.size());
    return 0;
}
