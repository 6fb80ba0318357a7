/*
 * Adds the "scan" and "show" subcommands, and the settings and file opening they rest on. For
 * both, the parser and a check fill an Invocation, and the run opens the file through openSource,
 * which applies the settings file first and the flags over it. Scan prints the caption and the
 * procedure table; show picks one section by name or by its index in that table and prints its
 * text. File bytes are decoded to UTF-8 on the way out, and a name typed by the user is encoded
 * the other way before the search.
 */
#include "cli/command.h"
#include "cli/lister.h"
#include "cli/output.h"

#include "core/programstate.h"
#include "core/project/filekinds.h"
#include "core/settings/encodingsettings.h"
#include "core/settings/settingsfile.h"
#include "core/source/extract.h"
#include "core/source/opensource.h"
#include "core/text/codec.h"
#include "core/text/sjistext.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

namespace tovrik {

namespace {

// Shared by both subcommands; scan leaves name and index unset. For show, its check makes sure
// that exactly one of the two is set, and runShow relies on this when it reads name.
struct Invocation
{
    std::string file;
    std::optional<std::string> name; // UTF-8, as typed
    std::optional<std::size_t> index;
    // Unset means that neither flag was given, which is not the same as false: false overrides the
    // settings file.
    std::optional<bool> sort;
    bool json = false;
    std::optional<EncodingChoice> encoding; ///< --encoding
};

/// --sort and --no-sort: the last one given wins; neither keeps the settings file's choice.
void addSortOptions(CLI::App &app, Invocation &inv)
{
    // The callbacks keep a reference to inv, so it must live until the command line has been
    // parsed.
    app.add_flag_callback("--sort", [&inv] { inv.sort = true; });
    app.add_flag_callback("--no-sort", [&inv] { inv.sort = false; });
    app.add_flag("--json", inv.json);
}

// Returns the problem to report, or nothing on success; index is left alone when the text is
// refused.
std::optional<std::string> parseIndex(const std::string &v, Invocation &inv)
{
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // All of the text must be used up: "12x" stops at the x and is refused, as are a sign, a
    // leading space and a number too large for size_t.
    if (v.empty() || ec != std::errc{} || end != v.data() + v.size())
        return "--index needs a number from 0, not '" + v + "'";
    inv.index = value;
    return std::nullopt;
}

/// Output is written when this much is waiting.
constexpr std::size_t kFlushAt = 1 << 20;

void appendDecoded(std::string &out, Encoding encoding, std::string_view bytes)
{
    appendDecodedUtf8(out, encoding, bytes);
}

std::string decoded(Encoding encoding, std::string_view bytes)
{
    std::string out;
    appendDecoded(out, encoding, bytes);
    return out;
}

// A file that cannot be opened still gives a full JSON object, with zero counts, no entries and no
// "encoding"; the text form prints the messages and nothing on out.
int runScan(const Invocation &inv, std::ostream &out, std::ostream &err)
{
    ProgramState state;
    CollectingReporter reporter;
    const OpenedSource scan = openSource(inv.file, inv.sort, state, reporter, inv.encoding);
    const bool ok = scan.ok();
    const ProcTable &table = scan.table;
    const Encoding encoding = scan.encoding;

    if (inv.json) {
        JsonLine json(out);
        json.field("comments", ok ? scan.commentCount : 0);
        if (ok)
            json.field("encoding", std::string(encodingName(encoding)));
        json.beginArray("entries");
        if (ok) {
            for (const ProcEntry &e : table) {
                // The kind is passed with the table's common width, the same width the text form's
                // lines use.
                json.element({{"kind", decoded(encoding, alignedKind(e, table.kindWidth))},
                              {"name", decoded(encoding, e.Name)},
                              {"params", decoded(encoding, e.Params)}});
            }
        }
        json.endArray();
        json.field("lines", ok ? scan.lineCount : 0);
        return json.finish(reporter.messages(), ok, inv.file);
    }

    printMessages(reporter.messages(), err);
    if (!ok)
        return exitcode::Failed;

    // The caption's path is shown as the list window shows it: always UTF-8.
    std::string text = ListCaption(displayPath(inv.file), scan.lineCount, scan.commentCount);
    text += '\n';
    // Written a megabyte at a time, so that a list of millions of entries is never held
    // twice over: once in the table, once as text.
    for (const ProcEntry &e : table) {
        appendDecoded(text, encoding, ProcDisplayLine(e, table.kindWidth));
        text += '\n';
        // Tested after a whole line, so the buffer may run over the limit by one line. clear()
        // then lets the same string be filled again.
        if (text.size() >= kFlushAt) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    // Writes what is left since the last full piece; for a short or empty table this is
    // everything, caption included.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return exitcode::Done;
}

const char *resultName(SourceStatus status)
{
    switch (status) {
    case SourceStatus::Ok:
        return "ok";
    case SourceStatus::NotFound:
        return "empty";
    case SourceStatus::ReadFailed:
    case SourceStatus::Cancelled:
        break;
    }
    // Reached by the two cases that break; a failed and a cancelled read are not told apart in the
    // output.
    return "failed";
}

// Opens the file for its encoding and its table, then has GetProcSource fetch the section by name
// and occurrence. Whatever goes wrong in opening or fetching ends in source.status, which decides
// the result word, the text and the exit status.
int runShow(const Invocation &inv, std::ostream &out, std::ostream &err)
{
    ProgramState state;
    CollectingReporter reporter;
    SourceText source;
    // Set beforehand, so that a file that does not open is reported as failed without a branch of
    // its own.
    source.status = SourceStatus::ReadFailed;

    std::string name; // the file's bytes
    std::size_t occurrence = kFirstOfName;
    // A starting value that decodes nothing: when the file does not open, the text stays empty and
    // no "no section" message is made.
    Encoding encoding = Encoding::Cp932;
    if (const OpenedSource opened =
            openSource(inv.file, inv.sort, state, reporter, inv.encoding);
        opened.ok()) {
        encoding = opened.encoding;
        if (inv.index) {
            const std::size_t count = opened.table.size();
            if (*inv.index >= count) {
                printMessages(reporter.messages(), err);
                return usageError(err, "entry " + std::to_string(*inv.index) +
                                           " is out of range: the list has " +
                                           std::to_string(count) + " entries (0 to " +
                                           std::to_string(count - 1) + ")");
            }
            name = opened.table[*inv.index].Name;
            // The entry's own section, not the first of its name.
            occurrence = 0;
            // Counts the earlier entries of the same trimmed name. In a table of Foo, Bar, Foo,
            // index 2 gives occurrence 1, the second Foo, and index 1 gives 0.
            for (std::size_t i = 0; i < *inv.index; ++i)
                occurrence += Trim(opened.table[i].Name) == Trim(name) ? 1 : 0;
        } else {
            // The search compares with the file's bytes, so the typed UTF-8 name is brought into
            // the file's encoding.
            name = encodeFromUtf8(encoding, *inv.name);
        }
        source = GetProcSource(name, inv.file, reporter, nullptr, occurrence);
    }

    const bool ok = source.status == SourceStatus::Ok;
    // A copy, because the message below is added for the output and does not go through the
    // reporter.
    std::vector<Message> messages = reporter.messages();
    if (source.status == SourceStatus::NotFound) {
        // The core finds nothing to say about a name the file lacks; a script must learn it.
        messages.push_back({"tovrik-list: no section '" + decoded(encoding, name) + "' in " +
                                displayPath(inv.file),
                            "tovrik-list", MessageIcon::None});
    }
    const std::string text = ok ? decoded(encoding, source.text) : std::string();
    // The keys go out in alphabetical order. This object has "result" in place of "ok" and "path",
    // so it ends with the plain finish().
    if (inv.json) {
        JsonLine json(out);
        json.field("comments", ok ? source.commentCount : 0);
        json.field("lines", ok ? source.lineCount : 0);
        json.field("messages", messagesJson(messages));
        json.field("result", resultName(source.status));
        json.field("text", text);
        json.finish();
    } else {
        printMessages(messages, err);
        // Written as it is, with no line end added, so the output holds the section's text and
        // nothing more.
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    return ok ? exitcode::Done : exitcode::Failed;
}

} // namespace

// The order is the rule here: the settings file is read first and the flags are laid over it. Were
// a flag applied earlier, the loading that follows would overwrite it. An unset argument leaves
// the loaded value in place.
void loadListerSettings(ProgramState &state, std::optional<bool> sort, Reporter &reporter,
                        std::optional<EncodingChoice> encoding)
{
    // The program's own options (ProcSort above all) apply unless a flag says otherwise.
    state.SettingsPath = defaultSettingsPath();
    state.options = LoadSettings(state.SettingsPath, state.FontNames, state.printer, reporter);
    loadEncodingSettings(state);
    if (sort)
        state.options.ProcSort = *sort;
    if (encoding)
        state.SourceEncoding = *encoding;
}

// Fills the caller's state as a side effect, then opens the file with the options and encoding
// just settled there.
OpenedSource openSource(const std::string &file, std::optional<bool> sort, ProgramState &state,
                        Reporter &reporter, std::optional<EncodingChoice> encoding)
{
    loadListerSettings(state, sort, reporter, encoding);
    return openSourceFile(file, state.options, reporter, state.SourceEncoding);
}

void addScanCommands(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values)
{
    // The subcommands keep their state for the one parse the dispatcher makes.
    auto scanInv = std::make_shared<Invocation>();
    // The check copies the encoding and the operand out of the Subcommand; the run sees just the
    // Invocation, so the check has to come first.
    Subcommand &scan = commands.emplace_back();
    addSortOptions(*addSubcommand(parent, scan, "scan", "the caption and the procedure list"),
                   *scanInv);
    scan.check = [&scan, scanInv] {
        scanInv->encoding = scan.encoding;
        return oneFileOperand(scan, "scan", scanInv->file);
    };
    scan.run = [scanInv](std::ostream &out, std::ostream &err) {
        return runScan(*scanInv, out, err);
    };

    auto showInv = std::make_shared<Invocation>();
    // Keeps the raw text of --index, so that a bad number is reported by the check like every
    // other usage problem, not from within the parser.
    auto indexText = std::make_shared<std::optional<std::string>>();
    Subcommand &show = commands.emplace_back();
    CLI::App *app = addSubcommand(parent, show, "show", "the text of one section");
    addSortOptions(*app, *showInv);
    app->add_option_function<std::string>("--index",
                                          [indexText](const std::string &v) { *indexText = v; });
    values["--index"] = "a number";
    show.check = [&show, showInv, indexText]() -> std::optional<std::string> {
        showInv->encoding = show.encoding;
        const auto &ops = show.operands;
        if (ops.empty())
            return "no FILE given";
        // Parsed before the operands are counted, since the tests below need to know whether an
        // index was given.
        if (*indexText) {
            if (const auto problem = parseIndex(**indexText, *showInv))
                return problem;
        }
        showInv->file = ops[0];
        // After these three tests FILE stands either with NAME or with --index: "FILE Foo" and
        // "FILE --index 3" pass, while "FILE" alone and "FILE Foo --index 3" are refused.
        if (ops.size() > 2)
            return "show takes one FILE and one NAME";
        if (ops.size() == 2 && showInv->index)
            return "give NAME or --index, not both";
        if (ops.size() == 1 && !showInv->index)
            return "show needs NAME or --index I";
        if (ops.size() == 2)
            showInv->name = ops[1];
        return std::nullopt;
    };
    show.run = [showInv](std::ostream &out, std::ostream &err) {
        return runShow(*showInv, out, err);
    };
}

} // namespace tovrik
