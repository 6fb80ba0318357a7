#include "core/listing/listing.h"
#include "core/text/encoding.h"

#include "core/listing/wrapline.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "core/text/codec.h"
#include "core/text/errors.h"
#include "core/text/sjistext.h"
#include "core/text/utilities.h"

#include <algorithm>
#include <cstring>

namespace tovrik {
namespace {

/// Clears the busy flags and closes the cancel box on every way out of a run.
class RunScope
{
public:
    RunScope(ProgramState &state, ListingHost &host, std::size_t items)
        : m_state(state), m_host(host)
    {
        m_state.ListingCancel = false;
        m_state.ListingBusy = true;
        m_host.beginRun(items);
    }
    ~RunScope() { end(); }
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_state.ListingCancel = false;
        m_state.ListingBusy = false;
        m_host.endRun();
    }

private:
    ProgramState &m_state;
    ListingHost &m_host;
    bool m_ended = false;
};

ListingOutcome failed(Reporter &reporter, int error, std::size_t done)
{
    reportReaderError(reporter, error);
    return {ListingStatus::Failed, error, done};
}

} // namespace

std::string listPrintItem(std::string_view captionUtf8, const ProcTable &entries)
{
    // The listing is in the file's encoding throughout, so the caption's path is put in it.
    std::string text = encodeFromUtf8(entries.encoding, captionUtf8);
    text += CrLf;
    for (const ProcEntry &e : entries) {
        text += ProcDisplayLine(e, entries.kindWidth);
        text += CrLf;
    }
    return text;
}

int MarginChars(const ProgramState &state)
{
    const int charWidth = state.printer.CharWidth;
    if (charWidth <= 0 || state.options.LMargin <= 0)
        return 0;
    return static_cast<int>(state.options.LMargin * TwipsPerMm / charWidth);
}

namespace {

/// The number field of line n, by hand into out: a formatted print or a string per line
/// costs more than the rest of the line's work.
void appendNumberField(std::string &out, std::size_t n)
{
    char buffer[32];
    char *const end = buffer + sizeof buffer;
    char *p = end - 3;
    std::memcpy(p, " : ", 3);
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (end - p < kNumberFieldWidth)
        *--p = '0';
    out.append(p, static_cast<std::size_t>(end - p));
}

/// The length of the line at text[pos] up to its CR LF (or the end), and whether it holds
/// a lone CR or LF that the listing leaves out.
std::size_t lineAt(std::string_view text, std::size_t pos, bool &stray)
{
    stray = false;
    const std::size_t size = text.size();
    const char *const from = text.data() + pos;
    // Nearly every line: no CR before the CR LF that ends it, or none at all in the rest.
    if (const auto *lf = static_cast<const char *>(std::memchr(from, '\n', size - pos))) {
        const auto len = static_cast<std::size_t>(lf - from);
        if (len > 0 && lf[-1] == '\r' && !std::memchr(from, '\r', len - 1))
            return len - 1;
    } else if (!std::memchr(from, '\r', size - pos)) {
        return size - pos;
    }
    for (std::size_t i = pos; i < size; ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < size && text[i + 1] == '\n')
                return i - pos;
            stray = true;
        } else if (c == '\n') {
            stray = true;
        }
    }
    return size - pos;
}

} // namespace

std::string NumberField(std::size_t n)
{
    std::string field;
    appendNumberField(field, n);
    return field;
}

void forEachListingLine(const ProgramState &state, std::string_view text,
                        const std::function<void(std::string_view, std::size_t)> &take)
{
    const int margin = MarginChars(state);
    const auto wrapIndent = static_cast<std::int16_t>(std::min(margin + IndentExtra, 32767));
    const bool numbered = state.options.ListNo;
    // Lines that need no folding (nearly all) skip WrapLine and its copy.
    const int width = wrapWidth(state, wrapIndent, 0);
    const std::size_t fits = width == 0 ? std::string_view::npos : static_cast<std::size_t>(width);
    std::string out(static_cast<std::size_t>(margin), ' ');
    const std::size_t prefix = out.size();
    std::string stripped;
    std::size_t n = 1;
    std::size_t pos = 0;
    while (pos < text.size()) {
        bool stray = false;
        const std::size_t len = lineAt(text, pos, stray);
        std::string_view line = text.substr(pos, len);
        if (stray) {
            stripped = StripCrLf(line);
            line = stripped;
        }
        out.resize(prefix);
        if (numbered)
            appendNumberField(out, n);
        std::size_t pieces = 1;
        if (line.size() <= fits)
            out += line;
        else
            out += WrapLine(state, line, wrapIndent, 0, pieces);
        take(out, pieces);
        pos += len + 2;
        ++n;
    }
}

bool textProgressLabel(std::string_view item, std::string_view &label)
{
    const std::size_t dash = findAtCharStart(item, " -");
    if (dash == std::string_view::npos)
        return false;
    // The last path separator of the whole item; "/" is this platform's, "\" a DOS path's.
    std::size_t start = 0;
    bool behind = false;
    for (std::size_t i = 0; i < item.size(); i += charBytesAt(item, i)) {
        if (item[i] == '\\' || item[i] == '/') {
            start = i + 1;
            behind = i > dash;
        }
    }
    if (behind)
        return false;
    label = item.substr(start, dash - start);
    return true;
}

ListingOutcome PrintListing(ProgramState &state, const std::vector<std::string> &items,
                            ListingMode mode, const SourceFetcher &fetch, ListingDevice &device,
                            ListingHost &host, Reporter &reporter)
{
    if (state.ListingBusy)
        return {ListingStatus::Busy, 0, 0};
    RunScope run(state, host, items.size());
    if (const int e = device.startJob())
        return failed(reporter, e, 0);

    std::size_t done = 0;
    for (const std::string &item : items) {
        host.pumpEvents();
        if (state.ListingCancel) {
            device.abortJob();
            return {ListingStatus::Cancelled, 0, done};
        }
        SourceText fetched;
        std::string_view text;
        if (mode == ModeProcedures) {
            host.showProgress(item, false, done);
            fetched = fetch(done, item);
            if (fetched.status == SourceStatus::TooLarge) {
                // The extraction has shown its message.
                device.abortJob();
                return {ListingStatus::TooLarge, err::StringTooLong, done};
            }
            // Listing on would pass a section that could not be read off as an empty one.
            if (fetched.status == SourceStatus::ReadFailed) {
                device.abortJob();
                return {ListingStatus::Failed, fetched.error, done};
            }
            text = fetched.text;
        } else {
            std::string_view label;
            const bool found = textProgressLabel(item, label);
            host.showProgress(label, !found, done);
            text = item;
        }

        int error = device.prepareItem();
        if (!error) {
            forEachListingLine(state, text, [&](std::string_view line, std::size_t pieces) {
                if (error)
                    return;
                error = device.emitLine(line, pieces);
                host.pumpEvents();
            });
        }
        if (!error)
            error = device.endOfItem();
        if (error) {
            device.abortJob();
            return failed(reporter, error, done);
        }
        ++done;
    }
    // The cancel box closes before the file name is asked: the run itself is over.
    run.end();
    if (const int e = device.finishJob())
        return failed(reporter, e, done);
    return {ListingStatus::Done, 0, done};
}

} // namespace tovrik
