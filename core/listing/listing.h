#pragma once
// The listing builder: cuts each item's text into numbered, indented, folded lines and
// hands them to an output device (a printed page, a PDF, a text file).

#include "core/listing/listingstyle.h"
#include "core/programstate.h"
#include "core/source/extract.h"
#include "core/source/proctable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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

/// The output side of a listing. Each step returns 0 or the error number that ends the run.
class ListingDevice
{
public:
    virtual ~ListingDevice() = default;
    virtual int startJob() = 0;
    virtual int prepareItem() { return 0; }
    /// One source line, each piece a physical line of its own.
    virtual int emitLine(LinePieces pieces) = 0;
    virtual int endOfItem() = 0;
    /// The run went through: print the document, or save the file.
    virtual int finishJob() = 0;
    /// The run stopped early (cancel, an unreadable item, an error): what was printed stays
    /// printed, nothing is saved.
    virtual void abortJob() = 0;
};

/// The front end while a listing runs: the cancel box and the event loop.
class ListingHost
{
public:
    virtual ~ListingHost() = default;
    /// The run starts (show the cancel box) and ends (close it), however it ends.
    virtual void beginRun(std::size_t /*items*/) {}
    virtual void endRun() {}
    /// Lets pending events run, so a cancel click is seen.
    virtual void pumpEvents() {}
    /// label: CP932, or unchanged when keep is true; done: items finished so far.
    virtual void showProgress(std::string_view /*label*/, bool /*keep*/, std::size_t /*done*/) {}
};

/// The text of item index (its entry name is name) of a run in ModeProcedures.
using SourceFetcher = std::function<SourceText(std::size_t index, std::string_view name)>;

enum class ListingStatus {
    Done,      ///< every item went to the device and the job finished
    Busy,      ///< a listing was already running: nothing done
    Cancelled, ///< cancelled between items
    Failed,    ///< a device step failed, or an item could not be read (reported)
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
};

/// Lists items on device. In ModeProcedures every item is an entry name whose text
/// fetch gives; in ModeText the items are the texts themselves.
ListingOutcome PrintListing(const ListingRun &run, const std::vector<std::string> &items,
                            ListingMode mode, const SourceFetcher &fetch, ListingDevice &device,
                            ListingHost &host, Reporter &reporter);

/// The one item of the list print (ModeText): the list's caption (UTF-8, as the window shows
/// it), then every entry as the list shows it with kinds and parameters, in the file's bytes
/// (entries.encoding, which the caption is put in too) with CR LF.
std::string listPrintItem(std::string_view captionUtf8, const ProcTable &entries);

/// The spaces in front of each line for the left margin (negative margins count as 0).
int MarginChars(const PrinterMetrics &metrics, const OptionSettings &options);

/// Appends "000000 : " with n in the digits (more digits when n needs them).
void appendNumberField(std::string &out, std::size_t n);

/// Builds the listing lines of one text, numbered from 1, and hands each to take. Lines end
/// at CR LF; a lone CR or LF is left out. Every line counts, a last one without CR LF
/// included.
void forEachListingLine(const PrinterMetrics &metrics, const OptionSettings &options,
                        std::string_view text, const std::function<void(LinePieces)> &take);

/// The file name the cancel box shows for a ModeText item: between the last path
/// separator and the first " -"; nothing (false) when there is no such part.
bool textProgressLabel(std::string_view item, std::string_view &label);

} // namespace tovrik
