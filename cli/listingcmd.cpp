/*
 * Registers the listing subcommand and carries it out, from flags to finished output. Flags and
 * operands gather in one shared ListingInvocation, which the check step completes and validates
 * before the run step may use it. The run step hands a PDF to the helper program when this one
 * cannot draw pages, and otherwise lists one source file or a whole project. Both of those lay the
 * command line over the loaded settings, refuse an output that is also an input, and only then go
 * through listOnto, which picks the output device. Messages are collected along the way and
 * written to stderr after the listing.
 */
#include "cli/command.h"
#include "cli/lister.h"
#include "cli/output.h"

#include "core/files/safefile.h"
#include "core/listing/listing.h"
#include "core/listing/pagelayout.h"
#include "core/listing/pagemetrics.h"
#include "core/listing/projectlisting.h"
#include "core/listing/sourcecache.h"
#include "core/listing/textdevice.h"
#include "core/listing/textencoding.h"
#include "core/listing/listingstyle.h"
#include "core/programstate.h"
#include "core/project/filekinds.h"
#include "core/project/memberpath.h"
#include "core/project/projectfile.h"
#include "core/settings/encodingsettings.h"
#include "core/settings/optionrules.h"
#include "core/source/opensource.h"
#include "core/text/codec.h"
#include "core/text/errors.h"
#include "core/text/sjistext.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn, so that the PDF helper sees the same environment as this process.
extern char **environ;

namespace tovrik {
namespace {

// Filled in two steps: the option callbacks store flags and raw texts, then sub.check sets the
// file, the names and the values the texts stand for. An empty optional means the option was not
// given, and applyOptions then leaves the settings file's value alone.
struct ListingInvocation
{
    /// The command line as given, "listing" first: the PDF helper runs it unchanged.
    std::vector<std::string> args;
    std::string file;
    std::vector<std::string> names; // UTF-8
    bool all = false;
    bool list = false;
    std::optional<std::string> outFile;
    std::optional<std::string> pdfFile;
    std::optional<bool> lineNumbers;
    std::optional<bool> pagePerProcedure;
    std::optional<bool> sort;
    std::optional<std::string> leftMargin;
    std::optional<std::string> topMargin;
    std::optional<EncodingChoice> encoding;        ///< --encoding
    std::optional<std::string> textEncodingText;   ///< --text-encoding as given
    /// and what it names: the source's own (an empty inner value), CP932 or UTF-8
    std::optional<std::optional<Encoding>> textEncoding;
    std::optional<std::string> numbersText;        ///< --number
    std::optional<std::string> paperText;          ///< --paper
    std::optional<std::string> fontSizeText;       ///< --font-size
    std::optional<std::string> colourText;         ///< --colour or --color
    std::optional<bool> header;
    std::optional<bool> landscape;
    std::optional<bool> twoUp;
    std::optional<bool> continueShort;
    /// What the texts above name, once checked.
    std::optional<ListingNumbers> numbers;
    std::optional<PaperSize> paper;
    std::optional<std::int16_t> fontSize;
    std::optional<ListingColour> colour;
};

// The limits and the accepted words are typed out here by hand. A change to the font size
// constants, or to the words that sub.check accepts, has to be repeated in this text.
const char *const kListingUsage =
    "usage: tovrik-list listing FILE [NAME... | --all | --list] [-o OUT | --pdf OUT.pdf]\n"
    "           [options]\n"
    "  The program's listing of the sections NAME (or every section with --all, or the list\n"
    "  itself with --list) as text on stdout, as a text file (-o) or as a PDF (--pdf).\n"
    "  For a project (.MAK, .VBP) with --all: every source member in the project's order;\n"
    "  missing members are named and skipped. A NAME the file has not is an error, and\n"
    "  nothing is written. Options default to the settings file's.\n"
    "  --line-numbers, --no-line-numbers    number the lines or not\n"
    "  --number file|section                the file's line numbers, or from 1 in each\n"
    "                                       section (default: file)\n"
    "  --page-per-procedure, --no-page-per-procedure\n"
    "                                       each section on a new page or not\n"
    "  --continue-short                     a section shorter than a third of a page\n"
    "                                       follows the one before it on its page\n"
    "  --header, --no-header                a header line on each page (default: on)\n"
    "  --left-margin MM                     millimetres, text and PDF\n"
    "  PDF only:\n"
    "  --top-margin MM                      millimetres\n"
    "  --paper a4|a3|b5|letter|legal        the paper (default: a4)\n"
    "  --landscape                          the paper turned\n"
    "  --two-up                             two pages side by side on each sheet\n"
    "  --font-size N                        points, 6 to 36 (default: 9)\n"
    "  --colour always|never|mono           syntax colour, or bold keywords and italic\n"
    "                                       comments (also --color; default: always)\n"
    "  Text file (-o) only:\n"
    "  --text-encoding own|cp932|utf-8      the source's own bytes with CR LF (the\n"
    "                                       default: CP932 for a Japanese file), CP932\n"
    "                                       with CR LF, or UTF-8 with LF; stdout is\n"
    "                                       always UTF-8 with LF\n"
    "  --sort, --no-sort                    the order of --all: by name or the file's\n"
    "  --encoding E                         read the file as E (see tovrik-list --help)\n"
    "  An option that the chosen output has no use for is named on stderr.\n";

constexpr int kSmallestFontSize = kSmallestListingPoints;
constexpr int kLargestFontSize = kLargestListingPoints;

/// A margin for page, the page the command line lists on (applyOptions): 0 up to what
/// leaves it enough room.
std::optional<std::string> parseMillimetres(const std::string &option, MarginSide side,
                                            const std::string &v, std::int16_t &out,
                                            const PrinterMetrics &page)
{
    // from_chars stops at the first character that is no digit and skips no blanks, hence the test
    // that it reached the end: "12mm" gives 12 with the end at "m" and is refused. A minus sign is
    // parsed, so "-3" gets as far as marginAllowed.
    int value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || ec != std::errc{} || end != v.data() + v.size() ||
        !marginAllowed(page, side, value))
        return option + " needs a whole number of millimetres from 0 to " +
               std::to_string(largestMargin(page, side)) + ", not '" + v + "'";
    // Written only once the text is accepted. On a refusal the caller's value stays as it was,
    // which matters in applyOptions, where out is the margin from the settings.
    out = static_cast<std::int16_t>(value);
    return std::nullopt;
}

/// Standard output, UTF-8, one line per piece; the lines come in encoding.
class StreamDevice : public ListingDevice
{
public:
    StreamDevice(std::ostream &out, Encoding encoding) : m_out(out), m_encoding(encoding) {}
    int startJob() override { return 0; }
    int prepareItem(const ListingItemInfo &item) override
    {
        // The encoding can change from one item to the next, as it may between the members of a
        // project. The one given to the constructor only holds until the first item is prepared.
        m_encoding = item.encoding;
        return 0;
    }
    int emitLine(LinePieces pieces) override
    {
        // All the pieces are gathered in one buffer and written with a single call. The buffer is
        // a member, so clear() empties it and its memory can serve the next line.
        m_text.clear();
        for (const std::string_view piece : pieces) {
            appendDecodedUtf8(m_text, m_encoding, piece);
            m_text += '\n';
        }
        // A stream that has failed stays failed, so after the first write error each later call
        // reports DeviceIO as well.
        m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
        return m_out ? 0 : err::DeviceIO;
    }
    int endOfItem() override { return 0; }
    bool drawsInks() const override { return false; }
    // The stream may still hold text that it could not deliver. Flushing here turns such a late
    // failure into an error of the job.
    int finishJob() override { return m_out.flush() ? 0 : err::DeviceIO; }
    // Lines already handed to the stream cannot be taken back, so an aborted listing still shows
    // what came before the stop.
    void abortJob() override { m_out.flush(); }

private:
    std::ostream &m_out;
    Encoding m_encoding;
    std::string m_text;
};

/// -o: the name is given and may be replaced.
class GivenName : public SavePrompt
{
public:
    explicit GivenName(std::string name) : m_name(std::move(name)) {}
    std::string askFileName() override { return m_name; }
    // An existing file is replaced without a question, since naming it after -o counts as consent.
    bool confirmOverwrite(const std::string &) override { return true; }
    // Never asked: the command refuses such an output before the run (refusedOutput).
    void refuseName(const std::string &) override {}

private:
    std::string m_name;
};

/// On a terminal, one line of progress on stderr, rewritten in place.
class TerminalHost : public ListingHost
{
public:
    // Progress needs real control sequences, which the terminal filter would turn into "?", so it
    // writes to the stream beneath the filter. Whether it shows at all depends on the process's
    // own stderr descriptor, not on the stream passed in.
    explicit TerminalHost(std::ostream &err)
        : m_err(unfiltered(err)), m_on(::isatty(STDERR_FILENO))
    {
    }
    void beginRun(std::size_t items) override { m_items = items; }
    void endRun() override
    {
        // Wipes the progress line so that whatever is written next starts on an empty one. Nothing
        // is sent when no progress was shown.
        if (m_on && m_shown)
            m_err << "\r\x1b[K" << std::flush;
    }
    void showProgress(std::string_view label, bool keep, std::size_t done) override
    {
        // A run of fewer than two items has no progress worth showing.
        if (!m_on || m_items < 2)
            return;
        // A few times a second is all a reader can follow.
        const auto now = std::chrono::steady_clock::now();
        // The first call is shown at once. The time is kept only for calls that are shown, so with
        // calls at 0, 60 and 120 ms the first and the third appear, and a steady stream of calls
        // cannot hold the display back.
        if (m_shown && now - m_last < std::chrono::milliseconds(100))
            return;
        m_last = now;
        // done counts the items already finished, so the current one is done + 1: with 0 done of
        // 12 the line reads "listing 1/12". The carriage return goes back to the first column and
        // the escape sequence erases the rest, so a shorter line leaves no tail of a longer one.
        std::string text = "\r\x1b[Klisting " + std::to_string(done + 1) + "/" +
                           std::to_string(m_items);
        // The label is cut because a line that wraps could not be rewritten in place: the carriage
        // return only reaches the start of the last row.
        if (!keep && !label.empty()) {
            text += ' ';
            text += terminalSafe(cp932ToUtf8(Left(label, 60))); // the progress bypasses the filter
        }
        m_err << text << std::flush;
        m_shown = true;
    }

private:
    std::ostream &m_err;
    bool m_on;
    bool m_shown = false;
    std::size_t m_items = 0;
    std::chrono::steady_clock::time_point m_last;
};

/// tovrik-list-pdf beside this program; in a build tree, where the build put it.
std::string pdfHelperPath()
{
    // With an error code the call does not throw. If the link cannot be read, the search goes on
    // with the path set by the build.
    std::error_code ec;
    // The link names the program file that is really running, so the helper is found even when the
    // command was started through PATH or a symbolic link.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = self.parent_path() / "tovrik-list-pdf";
        if (::access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
#ifdef TOVRIK_PDF_HELPER
    if (::access(TOVRIK_PDF_HELPER, X_OK) == 0)
        return TOVRIK_PDF_HELPER;
#endif
    // An empty path means there is no helper that can be executed; runPdfHelper turns that into a
    // message.
    return {};
}

/// The PDF needs Qt, which tovrik-list does without (it starts faster): the helper runs
/// the same command with Qt's PDF output. Its messages go straight to our stderr.
int runPdfHelper(const ListingInvocation &inv, std::ostream &out, std::ostream &err)
{
    const std::string helper = pdfHelperPath();
    if (helper.empty()) {
        err << "tovrik-list: --pdf needs tovrik-list-pdf, which is built with the Qt program\n";
        return exitcode::Failed;
    }
    // The helper's own path takes the place of the program name and the user's arguments follow
    // unchanged: "listing A.BAS --all --pdf a.pdf" becomes the helper's path and then those same
    // words.
    std::vector<std::string> args{helper};
    args.insert(args.end(), inv.args.begin(), inv.args.end());
    // The pointers lead into the strings of args, so they are taken only once args is complete.
    // Adding to args afterwards could move the strings and leave these pointers dangling.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // The child writes to the same descriptors. Without the flush, text still buffered here would
    // come out after the child's.
    out.flush();
    err.flush();
    pid_t pid = 0;
    // posix_spawn returns the error number itself, which is why e and not errno goes to strerror.
    // With no file actions given, the child inherits stdout and stderr.
    if (const int e = ::posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv.data(), environ)) {
        err << "tovrik-list: cannot start " << helper << ": " << std::strerror(e) << '\n';
        return exitcode::Failed;
    }
    int status = 0;
    // A signal can interrupt the wait while the helper is still running; only then is it tried
    // again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return exitcode::Failed;
    }
    // The helper's exit status is passed on as it is, so a script sees the same codes either way.
    // A helper ended by a signal has none and counts as failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : exitcode::Failed;
}

/// The settings file's listing options, then what the command line says over them, for
/// this run only.
void applyOptions(const ListingInvocation &inv, ProgramState &state)
{
    // Copies a value only when it was given. Every option goes through this, so one left out keeps
    // what the settings hold.
    const auto given = [](auto &into, const auto &flag) {
        if (flag)
            into = *flag;
    };
    OptionSettings &o = state.options;
    given(o.ListNo, inv.lineNumbers);
    given(o.ProcPage, inv.pagePerProcedure);
    given(o.UseFontSize, inv.fontSize);

    ListingStyle &style = state.listingStyle;
    // This replaces the whole style, so it has to come before the flags are laid over it. The
    // state must already hold its settings path and options at this point, which is why both
    // callers load the settings first.
    style = loadListingStyle(state.SettingsPath);
    given(style.pageHeader, inv.header);
    given(style.numbers, inv.numbers);
    given(style.paper, inv.paper);
    given(style.landscape, inv.landscape);
    given(style.twoUp, inv.twoUp);
    given(style.colour, inv.colour);
    given(style.continueShort, inv.continueShort);
    // A nested optional: the outer level says whether the option was given, the inner one which
    // encoding. "own" is a full outer with an empty inner, so it overrides an encoding set in the
    // settings file, while leaving the option out does not.
    given(style.textEncoding, inv.textEncoding);
    // The page the text folds to is the one the PDF helper draws: its paper and type.
    state.printer = listingPageMetrics(style, o.UseFontSize);
    // The margins come last because their upper limit depends on the page just worked out from
    // paper, orientation, two-up and type size.
    if (inv.leftMargin)
        parseMillimetres("--left-margin", MarginSide::Left, *inv.leftMargin, o.LMargin,
                         state.printer);
    if (inv.topMargin)
        parseMillimetres("--top-margin", MarginSide::Top, *inv.topMargin, o.TMargin,
                         state.printer);
}

/// Options given that the chosen output has no use for: told on stderr, the run goes on.
void noteUnusedOptions(const ListingInvocation &inv, std::ostream &err)
{
    // Takes the texts and flags as given, so an option is only mentioned when the user typed it,
    // never because the settings file holds such a value.
    const bool paged = inv.pdfFile.has_value();
    const auto note = [&err](const char *option, const char *output) {
        err << "tovrik-list: " << option << " has no effect on " << output << '\n';
    };
    if (!paged) {
        const char *output = inv.outFile ? "a text file (-o)" : "the text on stdout";
        // Options that only matter on a drawn page. --left-margin is not among them, because the
        // text outputs use it too.
        const std::pair<bool, const char *> pageOnly[] = {
            {inv.topMargin.has_value(), "--top-margin"},
            {inv.paperText.has_value(), "--paper"},
            {inv.landscape.has_value(), "--landscape"},
            {inv.twoUp.has_value(), "--two-up"},
            {inv.fontSizeText.has_value(), "--font-size"},
            {inv.colourText.has_value(), "--colour"},
        };
        for (const auto &[given, option] : pageOnly) {
            if (given)
                note(option, output);
        }
    }
    // Only the text file has a choice of encoding, so this one is told for a PDF as well as for
    // stdout.
    if (inv.textEncodingText && !inv.outFile)
        note("--text-encoding", paged ? "a PDF (--pdf)" : "stdout, which is always UTF-8");
}

/// The output file (-o or --pdf) is one of the files the run reads: told, and true.
bool refusedOutput(const ListingInvocation &inv, const std::vector<FileId> &reads,
                   std::ostream &err)
{
    // sub.check lets at most one of the two through. With neither, the listing goes to stdout and
    // there is no file to compare.
    const std::optional<std::string> &output = inv.outFile ? inv.outFile : inv.pdfFile;
    if (!output || !isFileAmong(*output, reads))
        return false;
    err << "tovrik-list: the output is a file the listing reads: " << displayPath(*output)
        << '\n';
    return true;
}

/// The NAMEs (UTF-8) that no entry of the file's list has.
std::vector<std::string> unknownNames(const std::vector<std::string> &names,
                                      const OpenedSource &scan)
{
    std::vector<std::string> unknown;
    for (const std::string &name : names) {
        // The table holds names in the bytes of the source file, so the name from the command line
        // is converted before it is compared. The UTF-8 form is what is returned, ready for a
        // message.
        const std::string bytes = encodeFromUtf8(scan.encoding, name);
        const bool listed = std::any_of(scan.table.begin(), scan.table.end(),
                                        [&](const ProcEntry &e) {
                                            // Blanks around a name do not count on either side;
                                            // the rest has to match.
                                            return Trim(e.Name) == Trim(bytes);
                                        });
        if (!listed)
            unknown.push_back(name);
    }
    return unknown;
}

/// One run of the builder onto the output the command line chose: print(run, device, host).
template<typename Print>
ListingOutcome listOnto(const ListingInvocation &inv, const ListerEnv &env, ProgramState &state,
                        std::ostream &out, std::ostream &err, Encoding encoding, Print &&print)
{
    TerminalHost host(err);
    ListingRun run{state.options, state.printer, state.ListingBusy, state.ListingCancel,
                   state.listingStyle};
    run.titleUtf8 = displayPath(inv.file);
    run.encoding = encoding;
    // env.pdf must be set here, because calling an empty std::function throws. sub.run sees to
    // that by sending a PDF to the helper when it is empty.
    if (inv.pdfFile) {
        std::unique_ptr<PageSurface> surface = env.pdf(*inv.pdfFile, state.listingStyle,
                                                          state.options.UseFontSize);
        // The device works on the surface, which is declared first and so outlives it. The same
        // holds for the devices below, and it is why print is called inside each branch instead of
        // after them.
        PagedDevice device(state.printer, state.options, *surface);
        device.setEncoding(encoding);
        return print(run, device, host);
    }
    if (inv.outFile) {
        GivenName name(*inv.outFile);
        TextFileDevice file(name);
        // Stands in front of the file device: lines arrive in the source's encoding and are passed
        // on in the one the style asks for.
        ReencodingDevice device(file, encoding, state.listingStyle.textEncoding);
        return print(run, device, host);
    }
    StreamDevice device(out, encoding);
    return print(run, device, host);
}

// Lists one source file. openSource supplies both the settings and the table of sections, and each
// refusal returns before listOnto opens an output, so a refused command leaves an existing output
// file as it was.
int runListing(const ListingInvocation &inv, const ListerEnv &env, std::ostream &out,
               std::ostream &err)
{
    ProgramState state;
    CollectingReporter reporter;
    // The sort choice is passed in here because --all later walks the table in the order in which
    // it was built.
    const OpenedSource scan = openSource(inv.file, inv.sort, state, reporter, inv.encoding);
    if (!scan.ok()) {
        printMessages(reporter.messages(), err);
        return exitcode::Failed;
    }
    applyOptions(inv, state);
    FileId file;
    classifyPath(inv.file, &file);
    // Has to come before listOnto: writing to the source while it is being read would destroy it.
    if (refusedOutput(inv, {file}, err))
        return exitcode::Failed;
    // Before anything is written: a listing that leaves out what was asked for is no listing.
    if (const std::vector<std::string> unknown = unknownNames(inv.names, scan); !unknown.empty()) {
        for (const std::string &name : unknown)
            err << "tovrik-list: no section named '" << displayPath(name) << "' in "
                << displayPath(inv.file) << '\n';
        return exitcode::Failed;
    }
    noteUnusedOptions(inv, err);

    // Items are in the source's encoding, not UTF-8. The list is one item holding its whole text,
    // while sections are items holding only their names, whose text is fetched during the run.
    std::vector<std::string> items;
    ListingMode mode = ModeProcedures;
    if (inv.list) {
        mode = ModeText;
        // As the list window prints itself.
        std::string text = listPrintItem(
            ListCaption(displayPath(inv.file), scan.lineCount, scan.commentCount), scan.table);
        items.push_back(std::move(text));
    } else if (inv.all) {
        for (const ProcEntry &e : scan.table)
            items.emplace_back(e.Name);
    } else {
        // The names keep the order of the command line, and one given twice is put in twice.
        // unknownNames has already made sure that each of them is in the table.
        for (const std::string &n : inv.names)
            items.push_back(encodeFromUtf8(scan.encoding, n));
    }

    // Declared before the fetcher that is built on it, so that it lives longer.
    SourceCache source(inv.file);
    const SourceFetcher fetch =
        listingFetcher(source, reporter, inv.all ? wholeFilePlaces(items) : ListingPlaces{});
    const ListingOutcome outcome = listOnto(
        inv, env, state, out, err, scan.encoding,
        [&](const ListingRun &run, ListingDevice &device, ListingHost &host) {
            return PrintListing(run, items, mode, fetch, device, host, reporter);
        });
    // Printed only after the run, so that messages do not land in the middle of the progress line.
    printMessages(reporter.messages(), err);
    // Every status other than Done fails the command, an empty listing included.
    return outcome.status == ListingStatus::Done ? exitcode::Done : exitcode::Failed;
}

/// "FILE: " in front of what the core said about one member (or one of its sections).
void noteMessages(std::string &notes, const std::string &path, std::string_view section,
                  const std::vector<Message> &messages)
{
    // Each line already starts with the path: the core's line naming it would say it twice.
    std::vector<Message> unnamed = messages;
    // The core puts the path on a line of its own at the end. "Cannot read" followed by a line
    // break and the path is cut back to "Cannot read", and a text that ends otherwise is left
    // whole.
    const std::string pathLine = "\r\n" + displayPath(path);
    for (Message &m : unnamed) {
        if (m.text.ends_with(pathLine))
            m.text.resize(m.text.size() - pathLine.size());
    }
    std::ostringstream text;
    printMessages(unnamed, text);
    // A view into the buffer of text, which therefore has to stay alive and unchanged until the
    // loop is done.
    std::string_view rest = text.view();
    while (!rest.empty()) {
        // Takes one line with its line end, or the remainder if there is none. With "ab\ncd" the
        // first round finds 2 and takes 3 characters; the second finds nothing, so size - 1 = 1 is
        // used and both remaining characters are taken. The subtraction cannot wrap because rest
        // is not empty here.
        const std::size_t end = std::min(rest.find('\n'), rest.size() - 1) + 1;
        notes += "tovrik-list: " + displayPath(path);
        // An empty section means that the message is about the member as a whole.
        if (!section.empty()) {
            notes += ", ";
            appendCp932AsUtf8(notes, section);
        }
        notes += ": ";
        notes += rest.substr(0, end);
        rest.remove_prefix(end);
    }
}

/// listing PROJECT --all: every source member that is there, one after another, in one
/// output (ProjectListing). What it passed over is named on stderr; when a member or section
/// that is there could not be listed the status is 1, so that a script learns the listing is
/// incomplete.
int runProjectListing(const ListingInvocation &inv, const ListerEnv &env, std::ostream &out,
                      std::ostream &err)
{
    CollectingReporter reporter;
    ProjectRecord record;
    if (!LoadProject(inv.file, record, reporter).ok()) {
        printMessages(reporter.messages(), err);
        return exitcode::Failed;
    }
    ProgramState state;
    // No single source is opened here, so the settings have to be loaded by themselves, ahead of
    // applyOptions and of the encoding choice below.
    loadListerSettings(state, inv.sort, reporter);
    applyOptions(inv, state);
    noteUnusedOptions(inv, err);

    // Every member's bytes and index freed one by one at the end is time for nothing when
    // the process ends right after; a later run in the same process frees the last one's.
    static ProjectListing *kept = nullptr;
    // Deleting null on the first run does nothing. The pointer is cleared before the new object is
    // made, so that a constructor that throws does not leave it pointing at freed memory for the
    // next run to delete again.
    delete kept;
    kept = nullptr;
    kept = new ProjectListing(record, state.options,
                              inv.encoding ? *inv.encoding : encodingChoiceFor(state, inv.file));
    ProjectListing &project = *kept;
    // Before anything is written; the members as they were found, not looked at again.
    std::vector<FileId> reads(1);
    // The first slot is the project file itself and the members follow, so an output that names
    // either is refused.
    classifyPath(inv.file, &reads.front());
    const std::vector<FileId> members = project.memberFiles();
    reads.insert(reads.end(), members.begin(), members.end());
    if (refusedOutput(inv, reads, err))
        return exitcode::Failed;
    // Called only after the run, when the notes also cover sections that could not be listed.
    // Missing members get a line each; for the others noteMessages puts the path in front of every
    // line.
    const auto notes = [&project] {
        std::string text;
        for (const ProjectListingNote &n : project.notes()) {
            if (n.missing)
                text += "tovrik-list: missing, skipped: " + displayPath(n.path) + '\n';
            else
                noteMessages(text, n.path, n.section, n.messages);
        }
        return text;
    };
    // Each member's items say what they are in.
    const ListingOutcome outcome = listOnto(
        inv, env, state, out, err, Encoding::Cp932,
        [&](const ListingRun &run, ListingDevice &device, ListingHost &host) {
            // The project itself takes the place of the item list, mode and fetcher that a single
            // file needs.
            return PrintListing(run, project, device, host, reporter);
        });
    if (outcome.status == ListingStatus::Empty) {
        err << notes() << "tovrik-list: nothing to list in " << displayPath(inv.file) << '\n';
        return exitcode::Failed;
    }
    err << notes();
    printMessages(reporter.messages(), err);
    if (outcome.status != ListingStatus::Done)
        return exitcode::Failed;
    return project.incomplete() ? exitcode::Failed : exitcode::Done;
}

// Decided from the path alone, without opening the file. sub.check and sub.run both ask here, so
// they cannot disagree about which kind of run it is.
bool isProjectFile(const std::string &path)
{
    return fileKindOfPath(path) == FileKind::Project;
}

} // namespace

void addListingCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values,
                       const ListerEnv &env, const std::vector<std::string> &args)
{
    // Shared because the callbacks run after this function has returned. Some of them hold plain
    // references to its fields, which stay valid as long as sub.check and sub.run keep their
    // copies of the pointer.
    auto inv = std::make_shared<ListingInvocation>();
    inv->args = args;
    // sub.check keeps this reference, so the elements of commands must not be moved between here
    // and the check. env is held by reference too and has to live until the run.
    Subcommand &sub = commands.emplace_back();
    CLI::App *app = addSubcommand(parent, sub, "listing", "the listing of sections or the list");
    app->add_flag("--all", inv->all);
    app->add_flag("--list", inv->list);
    // Only stores the text; its meaning is checked later in sub.check, which can word the problem
    // itself. An empty text still counts as given, which is how an empty output name is noticed.
    const auto text = [app](const std::string &name, std::optional<std::string> &into) {
        app->add_option_function<std::string>(name, [&into](const std::string &v) { into = v; });
    };
    text("-o", inv->outFile);
    text("--pdf", inv->pdfFile);
    text("--left-margin", inv->leftMargin);
    text("--top-margin", inv->topMargin);
    values["-o"] = "a file name";
    values["--pdf"] = "a file name";
    values["--left-margin"] = "millimetres";
    values["--top-margin"] = "millimetres";
    // Both flags write to the same optional. With neither given it stays empty, and the settings
    // file decides.
    const auto onOff = [app](const std::string &on, const std::string &off,
                             std::optional<bool> &into) {
        app->add_flag_callback(on, [&into] { into = true; });
        app->add_flag_callback(off, [&into] { into = false; });
    };
    onOff("--line-numbers", "--no-line-numbers", inv->lineNumbers);
    onOff("--page-per-procedure", "--no-page-per-procedure", inv->pagePerProcedure);
    onOff("--sort", "--no-sort", inv->sort);
    text("--text-encoding", inv->textEncodingText);
    values["--text-encoding"] = "own, cp932 or utf-8";
    text("--number", inv->numbersText);
    values["--number"] = "file or section";
    text("--paper", inv->paperText);
    values["--paper"] = "a4, a3, b5, letter or legal";
    text("--font-size", inv->fontSizeText);
    values["--font-size"] = "points";
    // Two spellings of one option, filling one field. The value names are looked up by spelling,
    // so they are entered for both.
    text("--colour,--color", inv->colourText);
    values["--colour"] = "always, never or mono";
    values["--color"] = values["--colour"];
    onOff("--header", "--no-header", inv->header);
    // These three have no opposite flag: the command line can turn them on, but cannot undo what
    // the settings file turns on.
    app->add_flag_callback("--landscape", [inv] { inv->landscape = true; });
    app->add_flag_callback("--two-up", [inv] { inv->twoUp = true; });
    app->add_flag_callback("--continue-short", [inv] { inv->continueShort = true; });
    sub.usage = kListingUsage;

    // Returns the problem to report, or nothing when the command line is good. It also completes
    // inv from the operands and the texts, so it has to run before sub.run.
    sub.check = [&sub, inv]() -> std::optional<std::string> {
        const auto &ops = sub.operands;
        if (ops.empty())
            return "no FILE given";
        inv->file = ops[0];
        inv->names.assign(ops.begin() + 1, ops.end());
        inv->encoding = sub.encoding;
        if (inv->textEncodingText) {
            // Only the outer level is tested below. "own" gives a full outer with an empty inner
            // and passes, while an unknown word gives an empty outer and is refused.
            inv->textEncoding = textEncodingFromName(*inv->textEncodingText);
            if (!inv->textEncoding)
                return "--text-encoding is own, cp932 or utf-8, not '" +
                       *inv->textEncodingText + "'";
        }
        if (inv->numbersText) {
            inv->numbers = listingNumbersFromName(*inv->numbersText);
            if (!inv->numbers)
                return "--number is file or section, not '" + *inv->numbersText + "'";
        }
        if (inv->paperText) {
            inv->paper = paperSizeFromName(*inv->paperText);
            if (!inv->paper)
                return "--paper is a4, a3, b5, letter or legal, not '" + *inv->paperText + "'";
        }
        if (inv->colourText) {
            inv->colour = listingColourFromName(*inv->colourText);
            if (!inv->colour)
                return "--colour is always, never or mono, not '" + *inv->colourText + "'";
        }
        if (inv->fontSizeText) {
            const std::string &v = *inv->fontSizeText;
            int points = 0;
            // As with the margins, the whole text must be a number: "12pt" stops at "p" and is
            // refused. The range test also ensures that the cast to 16 bits loses nothing.
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), points);
            if (v.empty() || ec != std::errc{} || end != v.data() + v.size() ||
                points < kSmallestFontSize || points > kLargestFontSize)
                return "--font-size needs a whole number of points from " +
                       std::to_string(kSmallestFontSize) + " to " +
                       std::to_string(kLargestFontSize) + ", not '" + v + "'";
            inv->fontSize = static_cast<std::int16_t>(points);
        }
        // However many names there are, they count as one choice, and each flag adds 0 or 1. "A B
        // --all" makes 1 + 1 + 0 = 2 and is refused.
        const int choices = (inv->names.empty() ? 0 : 1) + inv->all + inv->list;
        if (choices == 0)
            return "listing needs NAME..., --all or --list";
        if (choices > 1)
            return "give NAME..., --all or --list, only one of them";
        // After this a project run never has names or --list to deal with, and runProjectListing
        // does not look at them.
        if (isProjectFile(inv->file) && !inv->all)
            return "a project is listed whole, with --all";
        if (inv->outFile && inv->pdfFile)
            return "give -o or --pdf, not both";
        if ((inv->outFile && inv->outFile->empty()) || (inv->pdfFile && inv->pdfFile->empty()))
            return "the output file name is empty";
        // Only takes up the parsed number, which is dropped: this step is for the error message.
        // applyOptions parses the margins again for the page that results once the settings are
        // known.
        std::int16_t mm = 0;
        // The page the flags ask for; the settings file's paper is not read yet here.
        ListingStyle asked;
        if (inv->paper)
            asked.paper = *inv->paper;
        if (inv->landscape)
            asked.landscape = *inv->landscape;
        if (inv->twoUp)
            asked.twoUp = *inv->twoUp;
        const PrinterMetrics page = listingPageMetrics(asked, inv->fontSize.value_or(0));
        if (inv->leftMargin) {
            if (auto p = parseMillimetres("--left-margin", MarginSide::Left, *inv->leftMargin,
                                          mm, page))
                return p;
        }
        if (inv->topMargin) {
            if (auto p = parseMillimetres("--top-margin", MarginSide::Top, *inv->topMargin, mm,
                                          page))
                return p;
        }
        return std::nullopt;
    };
    sub.run = [inv, &env](std::ostream &out, std::ostream &err) {
        // Comes first, so a project's PDF goes to the helper as well. A program that supplies
        // env.pdf passes this by and draws the pages itself.
        if (inv->pdfFile && !env.pdf)
            return runPdfHelper(*inv, out, err);
        if (isProjectFile(inv->file))
            return runProjectListing(*inv, env, out, err);
        return runListing(*inv, env, out, err);
    };
}

} // namespace tovrik
