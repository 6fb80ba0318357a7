#include "core/listing/listing.h"
#include "core/text/encoding.h"

#include "core/listing/pagelayout.h"
#include "core/listing/wrapline.h"
#include "core/vb/tokenizer.h"
#include "core/reporter.h"
#include "core/text/codec.h"
#include "core/text/errors.h"
#include "core/text/sjistext.h"
#include "core/text/textfile.h"
#include "core/text/utilities.h"

#include "core/index/parallelfor.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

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

namespace {

Ink inkOf(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Keyword: return Ink::Keyword;
    case TokenKind::Number: return Ink::Number;
    case TokenKind::String: return Ink::String;
    case TokenKind::Comment: return Ink::Comment;
    case TokenKind::Preprocessor: return Ink::Preprocessor;
    case TokenKind::Attribute: return Ink::Attribute;
    default: return Ink::Plain;
    }
}

/// The runs of line's tokens that fall in [from, to), moved to start at lead in the piece.
void appendPieceRuns(const std::vector<Token> &tokens, std::size_t from, std::size_t to,
                     std::size_t lead, std::vector<InkRun> &runs)
{
    for (const Token &t : tokens) {
        const std::size_t begin = std::max<std::size_t>(t.begin, from);
        const std::size_t end = std::min<std::size_t>(t.begin + t.length, to);
        const Ink ink = inkOf(t.kind);
        if (begin >= end || ink == Ink::Plain)
            continue;
        runs.push_back({static_cast<std::uint32_t>(lead + begin - from),
                        static_cast<std::uint32_t>(end - begin), ink});
    }
}

} // namespace

void forEachListingLine(const PrinterMetrics &metrics, const OptionSettings &options,
                        std::string_view text, const ListingLineStyle &style,
                        const std::function<void(LinePieces, PieceInks)> &take)
{
    const int margin = MarginChars(metrics, options);
    const int wrapIndent = std::min(margin + IndentExtra, 32767);
    const bool numbered = options.ListNo;
    // Lines that need no folding (nearly all) skip the fold and its pieces.
    const int width = wrapWidth(metrics, options, wrapIndent, 0);
    // Continuations sit under the code with the number column blank, so none reads as a
    // number; on a page too narrow for that they come back as far as the margin allows.
    const int columns = width == 0 ? 0 : metrics.PageWidth / metrics.CharWidth;
    const int under = wrapIndent + (numbered ? kNumberFieldWidth : 0);
    const std::size_t continuation =
        static_cast<std::size_t>(width >= 2 && columns - width >= under ? under : wrapIndent);
    const std::size_t fits = width == 0 ? std::string_view::npos : static_cast<std::size_t>(width);
    const CharStep step = charStepOf(style.encoding);
    std::string out(static_cast<std::size_t>(margin), ' ');
    const std::size_t prefix = out.size();
    std::string stripped;
    std::string expanded;
    std::vector<std::string_view> folded;
    std::vector<std::size_t> ends; // where each piece ends in out
    std::vector<std::string_view> pieces;
    std::vector<Token> tokens;
    std::vector<InkRun> runs;
    std::vector<std::size_t> runEnds;
    std::vector<std::span<const InkRun>> inks;
    TokenState state = initialTokenState(style.objectDefinition);
    LineReader reader(text, LineEnds::CrLfOnly);
    Line source;
    std::size_t n = style.firstNumber;
    // A line as the page shows it: no stray CR or LF, tabs out to their stops.
    const auto pageText = [&](std::string_view line) {
        if (std::memchr(line.data(), '\r', line.size()) ||
            std::memchr(line.data(), '\n', line.size())) {
            stripped = StripCrLf(line);
            line = stripped;
        }
        if (std::memchr(line.data(), '\t', line.size())) {
            expanded.clear();
            expandTabs(style.encoding, line, expanded);
            line = expanded;
        }
        return line;
    };
    if (style.countOnly) {
        // What folding makes of a line depends on its text alone, never on its number.
        std::vector<std::string_view> blank;
        while (reader.next(source)) {
            const std::string_view line = pageText(source.text);
            std::size_t count = 1;
            if (line.size() > fits) {
                folded.clear();
                WrapLine(metrics, options, line, wrapIndent, 0, folded, style.encoding);
                count = std::max<std::size_t>(folded.size(), 1);
            }
            blank.resize(count);
            take(blank, {});
        }
        return;
    }
    while (reader.next(source)) {
        const std::string_view line = pageText(source.text);
        out.resize(prefix);
        if (numbered)
            appendNumberField(out, n);
        const std::size_t lead = out.size();
        if (style.colour) {
            tokens.clear();
            state = tokenizeLine(line, state, tokens, step);
            runs.clear();
            runEnds.clear();
            if (numbered)
                runs.push_back({static_cast<std::uint32_t>(prefix),
                                static_cast<std::uint32_t>(lead - prefix), Ink::LineNumber});
        }
        if (line.size() <= fits) {
            out += line;
            const std::string_view whole(out);
            inks.clear();
            if (style.colour) {
                appendPieceRuns(tokens, 0, line.size(), lead, runs);
                inks.emplace_back(runs);
            }
            take(LinePieces(&whole, 1), inks);
        } else {
            folded.clear();
            WrapLine(metrics, options, line, wrapIndent, 0, folded, style.encoding);
            ends.clear();
            std::size_t from = 0;
            for (std::size_t i = 0; i < folded.size(); ++i) {
                if (i > 0)
                    out.append(continuation, ' ');
                if (style.colour) {
                    appendPieceRuns(tokens, from, from + folded[i].size(),
                                    i > 0 ? continuation : lead, runs);
                    runEnds.push_back(runs.size());
                }
                from += folded[i].size();
                out += folded[i];
                ends.push_back(out.size());
            }
            // Views only once out and runs have stopped growing.
            pieces.clear();
            inks.clear();
            std::size_t start = 0;
            std::size_t runStart = 0;
            for (std::size_t i = 0; i < ends.size(); ++i) {
                pieces.emplace_back(out.data() + start, ends[i] - start);
                start = ends[i];
                if (style.colour) {
                    inks.emplace_back(runs.data() + runStart, runEnds[i] - runStart);
                    runStart = runEnds[i];
                }
            }
            take(pieces, inks);
        }
        ++n;
    }
}

void forEachListingLine(const PrinterMetrics &metrics, const OptionSettings &options,
                        std::string_view text, const std::function<void(LinePieces)> &take)
{
    forEachListingLine(metrics, options, text, ListingLineStyle{},
                       [&take](LinePieces pieces, PieceInks) { take(pieces); });
}

namespace {

void appendColumnsOf(std::size_t &columns, std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = charBytesAt(Encoding::Utf8, utf8, i);
        columns += charColumns(Encoding::Utf8, utf8, i, n);
        i += n;
    }
}

} // namespace

PageHeaders::PageHeaders(const ListingItemInfo &item, Encoding encoding)
{
    std::string left = item.titleUtf8;
    if (!item.sectionUtf8.empty()) {
        if (!left.empty())
            left += "  ";
        left += item.sectionUtf8;
    }
    appendColumnsOf(m_leftColumns, left);
    m_left = encoding == Encoding::Utf8 ? std::move(left) : encodeFromUtf8(encoding, left);
}

void PageHeaders::appendText(std::string &out, const ListingJob &job, int page) const
{
    // The right part: the run's time, then "page / total" in ASCII digits.
    char number[64];
    char *end = std::to_chars(number, number + 24, page).ptr;
    if (job.pageTotal > 0) {
        std::memcpy(end, " / ", 3);
        end = std::to_chars(end + 3, number + sizeof number, job.pageTotal).ptr;
    }
    const std::string_view digits(number, static_cast<std::size_t>(end - number));
    std::size_t used = m_leftColumns + digits.size();
    appendColumnsOf(used, job.runTimeUtf8);
    if (!job.runTimeUtf8.empty())
        used += 2;
    const std::size_t columns = job.pageColumns > 0 ? static_cast<std::size_t>(job.pageColumns) : 0;
    // The page number to the right edge when there is room; else two spaces apart.
    out += m_left;
    out.append(used + 2 <= columns ? columns - used : 2, ' ');
    if (!job.runTimeUtf8.empty()) {
        out += job.runTimeUtf8;
        out += "  ";
    }
    out += digits;
}

std::string PageHeaders::text(const ListingJob &job, int page) const
{
    std::string out;
    appendText(out, job, page);
    return out;
}

std::string pageHeaderText(const ListingJob &job, const ListingItemInfo &item, int page)
{
    return PageHeaders(item).text(job, page);
}

std::string memberTitleText(const ListingItemInfo &item)
{
    std::string title = item.memberUtf8;
    if (!item.moduleUtf8.empty())
        title += "  (" + item.moduleUtf8 + ")";
    title += "  " + std::to_string(item.memberLines) + " 行";
    return title;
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

namespace {

std::string nowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&now, &local))
        std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &local);
    return text;
}

std::int32_t linesOf(std::string_view text)
{
    std::int32_t lines = 0;
    LineReader reader(text, LineEnds::CrLfOnly);
    Line line;
    while (reader.next(line))
        ++lines;
    return lines;
}

/// The same, counted already when the extraction did.
std::int32_t linesOf(const SourceText &source)
{
    return source.lines >= 0 ? source.lines : linesOf(source.text);
}

/// One item as the devices learn it, and how its lines are built.
struct ItemSetup
{
    ListingItemInfo info;
    ListingLineStyle lines;
};

/// What every item of member m shares; without one, all of a single file's items.
ItemSetup describeMember(const ListingRun &run, ListingMember *member)
{
    ItemSetup out;
    ListingItemInfo &info = out.info;
    info.titleUtf8 = run.titleUtf8;
    info.encoding = run.encoding;
    if (member) {
        ListingMember &m = *member;
        info.encoding = m.encoding;
        info.memberStart = m.start;
        info.memberLines = m.lines;
        if (!info.titleUtf8.empty())
            info.titleUtf8 += " : ";
        info.titleUtf8 += m.pathUtf8;
        info.memberUtf8 = std::move(m.pathUtf8);
        info.moduleUtf8 = std::move(m.moduleUtf8);
    }
    out.lines.encoding = info.encoding;
    out.lines.colour = run.style.colour != ListingColour::Never;
    return out;
}

/// The rest of setup, the member's, for the item itself.
void describeSection(ItemSetup &setup, const ListingRun &run, std::string_view item,
                     ListingMode mode, std::int32_t firstLine, std::int32_t itemLines)
{
    ListingItemInfo &info = setup.info;
    info.sectionUtf8.clear();
    info.firstLine = 0;
    if (mode == ModeProcedures) {
        appendDecodedUtf8(info.sectionUtf8, info.encoding, item);
        info.firstLine = firstLine;
    }
    info.itemLines = itemLines;
    setup.lines.firstNumber = 1;
    if (run.style.numbers == ListingNumbers::File && info.firstLine > 0)
        setup.lines.firstNumber = static_cast<std::size_t>(info.firstLine);
    setup.lines.objectDefinition = mode == ModeProcedures && item == kObjectDefinitionName;
}

ItemSetup describeItem(const ListingRun &run, std::size_t index, std::string_view item,
                       ListingMode mode, std::int32_t firstLine, std::int32_t itemLines)
{
    std::optional<ListingMember> member;
    if (run.member)
        member = run.member(index);
    ItemSetup out = describeMember(run, member ? &*member : nullptr);
    describeSection(out, run, item, mode, firstLine, itemLines);
    return out;
}

/// Hands one item to device; 0 or the error that ends the run.
int listItem(const ListingRun &run, const ItemSetup &item, std::string_view text,
             ListingDevice &device, ListingHost *host)
{
    int error = device.prepareItem(item.info);
    if (!error) {
        forEachListingLine(run.metrics, run.options, text, item.lines,
                           [&](LinePieces pieces, PieceInks inks) {
                               if (error)
                                   return;
                               error = inks.empty() ? device.emitLine(pieces)
                                                    : device.emitInkedLine(pieces, inks);
                               if (host)
                                   host->pumpEvents();
                           });
    }
    if (!error)
        error = device.endOfItem();
    return error;
}

/// A run of items fetched and built on a worker thread, their lines kept for the run's
/// thread to hand to the device in order. Flat, so that the thread that frees it frees a
/// few blocks, not some for every line (each a lock on the worker's heap).
struct BuiltRun
{
    struct Item
    {
        std::size_t group = 0;
        std::string_view name; ///< the item's entry name, as its group gave it
        bool first = false;    ///< the group's first item
        SourceStatus status = SourceStatus::NotFound;
        int error = 0;
        std::int32_t firstLine = 0;
        std::int32_t itemLines = 0;
        std::size_t lines = 0; ///< its first line in linePieces
        bool inked = false;
        bool outOfMemory = false; ///< building it ran out of memory (status ReadFailed)
    };
    std::vector<Item> items;
    std::string bytes;                     ///< every piece, back to back
    std::vector<std::uint32_t> pieceEnds;  ///< where each piece ends in bytes
    std::vector<std::uint32_t> linePieces; ///< pieces of each source line
    std::vector<InkRun> runs;              ///< every piece's runs, in piece order
    std::vector<std::size_t> runEnds;      ///< where each piece's runs end

    /// Empty again, its room kept.
    void clear()
    {
        items.clear();
        bytes.clear();
        pieceEnds.clear();
        linePieces.clear();
        runs.clear();
        runEnds.clear();
    }
};

/// Where replay has got to in a BuiltRun.
struct RunCursor
{
    std::size_t line = 0;
    std::size_t piece = 0;
    std::size_t byte = 0;
    std::size_t run = 0;
};

/// The device steps of item k of built; 0 or the error that ends the run.
int replayItem(const BuiltRun &built, std::size_t k, const ItemSetup &setup, RunCursor &at,
               ListingDevice &device, ListingHost *host)
{
    int error = device.prepareItem(setup.info);
    const std::size_t end =
        k + 1 < built.items.size() ? built.items[k + 1].lines : built.linePieces.size();
    const bool inked = built.items[k].inked;
    std::vector<std::string_view> pieces;
    std::vector<std::span<const InkRun>> inks;
    for (at.line = built.items[k].lines; !error && at.line < end; ++at.line) {
        pieces.clear();
        inks.clear();
        for (std::uint32_t n = 0; n < built.linePieces[at.line]; ++n, ++at.piece) {
            const std::size_t stop = built.pieceEnds[at.piece];
            pieces.emplace_back(built.bytes.data() + at.byte, stop - at.byte);
            at.byte = stop;
            if (inked) {
                const std::size_t runStop = built.runEnds[at.piece];
                inks.emplace_back(built.runs.data() + at.run, runStop - at.run);
                at.run = runStop;
            }
        }
        error = inks.empty() ? device.emitLine(pieces) : device.emitInkedLine(pieces, inks);
        if (host)
            host->pumpEvents();
    }
    if (!error)
        error = device.endOfItem();
    return error;
}

/// How a pass ended. A read's failure was told by the fetch; the run tells the rest (a
/// device's, or memory running out while the items were built).
struct PassResult
{
    ListingOutcome outcome;
    bool runTells = false;
};

/// One pass of the items through device: the pass that counts pages (nothing drawn, no
/// events while its lines go) or the one that prints.
struct Pass
{
    const ListingRun &run;
    const std::vector<std::string> &items;
    ListingMode mode;
    const SourceFetcher &fetch;
    ListingDevice &device;
    ListingHost &host;
    bool counting;
    ListingGroups *groups = nullptr; ///< the items are those of groups, not items
};

/// The device's say over what describeItem gives.
void fitToDevice(const Pass &pass, ItemSetup &setup)
{
    // Colour moves nothing on the page; a device without ink has no use for it.
    setup.lines.colour = setup.lines.colour && !pass.counting && pass.device.drawsInks();
    setup.lines.countOnly = pass.device.countsOnly();
}

ItemSetup setupFor(const Pass &pass, std::size_t index, std::int32_t firstLine,
                   std::int32_t itemLines)
{
    ItemSetup setup =
        describeItem(pass.run, index, pass.items[index], pass.mode, firstLine, itemLines);
    fitToDevice(pass, setup);
    return setup;
}

/// The setups of a run of groups' items: a group's shared part is described once, when
/// it starts.
class GroupSetups
{
public:
    explicit GroupSetups(const Pass &pass) : m_pass(pass) {}

    void startGroup(std::size_t g)
    {
        ListingMember member = m_pass.groups->member(g);
        m_setup = describeMember(m_pass.run, &member);
        fitToDevice(m_pass, m_setup);
    }
    const ItemSetup &at(std::string_view item, bool first, std::int32_t firstLine,
                        std::int32_t itemLines)
    {
        m_setup.info.memberStart = first;
        describeSection(m_setup, m_pass.run, item, ModeProcedures, firstLine, itemLines);
        return m_setup;
    }

private:
    const Pass &m_pass;
    ItemSetup m_setup;
};

/// The items one after another on this thread.
PassResult passInTurn(const Pass &pass)
{
    std::size_t done = 0;
    for (const std::string &item : pass.items) {
        pass.host.pumpEvents();
        if (pass.run.cancel)
            return {{ListingStatus::Cancelled, 0, done}};
        SourceText source;
        std::string_view text;
        if (pass.mode == ModeProcedures) {
            pass.host.showProgress(item, false, done);
            source = pass.fetch(done, item);
            // Listing on would pass a section that could not be read off as an empty one.
            if (source.status == SourceStatus::ReadFailed)
                return {{ListingStatus::Failed, source.error, done}};
            text = source.text;
        } else {
            std::string_view label;
            const bool found = textProgressLabel(item, label);
            pass.host.showProgress(label, !found, done);
            text = item;
        }
        const ItemSetup setup = setupFor(pass, done, source.firstLine,
                                         pass.mode == ModeProcedures ? linesOf(source)
                                                                     : linesOf(text));
        if (const int error =
                listItem(pass.run, setup, text, pass.device, pass.counting ? nullptr : &pass.host))
            return {{ListingStatus::Failed, error, done}, true};
        ++done;
    }
    return {{ListingStatus::Done, 0, done}};
}

/// The runs of whole groups a pass in groups is made in, each opened and built on a worker.
/// A run holds many groups, so that the threads meet (and wake each other) seldom: eight
/// runs a thread measured faster than sixteen once each run reads its members too, and as
/// fast as four, which would hold more of the listing at once.
class GroupRuns
{
public:
    GroupRuns(std::size_t groups, unsigned threads)
        : m_groups(groups), m_count(std::min<std::size_t>(groups, std::size_t{8} * threads))
    {
    }
    std::size_t count() const { return m_count; }
    /// Run r holds the groups from first(r) up to first(r + 1).
    std::size_t first(std::size_t r) const { return r * m_groups / m_count; }

private:
    std::size_t m_groups;
    std::size_t m_count;
};

/// The groups group by group: runs of whole groups opened, fetched and built on workers,
/// handed to the device in order on this thread.
PassResult passInGroups(const Pass &pass)
{
    ListingGroups &groups = *pass.groups;
    const unsigned threads = listingThreads();
    const GroupRuns runs(groups.count(), threads);
    // Runs handed back once replayed: a worker fills one again rather than a new one, so the
    // run's memory is taken once and not faulted in afresh for every run.
    std::mutex spareLock;
    std::vector<BuiltRun> spare;
    const auto make = [&](std::size_t r) {
        BuiltRun built;
        {
            std::lock_guard<std::mutex> held(spareLock);
            if (!spare.empty()) {
                built = std::move(spare.back());
                spare.pop_back();
            }
        }
        GroupSetups setups(pass);
        bool failed = false;
        bool outOfMemory = false;
        try {
            for (std::size_t g = runs.first(r); !failed && g < runs.first(r + 1); ++g) {
                const std::span<const std::string> names = groups.open(g);
                if (!names.empty())
                    setups.startGroup(g);
                for (std::size_t k = 0; k < names.size(); ++k) {
                    BuiltRun::Item &item = built.items.emplace_back();
                    item.group = g;
                    item.name = names[k];
                    item.first = k == 0;
                    item.lines = built.linePieces.size();
                    const GroupText fetched = groups.fetch(g, k);
                    const SourceText &source = fetched.source;
                    item.status = source.status;
                    item.error = source.error;
                    if (source.status == SourceStatus::ReadFailed) {
                        failed = true;
                        break;
                    }
                    item.firstLine = source.firstLine;
                    item.itemLines = linesOf(source);
                    const ListingLineStyle style =
                        setups.at(item.name, item.first, item.firstLine, item.itemLines).lines;
                    item.inked = style.colour;
                    forEachListingLine(
                        pass.run.metrics, pass.run.options, fetched.text(), style,
                        [&built, inked = item.inked](LinePieces pieces, PieceInks inks) {
                            built.linePieces.push_back(static_cast<std::uint32_t>(pieces.size()));
                            for (std::size_t p = 0; p < pieces.size(); ++p) {
                                built.bytes += pieces[p];
                                built.pieceEnds.push_back(
                                    static_cast<std::uint32_t>(built.bytes.size()));
                                if (inked) {
                                    built.runs.insert(built.runs.end(), inks[p].begin(),
                                                      inks[p].end());
                                    built.runEnds.push_back(built.runs.size());
                                }
                            }
                        });
                }
                if (!failed && !pass.counting)
                    groups.listed(g);
            }
        } catch (const std::bad_alloc &) {
            outOfMemory = true;
        } catch (const std::length_error &) {
            outOfMemory = true;
        }
        if (outOfMemory) {
            // Told as the run's failure when its turn comes.
            built = BuiltRun{};
            BuiltRun::Item &failedItem = built.items.emplace_back();
            failedItem.group = runs.first(r);
            failedItem.status = SourceStatus::ReadFailed;
            failedItem.error = err::OutOfMemory;
            failedItem.outOfMemory = true;
        }
        return built;
    };
    PassResult result{{ListingStatus::Done, 0, 0}};
    ListingOutcome &outcome = result.outcome;
    const auto take = [&](std::size_t, BuiltRun built) {
        RunCursor at;
        GroupSetups setups(pass);
        for (std::size_t k = 0; k < built.items.size(); ++k) {
            pass.host.pumpEvents();
            if (pass.run.cancel) {
                outcome = {ListingStatus::Cancelled, 0, outcome.itemsDone};
                return false;
            }
            const BuiltRun::Item &item = built.items[k];
            pass.host.showProgress(item.name, false, item.group);
            if (item.status == SourceStatus::ReadFailed) {
                outcome = {ListingStatus::Failed, item.error, outcome.itemsDone};
                result.runTells = item.outOfMemory;
                return false;
            }
            if (item.first)
                setups.startGroup(item.group);
            const ItemSetup &setup =
                setups.at(item.name, item.first, item.firstLine, item.itemLines);
            if (const int error = replayItem(built, k, setup, at, pass.device,
                                             pass.counting ? nullptr : &pass.host)) {
                outcome = {ListingStatus::Failed, error, outcome.itemsDone};
                result.runTells = true;
                return false;
            }
            ++outcome.itemsDone;
        }
        built.clear();
        std::lock_guard<std::mutex> held(spareLock);
        spare.push_back(std::move(built));
        return true;
    };
    orderedForEach<BuiltRun>(runs.count(), threads, std::size_t{2} * threads, make, take);
    return result;
}

/// A run of groups laid out on a device of its own (ListingDevice::groupDevice).
struct LaidOutRun
{
    std::unique_ptr<ListingDevice> device;
    /// The group and name of each item laid out whole, and of the one that ended the run.
    std::vector<std::pair<std::size_t, std::string_view>> items;
    std::size_t done = 0; ///< items laid out whole
    bool failed = false;  ///< the item after those ended the run
    int error = 0;
    bool runTells = false; ///< the failure is the device's or memory's, not told by the fetch
};

/// passInGroups on a device that lays runs out apart: the workers do the device's work too,
/// and this thread adds each run whole.
PassResult passInLaidOutGroups(const Pass &pass)
{
    ListingGroups &groups = *pass.groups;
    const unsigned threads = listingThreads();
    const GroupRuns runs(groups.count(), threads);
    const auto make = [&](std::size_t r) {
        LaidOutRun laid;
        try {
            laid.device = pass.device.groupDevice();
            GroupSetups setups(pass);
            for (std::size_t g = runs.first(r); !laid.failed && g < runs.first(r + 1); ++g) {
                const std::span<const std::string> names = groups.open(g);
                if (!names.empty())
                    setups.startGroup(g);
                for (std::size_t k = 0; k < names.size(); ++k) {
                    laid.items.emplace_back(g, names[k]);
                    const GroupText fetched = groups.fetch(g, k);
                    const SourceText &source = fetched.source;
                    if (source.status == SourceStatus::ReadFailed) {
                        laid.failed = true;
                        laid.error = source.error;
                        break;
                    }
                    const ItemSetup &setup =
                        setups.at(names[k], k == 0, source.firstLine, linesOf(source));
                    if (const int error =
                            listItem(pass.run, setup, fetched.text(), *laid.device, nullptr)) {
                        laid.failed = true;
                        laid.error = error;
                        laid.runTells = true;
                        break;
                    }
                    ++laid.done;
                }
                if (!laid.failed)
                    groups.listed(g);
            }
        } catch (const std::bad_alloc &) {
            laid = LaidOutRun{};
        } catch (const std::length_error &) {
            laid = LaidOutRun{};
        }
        if (!laid.device) {
            // Told as the run's failure when its turn comes.
            laid.done = 0;
            laid.failed = true;
            laid.error = err::OutOfMemory;
            laid.runTells = true;
        }
        return laid;
    };
    PassResult result{{ListingStatus::Done, 0, 0}};
    ListingOutcome &outcome = result.outcome;
    const auto take = [&](std::size_t, LaidOutRun laid) {
        for (const auto &[group, name] : laid.items) {
            pass.host.pumpEvents();
            if (pass.run.cancel) {
                outcome = {ListingStatus::Cancelled, 0, outcome.itemsDone};
                return false;
            }
            pass.host.showProgress(name, false, group);
        }
        if (laid.device) {
            if (const int error = pass.device.takeGroups(*laid.device)) {
                outcome = {ListingStatus::Failed, error, outcome.itemsDone};
                result.runTells = true;
                return false;
            }
        }
        outcome.itemsDone += laid.done;
        if (laid.failed) {
            outcome = {ListingStatus::Failed, laid.error, outcome.itemsDone};
            result.runTells = laid.runTells;
            return false;
        }
        return true;
    };
    orderedForEach<LaidOutRun>(runs.count(), threads, std::size_t{2} * threads, make, take);
    return result;
}

PassResult runPass(const Pass &pass)
{
    if (!pass.groups)
        return passInTurn(pass);
    if (!pass.counting && pass.device.groupDevice())
        return passInLaidOutGroups(pass);
    return passInGroups(pass);
}

} // namespace

unsigned listingThreads()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
}

namespace {

/// PrintListing of items, or of groups' items when groups is given.
ListingOutcome printItems(const ListingRun &setup, const std::vector<std::string> &items,
                          ListingMode mode, const SourceFetcher &fetch, ListingGroups *groups,
                          ListingDevice &device, ListingHost &host, Reporter &reporter)
{
    if (setup.busy)
        return {ListingStatus::Busy, 0, 0};
    RunScope run(setup, host, groups ? groups->count() : items.size());

    ListingJob job;
    job.titleUtf8 = setup.titleUtf8;
    job.runTimeUtf8 = setup.runTimeUtf8.empty() ? nowText() : setup.runTimeUtf8;
    job.pageHeader = setup.style.pageHeader;
    job.continueShort = setup.style.continueShort;
    job.pageLines = LinesPerPage(setup.metrics, setup.options.TMargin);
    if (setup.metrics.CharWidth > 0)
        job.pageColumns = setup.metrics.PageWidth / setup.metrics.CharWidth;
    const auto pass = [&](ListingDevice &on, bool counting) {
        return runPass({setup, items, mode, fetch, on, host, counting, groups});
    };
    // Groups that turn out to hold nothing make no listing at all.
    const auto empty = [&](const ListingOutcome &outcome) {
        return groups && outcome.status == ListingStatus::Done && outcome.itemsDone == 0;
    };

    // "n / m" needs every page counted first, by a pass that draws nothing. Texts are fetched
    // again for the printing pass rather than kept, which would hold the whole listing's
    // source twice. An item that cannot be read ends the run there, told once, before
    // anything is printed; after a cancel nothing is printed either.
    if (const auto counter = job.pageHeader ? device.pageCounter() : nullptr) {
        counter->prepareJob(job);
        if (counter->startJob() == 0) {
            const PassResult counted = pass(*counter, true);
            if (empty(counted.outcome)) {
                counter->abortJob();
                return {ListingStatus::Empty, 0, 0};
            }
            if (counted.outcome.status == ListingStatus::Done) {
                counter->finishJob();
                job.pageTotal = counter->pageCount();
            } else {
                counter->abortJob();
                if (counted.outcome.status == ListingStatus::Cancelled)
                    return {ListingStatus::Cancelled, 0, 0};
                // What could not be read or built would end the printing at the same place.
                return counted.runTells ? failed(reporter, counted.outcome.error, 0)
                                        : ListingOutcome{ListingStatus::Failed,
                                                         counted.outcome.error, 0};
            }
        }
    }

    device.prepareJob(job);
    if (const int e = device.startJob())
        return failed(reporter, e, 0);

    const PassResult printed = pass(device, false);
    const ListingOutcome &outcome = printed.outcome;
    if (empty(outcome)) {
        device.abortJob();
        return {ListingStatus::Empty, 0, 0};
    }
    if (outcome.status != ListingStatus::Done) {
        device.abortJob();
        return printed.runTells ? failed(reporter, outcome.error, outcome.itemsDone) : outcome;
    }
    // The cancel box closes before the file name is asked: the run itself is over.
    run.end();
    if (const int e = device.finishJob())
        return failed(reporter, e, outcome.itemsDone);
    return {ListingStatus::Done, 0, outcome.itemsDone};
}

} // namespace

ListingOutcome PrintListing(const ListingRun &run, const std::vector<std::string> &items,
                            ListingMode mode, const SourceFetcher &fetch, ListingDevice &device,
                            ListingHost &host, Reporter &reporter)
{
    return printItems(run, items, mode, fetch, nullptr, device, host, reporter);
}

ListingOutcome PrintListing(const ListingRun &run, ListingGroups &groups, ListingDevice &device,
                            ListingHost &host, Reporter &reporter)
{
    static const std::vector<std::string> kNoItems;
    return printItems(run, kNoItems, ModeProcedures, {}, &groups, device, host, reporter);
}

} // namespace tovrik
