// The text extraction in its three modes, for every entry the scan lists. A procedure's
// text is a run of whole lines of the file: the comment lines right above its header, the
// header, and everything down to the first End line after it (or the file's end). The
// declarations are a run of whole lines too. No text passes 32K; a larger one is refused
// with one message.

#include "core/source/extract.h"
#include "core/source/proctable.h"
#include "core/source/reader.h"
#include "core/text/errors.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

using namespace tovrik;

namespace {

bool isEndLine(std::string_view line)
{
    for (std::string_view end : {"End Sub", "End Function", "End Property"}) {
        if (line.starts_with(end) &&
            (line.size() == end.size() ||
             std::string_view(" \t'").find(line[end.size()]) != std::string_view::npos))
            return true;
    }
    return false;
}

/// The lines of an extracted text, each of which must have ended with CR LF.
std::vector<std::string_view> textLines(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        TOVRIK_FUZZ_CHECK(end != std::string_view::npos);
        out.push_back(text.substr(0, end));
        text.remove_prefix(end + 2);
    }
    return out;
}

/// Whether the text's lines stand in the file as one unbroken run for which fits holds
/// (given the run's first and last line numbers).
template <class Fits>
bool inFile(const std::vector<Line> &file, const std::vector<std::string_view> &run, Fits fits)
{
    for (std::size_t k = 0; !run.empty() && k + run.size() <= file.size(); ++k) {
        bool same = true;
        for (std::size_t i = 0; same && i < run.size(); ++i)
            same = file[k + i].text == run[i];
        if (same && fits(k, k + run.size() - 1))
            return true;
    }
    return false;
}

void checkCounts(const SourceText &s, const std::vector<std::string_view> &lines)
{
    std::int32_t nonBlank = 0, comments = 0;
    for (std::string_view l : lines) {
        const std::string_view t = Trim(l);
        nonBlank += !t.empty();
        comments += !t.empty() && t.front() == '\'';
    }
    TOVRIK_FUZZ_CHECK(s.lineCount == nonBlank);
    TOVRIK_FUZZ_CHECK(s.commentCount == comments);
}

/// Found or not, and nothing to tell: a section has no size limit of its own.
void checkLimit(const SourceText &s, const test::RecordingReporter &reporter)
{
    TOVRIK_FUZZ_CHECK(reporter.depth == 0);
    TOVRIK_FUZZ_CHECK(reporter.messages.empty());
    TOVRIK_FUZZ_CHECK(s.status == SourceStatus::Ok || s.status == SourceStatus::NotFound);
}

void checkProcedure(const std::vector<Line> &file, const ProcEntry &entry, bool uniqueName,
                    const std::string &path)
{
    test::RecordingReporter reporter;
    const SourceText s = GetProcSource(entry.Name, path, reporter);
    checkLimit(s, reporter);
    if (s.status != SourceStatus::Ok)
        return;
    const auto lines = textLines(s.text);
    checkCounts(s, lines);
    // The header: the first line that is not a comment line.
    std::size_t h = 0;
    while (h < lines.size() && lines[h].starts_with("'"))
        ++h;
    TOVRIK_FUZZ_CHECK(h < lines.size());
    if (uniqueName) {
        std::string header(lines[h]);
        TabsToSpaces(header);
        TOVRIK_FUZZ_CHECK(
            std::string_view(header).ends_with(std::string(entry.Name) + std::string(entry.Params)));
    }
    // Down to the first End line after the header, or to the file's end; from the first
    // of the comment lines right above it.
    for (std::size_t k = h + 1; k + 1 < lines.size(); ++k)
        TOVRIK_FUZZ_CHECK(!isEndLine(lines[k]));
    // A header line that holds its End is the whole procedure.
    const bool oneLine = h + 1 == lines.size() && lines[h].find("End ") != std::string_view::npos;
    TOVRIK_FUZZ_CHECK(inFile(file, lines, [&](std::size_t first, std::size_t last) {
        return (first == 0 || !file[first - 1].text.starts_with("'")) &&
               (oneLine || (h + 1 < lines.size() && isEndLine(lines.back())) ||
                last + 1 == file.size());
    }));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    static constexpr std::array<const char *, 3> kExts{".bas", ".frm", ".cls"};
    const char *ext = kExts[input.ConsumeIntegralInRange<std::size_t>(0, kExts.size() - 1)];
    // Past the 32K a section may hold.
    const std::string bytes = fuzz::textWithRun(input, 40000);
    const std::string path = fuzz::inputFile(std::string("f") + ext, bytes);
    const std::vector<Line> file = splitLines(bytes);

    ProcTable table;
    test::RecordingReporter scanReporter;
    TOVRIK_FUZZ_CHECK(ReadProcList(table, path, false, scanReporter).ok);

    for (const std::string_view pseudo : {kObjectDefinitionName, kDeclareSectionName}) {
        test::RecordingReporter reporter;
        const SourceText s = GetProcSource(pseudo, path, reporter);
        checkLimit(s, reporter);
        TOVRIK_FUZZ_CHECK(s.status != SourceStatus::NotFound);
        if (s.status == SourceStatus::Ok && pseudo == kDeclareSectionName && !s.text.empty()) {
            const auto lines = textLines(s.text);
            checkCounts(s, lines);
            TOVRIK_FUZZ_CHECK(inFile(file, lines, [](std::size_t, std::size_t) { return true; }));
        }
    }

    std::map<std::string, int> names;
    for (const ProcEntry &e : table)
        ++names[std::string(Trim(e.Name))];
    // Enough entries to reach every kind of header; a file of thousands adds nothing.
    constexpr std::size_t kMostEntries = 64;
    for (std::size_t i = 0; i < table.size() && i < kMostEntries; ++i) {
        const ProcEntry &e = table[i];
        if (e.Kind.empty())
            continue; // a pseudo-entry, done above
        checkProcedure(file, e, names[std::string(Trim(e.Name))] == 1, path);
    }
    return 0;
}
