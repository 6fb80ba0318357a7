#pragma once
// The listing builder: cuts each item's text into numbered, indented, folded lines and
// hands them to an output device (a printed page, a PDF, a text file).

#include "core/listing/listingstyle.h"
#include "core/programstate.h"
#include "core/source/extract.h"
#include "core/source/proctable.h"
#include "core/text/encoding.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

class Reporter;

/// What the items of a listing are.
enum ListingMode : std::int16_t {
    ModeProcedures = 0, ///< entry names, each extracted from the source file
    ModeText = 1,       ///< one finished text, lines ended by CR LF
};

/// Twips in a millimetre: turns the margins (mm) into printer units.
inline constexpr double TwipsPerMm = 56.7;
/// Spaces that continuation pieces carry beyond the margin; also the counted lines kept
/// free at the foot of a page. One constant, so a folded line's indent and the page's
/// reserve grow together.
inline constexpr int IndentExtra = 1;
inline constexpr int LineReserve = IndentExtra;
/// "000000 : ": six digits (more when the line number needs them) and " : ".
inline constexpr int kNumberFieldWidth = 9;

/// The pieces of one source line as folded to the page: the first with the margin and the
/// number field in front, the others with their indent.
using LinePieces = std::span<const std::string_view>;

/// How a part of a drawn line is inked: the surface picks colour, weight and slant.
enum class Ink : std::uint8_t {
    Plain,
    Keyword,
    Comment,
    String,
    Number,
    Preprocessor, ///< #If, #Else, #Const lines
    Attribute,    ///< Attribute lines and the object definition
    LineNumber,   ///< the number field in front of a line
    Header,       ///< the page header and a member's title line
};

/// A run of one line drawn with one ink: byte offsets into the line's text.
struct InkRun
{
    std::uint32_t begin = 0;
    std::uint32_t length = 0;
    Ink ink = Ink::Plain;

    bool operator==(const InkRun &) const = default;
};

/// The runs of each piece of a line, in byte offsets into that piece (in the item's
/// encoding); empty when the listing is not coloured.
using PieceInks = std::span<const std::span<const InkRun>>;

/// What the devices learn once, before the job starts.
struct ListingJob
{
    std::string titleUtf8;   ///< the file's or the project's name: the document's title
    std::string runTimeUtf8; ///< the date and time the page header shows
    bool pageHeader = false;
    bool continueShort = false;
    /// Counted lines a page holds (the text file's page length too).
    int pageLines = 0;
    /// Columns across the page; 0 when unknown.
    int pageColumns = 0;
    /// Pages of the whole listing when a counting pass found them; 0 when unknown.
    int pageTotal = 0;
};

/// What a device learns when an item starts.
struct ListingItemInfo
{
    std::string titleUtf8;   ///< the page header's first part: the file, or project and member
    std::string memberUtf8;  ///< a project listing's member path; empty for one file
    std::string moduleUtf8;  ///< the member's module name
    std::string sectionUtf8; ///< the section's name; empty for a finished text
    bool memberStart = false;       ///< the first item of a project member
    std::int32_t memberLines = 0;   ///< the member file's lines
    std::int32_t firstLine = 0;     ///< the file's number of the item's first line; 0: none
    std::int32_t itemLines = 0;     ///< lines of the item's text
    Encoding encoding = Encoding::Cp932; ///< what the item's bytes are in
};

/// A project member's part of the items' description, as ListingRun::member tells it.
struct ListingMember
{
    std::string pathUtf8;
    std::string moduleUtf8;
    std::int32_t lines = 0;
    Encoding encoding = Encoding::Cp932;
    bool start = false; ///< the item is the member's first
};

/// The output side of a listing. Each step returns 0 or the error number that ends the run.
class ListingDevice
{
public:
    virtual ~ListingDevice() = default;
    /// Before startJob, once per run.
    virtual void prepareJob(const ListingJob & /*job*/) {}
    virtual int startJob() = 0;
    virtual int prepareItem(const ListingItemInfo & /*item*/) { return 0; }
    /// One source line, each piece a physical line of its own.
    virtual int emitLine(LinePieces pieces) = 0;
    /// The same with each piece's ink runs; a device without colour takes the plain line.
    virtual int emitInkedLine(LinePieces pieces, PieceInks /*inks*/) { return emitLine(pieces); }
    /// False for a device that only ever takes plain lines: the builder then spends nothing
    /// on colour.
    virtual bool drawsInks() const { return true; }
    virtual int endOfItem() = 0;
    /// The run went through: print the document, or save the file.
    virtual int finishJob() = 0;
    /// The run stopped early (cancel, an unreadable item, an error): what was printed stays
    /// printed, nothing is saved.
    virtual void abortJob() = 0;
    /// A device of the same pages that draws nothing, for a pass that counts them; nothing
    /// when the device has no pages, or fills in the total on its own once the run is over.
    virtual std::unique_ptr<ListingDevice> pageCounter() const { return nullptr; }
    /// Pages the run has used so far.
    virtual int pageCount() const { return 0; }
    /// True for a device that only counts pieces (a page counter): the builder then hands
    /// it empty pieces, as many as each line folds into, and spends nothing on their text.
    virtual bool countsOnly() const { return false; }
    /// A device of the same kind that lays out a run of whole groups (ListingGroups) apart
    /// from this one, on a worker thread, for takeGroups to add here in order: this thread
    /// then spends one step on a run, not one on each line. Nothing when every line must
    /// come here.
    virtual std::unique_ptr<ListingDevice> groupDevice() const { return nullptr; }
    /// Adds what a device from groupDevice laid out, as though its lines had come here.
    virtual int takeGroups(ListingDevice & /*laidOut*/) { return 0; }
};

/// The front end while a listing runs: the cancel box and the event loop.
class ListingHost
{
public:
    virtual ~ListingHost() = default;
    /// The run starts (show the cancel box) and ends (close it), however it ends. items: a
    /// listing of groups counts its groups, whose items are not known yet.
    virtual void beginRun(std::size_t /*items*/) {}
    virtual void endRun() {}
    /// Lets pending events run, so a cancel click is seen.
    virtual void pumpEvents() {}
    /// label: CP932, or unchanged when keep is true; done: items (or groups) finished so far.
    virtual void showProgress(std::string_view /*label*/, bool /*keep*/, std::size_t /*done*/) {}
};

/// The text of item index (its entry name is name) of a run in ModeProcedures.
using SourceFetcher = std::function<SourceText(std::size_t index, std::string_view name)>;

enum class ListingStatus {
    Done,      ///< every item went to the device and the job finished
    Busy,      ///< a listing was already running: nothing done
    Cancelled, ///< cancelled between items
    Failed,    ///< a device step failed, or an item could not be read (reported)
    Empty,     ///< no group had an item: nothing printed, nothing saved
};

struct ListingOutcome
{
    ListingStatus status = ListingStatus::Done;
    int error = 0;
    std::size_t itemsDone = 0; ///< items that went to the device whole
};

/// What a listing run reads beside its items: the options and the page metrics its lines
/// are laid out by, and the flags it shares with the front end (ProgramState's ListingBusy
/// and ListingCancel).
struct ListingRun
{
    const OptionSettings &options;
    const PrinterMetrics &metrics;
    bool &busy;   ///< set while the run goes on; a run that finds it set does nothing
    bool &cancel; ///< read before each item; cleared when the run starts and ends
    const ListingStyle &style;
    /// The file's display path, or the project's (UTF-8): the title and the page headers.
    std::string titleUtf8 = {};
    /// What the items' bytes are in, unless member tells otherwise for one.
    Encoding encoding = Encoding::Cp932;
    /// A project listing: the member item index belongs to.
    std::function<ListingMember(std::size_t index)> member = {};
    /// The date and time the page headers show; empty: when the run starts.
    std::string runTimeUtf8 = {};
};

/// The text of an item of a group: the group's own bytes when they are the text as they
/// stand, so nothing is copied; else made for it.
struct GroupText
{
    SourceText source; ///< the status, the error and the line numbers; the text when made
    std::optional<std::string_view> held; ///< the text, in the group's bytes
    std::string_view text() const { return held ? *held : std::string_view(source.text); }
};

/// The items of a listing in groups (a project's members), each group opened on the thread
/// that builds it, several groups at once: a group's items are known only once it is open.
/// Every call for one group comes from one thread at a time, in the order below.
class ListingGroups
{
public:
    virtual ~ListingGroups() = default;
    virtual std::size_t count() const = 0;
    /// Group g's items, entry names for fetch; none when it has nothing to list. Called
    /// once in each pass (a page count may come first); what it gives stays as it is for as
    /// long as the groups do.
    virtual std::span<const std::string> open(std::size_t g) = 0;
    /// What the items of an open group tell the pages (ListingMember::start is ignored);
    /// asked after listed too.
    virtual ListingMember member(std::size_t g) const = 0;
    /// The text of item k of an open group, in ModeProcedures; what it holds lasts until
    /// listed(g).
    virtual GroupText fetch(std::size_t g, std::size_t k) = 0;
    /// The printing pass has fetched group g's texts for the last time: what holds them may
    /// let them go.
    virtual void listed(std::size_t /*g*/) {}
};

/// The threads a project's listing opens and builds its members on. A member's work is
/// small: past six threads, starting and waking them costs more than they save.
unsigned listingThreads();

/// Lists items on device. In ModeProcedures every item is an entry name whose text
/// fetch gives; in ModeText the items are the texts themselves.
ListingOutcome PrintListing(const ListingRun &run, const std::vector<std::string> &items,
                            ListingMode mode, const SourceFetcher &fetch, ListingDevice &device,
                            ListingHost &host, Reporter &reporter);
/// The same for the items of groups, in ModeProcedures, groups opened and built on worker
/// threads and handed to the device in order. ListingRun::member is not asked. When no group
/// has an item the run is Empty and the device's job is aborted.
ListingOutcome PrintListing(const ListingRun &run, ListingGroups &groups, ListingDevice &device,
                            ListingHost &host, Reporter &reporter);

/// The one item of the list print (ModeText): the list's caption (UTF-8, as the window shows
/// it), then every entry as the list shows it with kinds and parameters, in the file's bytes
/// (entries.encoding, which the caption is put in too) with CR LF.
std::string listPrintItem(std::string_view captionUtf8, const ProcTable &entries);

/// The spaces in front of each line for the left margin (negative margins count as 0).
int MarginChars(const PrinterMetrics &metrics, const OptionSettings &options);

/// Appends "000000 : " with n in the digits (more digits when n needs them).
void appendNumberField(std::string &out, std::size_t n);

/// How one item's lines are numbered, measured and coloured.
struct ListingLineStyle
{
    Encoding encoding = Encoding::Cp932;
    std::size_t firstNumber = 1; ///< the number of the text's first line
    bool colour = false;         ///< ink runs for every piece
    bool objectDefinition = false; ///< the text starts in a form's object definition
    bool countOnly = false;        ///< empty pieces, only as many as each line folds into
};

/// Builds the listing lines of one text and hands each to take. Lines end at CR LF; a lone
/// CR or LF is left out. Every line counts, a last one without CR LF included. Tabs go to
/// stops of 8 columns first; continuation pieces sit under the code, the number column
/// blank.
void forEachListingLine(const PrinterMetrics &metrics, const OptionSettings &options,
                        std::string_view text, const ListingLineStyle &style,
                        const std::function<void(LinePieces, PieceInks)> &take);
/// The same numbered from 1, in CP932, without colour.
void forEachListingLine(const PrinterMetrics &metrics, const OptionSettings &options,
                        std::string_view text, const std::function<void(LinePieces)> &take);

/// The header of page: the item's title and section, then the run's date and time and
/// "page / total" ("page" alone when the total is unknown), those to the right edge when
/// the job knows the width and the line fits it.
std::string pageHeaderText(const ListingJob &job, const ListingItemInfo &item, int page);

/// pageHeaderText for the pages of one item, in bytes of encoding: what every page of the
/// item shares is laid out and encoded once, before the job's page total is known.
class PageHeaders
{
public:
    explicit PageHeaders(const ListingItemInfo &item, Encoding encoding = Encoding::Utf8);
    std::string text(const ListingJob &job, int page) const;
    /// The same, added to out.
    void appendText(std::string &out, const ListingJob &job, int page) const;

private:
    std::string m_left;          ///< title and section, in the encoding
    std::size_t m_leftColumns = 0;
};

/// A project member's title line: its path, its module name and its line count.
std::string memberTitleText(const ListingItemInfo &item);

/// The file name the cancel box shows for a ModeText item: between the last path
/// separator and the first " -"; nothing (false) when there is no such part.
bool textProgressLabel(std::string_view item, std::string_view &label);

} // namespace tovrik
