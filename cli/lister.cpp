#include "cli/lister.h"

#include "core/text/codec.h"
#include "core/source/extract.h"
#include "core/programstate.h"
#include "core/source/reader.h"
#include "core/settings/settingsfile.h"
#include "core/project/filekinds.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <exception>
#include <optional>
#include <ostream>
#include <string_view>

namespace tovrik {

const char *listerUsage()
{
    return "usage: tovrik-list scan FILE [--sort|--no-sort] [--json]\n"
           "       tovrik-list show FILE (NAME | --index I) [--sort|--no-sort] [--json]\n"
           "  scan  the caption and the procedure list of FILE\n"
           "  show  the text of the section NAME, or of list entry I (counted from 0)\n"
           "  --sort, --no-sort  sort the list by name or keep file order (default: sort)\n"
           "  --json             one JSON object on stdout, messages included\n";
}

namespace {

enum class Command { Scan, Show };

struct Invocation
{
    Command command = Command::Scan;
    std::string file;
    std::optional<std::string> name; // UTF-8, as typed
    std::optional<std::size_t> index;
    std::optional<bool> sort;
    bool json = false;
};

/// Fills inv from args, or returns what is wrong with them.
std::optional<std::string> parseArgs(const std::vector<std::string> &args, Invocation &inv)
{
    if (args.empty())
        return "no command given";
    if (args[0] == "scan")
        inv.command = Command::Scan;
    else if (args[0] == "show")
        inv.command = Command::Show;
    else
        return "unknown command '" + args[0] + "'";

    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &a = args[i];
        // "-" alone and everything after "--" are operands, so any file name can be given.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--sort" || a == "--no-sort") {
            inv.sort = a == "--sort";
        } else if (a == "--json") {
            inv.json = true;
        } else if (a == "--index" && inv.command == Command::Show) {
            if (i + 1 == args.size())
                return "--index needs a number";
            const std::string &v = args[++i];
            std::size_t value = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
            if (v.empty() || ec != std::errc{} || end != v.data() + v.size())
                return "--index needs a number from 0, not '" + v + "'";
            inv.index = value;
        } else {
            return "unknown option '" + a + "'";
        }
    }

    if (positional.empty())
        return "no FILE given";
    inv.file = positional[0];
    if (inv.command == Command::Scan) {
        if (positional.size() > 1)
            return "scan takes one FILE";
        return std::nullopt;
    }
    if (positional.size() > 2)
        return "show takes one FILE and one NAME";
    if (positional.size() == 2 && inv.index)
        return "give NAME or --index, not both";
    if (positional.size() == 1 && !inv.index)
        return "show needs NAME or --index I";
    if (positional.size() == 2)
        inv.name = positional[1];
    return std::nullopt;
}

int usageError(std::ostream &err, const std::string &problem)
{
    err << "tovrik-list: " << problem << '\n' << listerUsage();
    return exitcode::Usage;
}

/// Opens the file the way the program's file opener does: the text check first, then
/// the list scan. False when the file was refused or could not be read.
bool openSource(const Invocation &inv, ProgramState &state, ScanResult &scan, Reporter &reporter)
{
    // The program's own options (ProcSort above all) apply unless a flag says otherwise.
    state.SettingsPath = defaultSettingsPath();
    LoadSettings(state);
    state.CurrentFilePath = inv.file;
    state.CurrentFileExt = FileExtensionOf(inv.file);
    if (!IsTextSource(inv.file)) {
        reporter.showMessage({kNotSourceText, kFileErrorTitle, MessageIcon::Exclamation});
        return false;
    }
    if (inv.sort)
        state.options.ProcSort = *inv.sort;
    scan = ReadProcList(state, inv.file, reporter, 0);
    return scan.ok;
}

void appendDecoded(std::string &out, std::string_view bytes)
{
    appendCp932AsUtf8(out, bytes);
}

std::string decoded(std::string_view bytes)
{
    std::string out;
    appendDecoded(out, bytes);
    return out;
}

void printMessages(const std::vector<Message> &messages, std::ostream &err)
{
    for (const Message &m : messages) {
        std::string text;
        text.reserve(m.text.size() + 1);
        for (std::size_t i = 0; i < m.text.size(); ++i) {
            const char c = m.text[i];
            if (c == '\r') {
                text += '\n';
                if (i + 1 < m.text.size() && m.text[i + 1] == '\n')
                    ++i;
            } else {
                text += c;
            }
        }
        text += '\n';
        err << text;
    }
}

nlohmann::json messagesJson(const std::vector<Message> &messages)
{
    auto list = nlohmann::json::array();
    for (const Message &m : messages)
        list.push_back({{"text", m.text}, {"title", m.title}});
    return list;
}

void printJson(std::ostream &out, const nlohmann::json &object)
{
    // The path comes from the command line and may be any bytes at all.
    out << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

int runScan(const Invocation &inv, std::ostream &out, std::ostream &err)
{
    ProgramState state;
    ScanResult scan;
    CollectingReporter reporter;
    const bool ok = openSource(inv, state, scan, reporter);

    if (inv.json) {
        auto entries = nlohmann::json::array();
        if (ok) {
            for (const ProcEntry &e : state.procTable) {
                entries.push_back({{"kind", decoded(e.Kind)},
                                   {"name", decoded(e.Name)},
                                   {"params", decoded(e.Params)}});
            }
        }
        printJson(out, {{"path", inv.file},
                        {"ok", ok},
                        {"lines", ok ? scan.lineCount : 0},
                        {"comments", ok ? scan.commentCount : 0},
                        {"entries", std::move(entries)},
                        {"messages", messagesJson(reporter.messages())}});
        return ok ? exitcode::Done : exitcode::Failed;
    }

    printMessages(reporter.messages(), err);
    if (!ok)
        return exitcode::Failed;

    std::string text = inv.file + " - " + std::to_string(scan.lineCount) +
                       " Line (Comment: " + std::to_string(scan.commentCount) + ")\n";
    text.reserve(text.size() + state.procTable.size() * 80);
    std::string line;
    for (const ProcEntry &e : state.procTable) {
        line.assign(e.Kind);
        line += e.Name;
        line += e.Params;
        appendDecoded(text, line);
        text += '\n';
    }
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
    case SourceStatus::TooLarge:
        return "too-large";
    case SourceStatus::ReadFailed:
        break;
    }
    return "failed";
}

int runShow(const Invocation &inv, std::ostream &out, std::ostream &err)
{
    ProgramState state;
    ScanResult scan;
    CollectingReporter reporter;
    SourceText source;
    source.status = SourceStatus::ReadFailed;

    if (openSource(inv, state, scan, reporter)) {
        std::string name;
        if (inv.index) {
            const std::size_t count = state.procTable.size();
            if (*inv.index >= count) {
                printMessages(reporter.messages(), err);
                return usageError(err, "entry " + std::to_string(*inv.index) +
                                           " is out of range: the list has " +
                                           std::to_string(count) + " entries (0 to " +
                                           std::to_string(count - 1) + ")");
            }
            name = state.procTable[*inv.index].Name;
        } else {
            name = utf8ToCp932(*inv.name);
        }
        source = GetProcSource(name, inv.file, reporter);
    }

    const bool ok = source.status == SourceStatus::Ok;
    const bool failed = source.status == SourceStatus::ReadFailed;
    const std::string text = ok ? decoded(source.text) : std::string();
    if (inv.json) {
        printJson(out, {{"text", text},
                        {"lines", ok ? source.lineCount : 0},
                        {"comments", ok ? source.commentCount : 0},
                        {"result", resultName(source.status)},
                        {"messages", messagesJson(reporter.messages())}});
    } else {
        printMessages(reporter.messages(), err);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    return failed ? exitcode::Failed : exitcode::Done;
}

} // namespace

int runLister(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        out << listerUsage();
        return exitcode::Done;
    }
    Invocation inv;
    if (const auto problem = parseArgs(args, inv))
        return usageError(err, *problem);
    try {
        return inv.command == Command::Scan ? runScan(inv, out, err) : runShow(inv, out, err);
    } catch (const std::exception &e) {
        // Out of memory, or no CP932 converter on this system.
        err << "tovrik-list: " << e.what() << '\n';
        return exitcode::Failed;
    }
}

} // namespace tovrik
