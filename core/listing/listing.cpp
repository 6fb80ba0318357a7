#include "core/listing/listing.h"
#include "core/text/encoding.h"

#include "core/listing/wrapline.h"
#include "core/reporter.h"
#include "core/text/codec.h"
#include "core/text/errors.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"

#include <algorithm>
#include <cstring>

namespace tovrik {
namespace {

/// Clears the busy flags and closes the cancel box on every way out of a run.
class RunScope
{
public:
    RunScope(const ListingRun &run, ListingHost &host, std::size_t items)
        : m_run(run), m_host(host)
    {
        m_run.cancel = false;
        m_run.busy = true;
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
        m_run.cancel = false;
        m_run.busy = false;
        m_host.endRun();
    }

private:
    const ListingRun &m_run;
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

int MarginChars(const PrinterMetrics &metrics, const OptionSettings &options)
{
    if (metrics.CharWidth <= 0 || options.LMargin <= 0)
        return 0;
    return static_cast<int>(options.LMargin * TwipsPerMm / metrics.CharWidth);
}

// By hand: a formatted print or a string per line costs more than the rest of the line's
// work.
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

void forEachListingLine(const PrinterMetrics &metrics, const OptionSettings &options,
                        std::string_view text, const std::function<void(LinePieces)> &take)
{
    const int margin = MarginChars(metrics, options);
    const int wrapIndent = std::min(margin + IndentExtra, 32767);
    const bool numbered = options.ListNo;
    // Lines that need no folding (nearly all) skip the fold and its pieces.
    const int width = wrapWidth(metrics, options, wrapIndent, 0);
    const std::size_t fits = width == 0 ? std::string_view::npos : static_cast<std::size_t>(width);
    std::string out(static_cast<std::size_t>(margin), ' ');
    const std::size_t prefix = out.size();
    std::string stripped;
    std::vector<std::string_view> folded;
    std::vector<std::size_t> ends; // where each piece ends in out
    std::vector<std::string_view> pieces;
    LineReader reader(text, LineEnds::CrLfOnly);
    Line source;
    std::size_t n = 1;
    while (reader.next(source)) {
        std::string_view line = source.text;
        if (std::memchr(line.data(), '\r', line.size()) ||
            std::memchr(line.data(), '\n', line.size())) {
            stripped = StripCrLf(line);
            line = stripped;
        }
        out.resize(prefix);
        if (numbered)
            appendNumberField(out, n);
        if (line.size() <= fits) {
            out += line;
            const std::string_view whole(out);
            take(LinePieces(&whole, 1));
        } else {
            folded.clear();
            WrapLine(metrics, options, line, wrapIndent, 0, folded);
            ends.clear();
            for (std::size_t i = 0; i < folded.size(); ++i) {
                if (i > 0)
                    out.append(static_cast<std::size_t>(wrapIndent), ' ');
                out += folded[i];
                ends.push_back(out.size());
            }
            // Views only once out has stopped growing.
            pieces.clear();
            std::size_t start = 0;
            for (const std::size_t end : ends) {
                pieces.emplace_back(out.data() + start, end - start);
                start = end;
            }
            take(pieces);
        }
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

ListingOutcome PrintListing(const ListingRun &setup, const std::vector<std::string> &items,
                            ListingMode mode, const SourceFetcher &fetch, ListingDevice &device,
                            ListingHost &host, Reporter &reporter)
{
    if (setup.busy)
        return {ListingStatus::Busy, 0, 0};
    RunScope run(setup, host, items.size());
    if (const int e = device.startJob())
        return failed(reporter, e, 0);

    std::size_t done = 0;
    for (const std::string &item : items) {
        host.pumpEvents();
        if (setup.cancel) {
            device.abortJob();
            return {ListingStatus::Cancelled, 0, done};
        }
        SourceText fetched;
        std::string_view text;
        if (mode == ModeProcedures) {
            host.showProgress(item, false, done);
            fetched = fetch(done, item);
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
            forEachListingLine(setup.metrics, setup.options, text, [&](LinePieces pieces) {
                if (error)
                    return;
                error = device.emitLine(pieces);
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
