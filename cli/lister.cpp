/*
 * Turns the arguments of tovrik-list into one run of a subcommand and an exit status. runLister
 * puts a TerminalSafeBuf in front of each stream that is a terminal and hands over to
 * runCommandLine. That registers the subcommands, lets CLI11 parse, takes the leftover arguments
 * as operands, resolves --encoding, and then calls the command's check and its run, in that order.
 * Mistakes in the arguments end in usageError, which prints the whole usage on err. The usage text
 * is data as well, since commandUsage cuts a single command's help out of it by column.
 */
#include "cli/lister.h"

#include "cli/command.h"
#include "cli/indexcmd.h"
#include "cli/output.h"
#include "cli/projectcmd.h"
#include "core/text/codec.h"
#include "core/text/errors.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>
#include <iterator>
#include <new>
#include <ostream>

namespace tovrik {

const char *listerUsage()
{
    // commandUsage reads this layout, so keep it when editing: a synopsis starts at column 7, a
    // description starts with two spaces, the command's name and a space, and the lines that go on
    // from either start with at least 11 spaces.
    return "usage: tovrik-list scan FILE [--sort|--no-sort] [--json]\n"
           "       tovrik-list show FILE (NAME | --index I) [--sort|--no-sort] [--json]\n"
           "       tovrik-list project FILE [--json]\n"
           "       tovrik-list listing FILE [NAME... | --all | --list] [-o OUT | --pdf OUT.pdf]\n"
           "           [--line-numbers|--no-line-numbers] [--left-margin MM] [--top-margin MM]\n"
           "           [--page-per-procedure|--no-page-per-procedure] [--sort|--no-sort]\n"
           "           [--number file|section] [--header|--no-header] [--continue-short]\n"
           "           [--paper a4|a3|b5|letter|legal] [--landscape] [--two-up]\n"
           "           [--font-size N] [--colour always|never|mono] [--text-encoding cp932|utf-8]\n"
           "       tovrik-list --version\n"
           "       tovrik-list grep PATTERN TARGET... [-w] [-i] [-E]\n"
           "           [--in code|comments|strings|all] [--json]\n"
           "       tovrik-list refs|calls|defs NAME TARGET... [--json]\n"
           "       tovrik-list unused TARGET... [--json]\n"
           "       tovrik-list xref TARGET... [--json|--csv]\n"
           "       tovrik-list tags TARGET... [-o FILE | -o -] [--etags]\n"
           "       tovrik-list html TARGET -o FOLDER [--force]\n"
           "       every command also takes [--encoding E]\n"
           "  scan     the caption and the procedure list of FILE\n"
           "  show     the text of the section NAME, or of list entry I (counted from 0)\n"
           "  project  the members of the project FILE (entry, tab, path), then its settings\n"
           "  listing  the program's listing of the sections NAME (or --all, or the list\n"
           "           itself with --list) as text on stdout, as the saved file (-o) or as\n"
           "           a PDF (--pdf); options default to the settings file's.\n"
           "           For a project (.MAK, .VBP) with --all: every source member in the\n"
           "           project's order; missing members are named and skipped\n"
           "           (listing --help: every option)\n"
           "  grep     the lines of a project (group, folder, files) that hold PATTERN\n"
           "  refs     the references to NAME (Name or Module.Name); calls: what it calls;\n"
           "           defs: where it is defined\n"
           "  unused   procedures and declarations nothing refers to\n"
           "  xref     every definition with its references and callers\n"
           "           (each of these: COMMAND --help; exit 0 found, 1 not, 2 error)\n"
           "  tags     a tags file (ctags' extended format; Emacs' TAGS with --etags) of\n"
           "           the projects, folders or files, written to FILE (default tags/TAGS)\n"
           "  html     a browsable, cross-linked site of the project in FOLDER; an old site\n"
           "           there is replaced with --force or after a question on a terminal\n"
           "  --sort, --no-sort  sort the list by name or keep file order (default: sort)\n"
           "  --json             one JSON object on stdout, messages included\n"
           "  --encoding E       every command: read the files as E, one of auto, cp932,\n"
           "                     utf-8, cp1252, cp1250, cp1251, cp1253, cp1254, cp1257,\n"
           "                     cp936, cp949, cp950 (default: the settings file's, else\n"
           "                     auto: told from each file's start, CP932 when unsure)\n"
           "  --text-encoding T  listing to a text file (-o): cp932 with CR LF (the\n"
           "                     default) or utf-8 with LF\n"
           "  Everything printed on stdout and stderr is UTF-8.\n";
}

std::string commandUsage(std::string_view name)
{
    // The command's lines of the program's usage: its synopsis (and the lines that go on
    // from it), then its description, so the two texts never tell different stories.
    const std::string_view usage = listerUsage();
    const std::string synopsisStart = "tovrik-list " + std::string(name) + " ";
    const std::string aboutStart = "  " + std::string(name) + " ";
    constexpr std::string_view goesOn = "           ";
    std::string synopsis;
    std::string about;
    std::string *into = nullptr;
    std::size_t at = 0;
    while (at < usage.size()) {
        // A last line without its newline would make find return npos, and npos + 1 is 0: at would
        // go back to the start and the loop would never end.
        const std::size_t end = usage.find('\n', at) + 1;
        const std::string_view line = usage.substr(at, end - at);
        at = end;
        // Tested before the two starts, so that a wrapped line joins the block being copied. Below
        // another command's line into is null, and its wrapped lines match neither start and are
        // dropped.
        if (into && line.starts_with(goesOn)) {
            *into += line;
            continue;
        }
        into = nullptr;
        const std::size_t start = line.find(synopsisStart);
        // 7 is the length of "usage: ", which the first line has where the other synopses have
        // seven spaces. The bound keeps out a mention of the command further along a line, and the
        // empty() test keeps the first match.
        if (start != std::string_view::npos && start <= 7 && synopsis.empty()) {
            // The prefix is put back for whichever command this is: seven spaces and "tovrik-list
            // show FILE" become "usage: tovrik-list show FILE", and the wrapped lines below keep
            // their alignment.
            synopsis = "usage: " + std::string(line.substr(start));
            into = &synopsis;
        } else if (line.starts_with(aboutStart) && about.empty()) {
            about = line;
            into = &about;
        }
    }
    // A name needs a synopsis of its own, followed by a space. "refs" has none, because the text
    // there reads "refs|calls|defs", so it gives an empty string.
    if (synopsis.empty())
        return {};
    // The option lines at the end of the usage belong to no command and are not copied, hence the
    // line on --encoding added here.
    return synopsis + about + "  --encoding E  read the files as E (see tovrik-list --help)\n";
}

int usageError(std::ostream &err, const std::string &problem)
{
    // The problem may quote an argument, which may be any bytes at all.
    err << "tovrik-list: " << displayPath(problem) << '\n' << listerUsage();
    return exitcode::Usage;
}

CLI::App *addSubcommand(CLI::App &parent, Subcommand &sub, const std::string &name,
                        const std::string &description)
{
    sub.app = parent.add_subcommand(name, description);
    // Without CLI11's own help flag, --help and -h stay among the leftover arguments, where
    // runCommandLine looks for them, unless the command defines such an option itself.
    sub.app->set_help_flag();
    // Operands are what CLI11 leaves over: an option of its own would read "[a,b]" as a list,
    // and section names such as "[[ Oblect Definition ]]" are operands.
    sub.app->allow_extras();
    // The callback keeps a reference to sub, so sub must not move before parsing is over. Only the
    // text is stored here; runCommandLine looks the name up later, so that an unknown one gets the
    // same kind of message as other mistakes.
    sub.app->add_option_function<std::string>(
        "--encoding", [&sub](const std::string &v) { sub.encodingText = v; });
    return sub.app;
}

// Returns the problem to show, or nullopt once file is set; on a problem file is left untouched.
std::optional<std::string> oneFileOperand(const Subcommand &sub, const std::string &name,
                                          std::string &file)
{
    if (sub.operands.empty())
        return "no FILE given";
    if (sub.operands.size() > 1)
        return name + " takes one FILE";
    file = sub.operands[0];
    return std::nullopt;
}

std::string encodingNamesText()
{
    std::string text = "auto";
    for (const EncodingNames &n : choosableEncodings()) {
        text += ", ";
        text += n.name;
    }
    return text;
}

namespace {

/// Our own words for what CLI11 found wrong, so every usage message reads alike.
std::string problemOf(const CLI::ParseError &e, const ValueNames &values)
{
    if (dynamic_cast<const CLI::ArgumentMismatch *>(&e)) {
        // CLI11 starts this message with the option's name and a colon, and values is keyed by
        // that name, dashes included. A missing value for --encoding thus reads "--encoding needs
        // an encoding (auto, ...)"; an option not in values "needs a value".
        const std::string what = e.what();
        const std::string option = what.substr(0, what.find(':'));
        const auto it = values.find(option);
        return option + " needs " + (it != values.end() ? it->second : "a value");
    }
    return e.what();
}

} // namespace

namespace {

int runCommandLine(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
                   const ListerEnv &env);

} // namespace

int runLister(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
              const ListerEnv &env)
{
    if (!env.outIsTerminal && !env.errIsTerminal)
        return runCommandLine(args, out, err, env);
    TerminalSafeBuf safeOut(out);
    TerminalSafeBuf safeErr(err);
    // Each stream is judged alone: with out sent to a file and err on a terminal, out keeps its
    // own buffer and its bytes go through unchanged. The buffers are declared before the streams
    // that use them, so they are destroyed after them.
    std::ostream outStream(env.outIsTerminal ? static_cast<std::streambuf *>(&safeOut)
                                             : out.rdbuf());
    std::ostream errStream(env.errIsTerminal ? static_cast<std::streambuf *>(&safeErr)
                                             : err.rdbuf());
    const int status = runCommandLine(args, outStream, errStream, env);
    outStream.flush();
    errStream.flush();
    // A failed write marks only the local outStream, which has its own state even when it shares
    // out's buffer. It is copied to out, or the caller could not tell that output was lost. The
    // flush has to come first, as it may be what fails.
    if (!outStream)
        out.setstate(std::ios::badbit);
    return status;
}

namespace {

int runCommandLine(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
                   const ListerEnv &env)
{
    // Only a lone argument asks for the program's help; "scan --help" goes on to the subcommand
    // loop below.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        out << listerUsage();
        return exitcode::Done;
    }
    if (args.size() == 1 && args[0] == "--version") {
        out << "tovrik-list " << TOVRIK_VERSION << '\n';
        return exitcode::Done;
    }

    CLI::App app{"tovrik-list"};
    app.set_help_flag();
    // Unknown words are kept instead of making the parse fail, so the end of this function can
    // name them.
    app.allow_extras();
    std::vector<Subcommand> commands;
    // Growing past 16 would move the elements and leave those references dangling, so raise the
    // number before adding commands beyond it.
    commands.reserve(16); // the subcommands hold references into it
    ValueNames values;
    values["--encoding"] = "an encoding (" + encodingNamesText() + ")";
    addScanCommands(app, commands, values);
    addProjectCommand(app, commands, values);
    addListingCommand(app, commands, values, env, args);
    addGrepCommand(app, commands, values);
    addRefsCommand(app, commands);
    addCallsCommand(app, commands);
    addDefsCommand(app, commands);
    addUnusedCommand(app, commands);
    addXrefCommand(app, commands);
    addTagsCommand(app, commands, values);
    addHtmlCommand(app, commands, values, env);

    // Everything after "--" is an operand, whatever it looks like; CLI11 would drop it.
    const auto dashes = std::find(args.begin(), args.end(), std::string("--"));
    // For "show a.frm -- --x" this holds "--x", and CLI11 is given only "a.frm", "show". Without a
    // "--" it is empty and CLI11 gets everything.
    const std::vector<std::string> afterDashes(dashes == args.end() ? dashes : dashes + 1,
                                               args.end());
    // CLI11 takes the arguments last to first.
    std::vector<std::string> reversed(std::make_reverse_iterator(dashes), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError &e) {
        return usageError(err, problemOf(e, values));
    }

    // The first subcommand found parsed decides the result: each path through the rest of the body
    // returns.
    for (Subcommand &sub : commands) {
        if (!sub.app->parsed())
            continue;
        // A subcommand with a --help of its own has taken it already.
        const std::vector<std::string> extras = sub.app->remaining();
        // Looked for before the other checks, so help is printed even beside an unknown option or
        // a missing operand. Arguments after "--" are not searched, so "--help" there is an
        // operand.
        if (std::find_if(extras.begin(), extras.end(), [](const std::string &a) {
                return a == "--help" || a == "-h";
            }) != extras.end()) {
            out << (sub.usage.empty() ? commandUsage(sub.app->get_name()) : sub.usage);
            return exitcode::Done;
        }
        // "-" alone is an operand (a file of that name).
        for (std::string &extra : sub.app->remaining()) {
            if (extra.size() > 1 && extra[0] == '-')
                return usageError(err, "unknown option '" + extra + "'");
            sub.operands.push_back(std::move(extra));
        }
        // Added after the option test above, which is how a name starting with a dash gets
        // through. The operands must be complete before check, which reads them.
        sub.operands.insert(sub.operands.end(), afterDashes.begin(), afterDashes.end());
        if (sub.encodingText) {
            // Settled before check and run, so both can rely on it; without --encoding the choice
            // is left as it was.
            sub.encoding = encodingChoiceFromName(*sub.encodingText);
            if (!sub.encoding)
                return usageError(err, "--encoding: unknown encoding '" + *sub.encodingText +
                                           "' (" + encodingNamesText() + ")");
        }
        if (const auto problem = sub.check())
            return usageError(err, *problem);
        // What run throws becomes a message and a status here. bad_alloc is caught first because
        // it derives from std::exception, whose handler would otherwise take it.
        try {
            return sub.run(out, err);
        } catch (const std::bad_alloc &) {
            // The core reports its own; this is memory the command itself ran out of.
            err << genericErrorText(err::OutOfMemory) << '\n';
            return exitcode::Failed;
        } catch (const std::exception &e) {
            // No CP932 converter on this system.
            err << "tovrik-list: " << e.what() << '\n';
            return exitcode::Failed;
        }
    }
    // Reached only when no subcommand was parsed. The words after "--" are not in rest, so "--
    // scan" is answered with "no command given".
    const auto rest = app.remaining();
    if (rest.empty())
        return usageError(err, "no command given");
    return usageError(err, "unknown command '" + rest.front() + "'");
}

} // namespace

} // namespace tovrik
