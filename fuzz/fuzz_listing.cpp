// WrapLine and the listing builder with random margins, page and character widths: the
// pieces of every listing line rebuild the source line, no cut splits a double-byte
// character, and no piece with its margin, number and indent is wider than the page
// (unless the page leaves room for less than two columns, when each piece is one
// character).

#include "core/listing/listing.h"
#include "core/listing/wrapline.h"
#include "core/programstate.h"
#include "core/text/sjistext.h"
#include "core/text/utilities.h"
#include "fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <set>
#include <vector>

using namespace tovrik;

namespace {

/// Every line the device was given, its pieces kept apart.
class RecordingDevice : public ListingDevice
{
public:
    std::vector<std::vector<std::string>> lines;
    int items = 0;
    bool finished = false;

    int startJob() override { return 0; }
    int emitLine(LinePieces pieces) override
    {
        lines.emplace_back(pieces.begin(), pieces.end());
        return 0;
    }
    int endOfItem() override
    {
        ++items;
        return 0;
    }
    int finishJob() override
    {
        finished = true;
        return 0;
    }
    void abortJob() override { fuzz::fail("a listing of a text with no fault was aborted"); }
};

/// The byte offsets where a character of line starts, and its end.
std::set<std::size_t> characterStarts(std::string_view line)
{
    std::set<std::size_t> starts;
    for (std::size_t i = 0; i < line.size(); i += charBytesAt(line, i))
        starts.insert(i);
    starts.insert(line.size());
    return starts;
}

/// The pieces of a folded line, each after its lead (what stands before the text), against
/// the source line; width is the page's columns, 0 when there is no page to fit.
template<typename Piece>
void checkPieces(std::string_view source, const std::vector<Piece> &pieces,
                 std::string_view firstLead, std::string_view lead, int wrap, int columns)
{
    const std::set<std::size_t> starts = characterStarts(source);
    std::string rebuilt;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::string_view want = k == 0 ? firstLead : lead;
        TOVRIK_FUZZ_CHECK(std::string_view(pieces[k]).starts_with(want));
        const std::string_view text = std::string_view(pieces[k]).substr(want.size());
        TOVRIK_FUZZ_CHECK(k == 0 || !text.empty());
        TOVRIK_FUZZ_CHECK(starts.count(rebuilt.size()) == 1);
        if (wrap >= 2) {
            TOVRIK_FUZZ_CHECK(text.size() <= static_cast<std::size_t>(wrap));
            if (columns > 0)
                TOVRIK_FUZZ_CHECK(pieces[k].size() <= static_cast<std::size_t>(columns));
        } else if (wrap == 1) {
            TOVRIK_FUZZ_CHECK(text.size() <= 1 || charBytesAt(text, 0) == text.size());
        }
        rebuilt += text;
    }
    TOVRIK_FUZZ_CHECK(rebuilt == source);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    ProgramState state;
    // Unknown metrics (0) now and then; otherwise twips as a printer gives them.
    state.printer.CharWidth = input.ConsumeIntegralInRange<int>(0, 600);
    state.printer.PageWidth = input.ConsumeIntegralInRange<int>(0, 30000);
    state.options.LMargin = input.ConsumeIntegralInRange<std::int16_t>(-50, 400);
    state.options.ListNo = input.ConsumeBool();
    const auto indent = input.ConsumeIntegralInRange<std::int16_t>(-10, 200);
    const auto extra = input.ConsumeIntegralInRange<std::int16_t>(-10, 50);
    const std::string text = fuzz::textWithRun(input, 3000);
    // Tiny characters on a wide page give margins of thousands of spaces on every line.
    if (state.printer.CharWidth > 0 && state.printer.CharWidth < 20)
        state.printer.CharWidth = 20;

    // WrapLine alone, on the text as one line.
    const std::string line = StripCrLf(text);
    std::vector<std::string_view> cut;
    WrapLine(state.printer, state.options, line, indent, extra, cut);
    const int w = wrapWidth(state.printer, state.options, indent, extra);
    checkPieces(line, cut, "", "", w, 0);

    // The listing of the text: one numbered, indented line per source line.
    RecordingDevice device;
    ListingHost host;
    test::RecordingReporter reporter;
    const ListingOutcome outcome =
        PrintListing({state.options, state.printer, state.ListingBusy, state.ListingCancel,
                      state.listingStyle},
                     {text}, ModeText, {}, device, host, reporter);
    TOVRIK_FUZZ_CHECK(outcome.status == ListingStatus::Done);
    TOVRIK_FUZZ_CHECK(reporter.messages.empty());
    TOVRIK_FUZZ_CHECK(device.items == 1 && device.finished);
    TOVRIK_FUZZ_CHECK(!state.ListingBusy);

    const int margin = MarginChars(state.printer, state.options);
    const std::string marginSpaces(static_cast<std::size_t>(margin), ' ');
    const int listWrap = wrapWidth(state.printer, state.options, margin + IndentExtra, 0);
    const int columns =
        state.printer.CharWidth > 0 ? state.printer.PageWidth / state.printer.CharWidth : 0;
    // Continuations under the code, the number column blank, where the page has room.
    const int under = margin + IndentExtra + (state.options.ListNo ? kNumberFieldWidth : 0);
    const std::string lead(
        static_cast<std::size_t>(listWrap >= 2 && columns - listWrap >= under
                                     ? under
                                     : margin + IndentExtra),
        ' ');
    std::vector<std::string> sourceLines;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = std::min(text.find("\r\n", pos), text.size());
        std::string expanded; // tabs at their stops, as the page has them
        expandTabs(Encoding::Cp932, StripCrLf(std::string_view(text).substr(pos, end - pos)),
                   expanded);
        sourceLines.push_back(std::move(expanded));
        pos = end + 2;
    }
    TOVRIK_FUZZ_CHECK(device.lines.size() == sourceLines.size());
    for (std::size_t i = 0; i < sourceLines.size(); ++i) {
        std::string firstLead = marginSpaces;
        if (state.options.ListNo)
            appendNumberField(firstLead, i + 1);
        checkPieces(sourceLines[i], device.lines[i], firstLead, lead, listWrap, columns);
    }
    return 0;
}
