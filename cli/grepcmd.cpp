// tovrik-list grep PATTERN TARGET...: the lines of a project that hold a text, as grep
// prints them, with the procedure each is in.

#include "cli/indexcmd.h"
#include "cli/output.h"

#include "core/find/projectsearch.h"
#include "core/text/codec.h"
#include "core/text/encoding.h"
#include "core/text/errors.h"

#include <memory>
#include <ostream>

namespace tovrik {

namespace {

const char *const kGrepUsage =
    "usage: tovrik-list grep PATTERN TARGET... [-w] [-i] [-E]\n"
    "           [--in code|comments|strings|all] [--json]\n"
    "  Prints each line of the TARGETs (projects, groups, folders or files) that holds\n"
    "  PATTERN, as path:line:procedure:text (the procedure is empty at module level).\n"
    "  -w       whole words only\n"
    "  -i       letters in either case\n"
    "  -E       PATTERN is a regular expression (PCRE2's: (a|b), x+, [ァ-ン], \\b, \\w, \\d;\n"
    "           \\w and \\d are ASCII)\n"
    "  --in     only where a hit starts in code, comments, strings, or anywhere (all, the\n"
    "           default)\n"
    "  --json   one JSON object: \"lines\" [{path, line, procedure, text, hits [{column,\n"
    "           length}]}], columns and lengths in bytes of the UTF-8 text\n"
    "  Exit status: 0 when a line was found, 1 when none was, 2 on an error.\n";

// What the parser writes for grep alone; the pattern, the targets, --json and --help are in the
// IndexInvocation. The initial values hold for options that are not given.
struct GrepOptions
{
    bool wholeWord = false;
    bool ignoreCase = false;
    bool regex = false;
    // One of the four words the option's check lets through, turned into a SearchWhere by runGrep.
    std::string where = "all";
};

// Searches the members' text and needs no definition lookup, so it calls addTargets and
// searchProject where the name commands call loadTargetsFor. Read errors therefore come back with
// the hits and are merged into the messages here.
int runGrep(const IndexInvocation &inv, const GrepOptions &opt, std::ostream &out,
            std::ostream &err)
{
    SearchQuery query;
    query.text = inv.name;
    query.wholeWord = opt.wholeWord;
    query.matchCase = !opt.ignoreCase;
    query.regex = opt.regex;
    // Whatever is not one of the three named places falls through to All, so a new word for --in
    // needs a branch here as well as an entry in the option's check.
    query.where = opt.where == "code"       ? SearchWhere::Code
                  : opt.where == "comments" ? SearchWhere::Comments
                  : opt.where == "strings"  ? SearchWhere::Strings
                                            : SearchWhere::All;
    // The pattern is compiled before the index exists, so a bad regular expression ends the
    // command before any target is looked at.
    const TextPattern pattern(query);
    if (!pattern.problem().empty()) {
        err << "tovrik-list: grep: " << pattern.problem() << '\n';
        return indexexit::Error;
    }

    CollectingReporter reporter;
    ProjectIndex &index = runIndex(inv, reporter);
    bool ok = addTargets(index, inv.targets, reporter);
    const ProjectHits found = searchProject(index, pattern);
    const std::vector<TextHit> &hits = found.hits;
    // A copy, taken once the targets are added, so that the members' read errors can be appended
    // to what the reporter collected.
    std::vector<Message> messages = reporter.messages();
    for (const MemberError &e : found.errors) {
        // One unreadable member makes the exit status an error even when other members gave hits;
        // those hits are still printed.
        ok = false;
        messages.push_back({readerErrorText(e.error, index.members()[e.member].path), kAppTitle,
                            MessageIcon::None});
    }

    if (inv.json) {
        JsonLine json(out);
        json.beginArray("lines");
        for (const TextHit &h : hits) {
            nlohmann::json marks = nlohmann::json::array();
            for (const LineHit &hit : h.hits) {
                const std::string_view text = h.text;
                // Hits count bytes in the member's own encoding, but the JSON shows UTF-8, so the
                // text before the hit is decoded and measured. In CP932 a hit after one kana has
                // column 2; the kana takes three bytes in UTF-8, so 3 is written.
                const std::size_t column =
                    decodeToUtf8(h.encoding, text.substr(0, hit.column)).size();
                // The hit itself is measured the same way: two CP932 kana, 4 bytes long, give
                // length 6.
                const std::size_t length =
                    decodeToUtf8(h.encoding, text.substr(hit.column, hit.length)).size();
                marks.push_back({{"column", column}, {"length", length}});
            }
            nlohmann::json line{{"line", h.line},
                                {"procedure", decodeToUtf8(h.encoding, h.procedureName)},
                                {"text", decodeToUtf8(h.encoding, h.text)},
                                {"hits", std::move(marks)}};
            addPathFields(line, index.members()[h.member].path);
            json.element(line);
        }
        json.endArray();
        json.field("messages", messagesJson(messages));
        json.field("ok", ok);
        json.finish();
    } else {
        printMessages(messages, err);
        std::string text;
        // kNoIndex matches no member, so the first hit fills in the path. The path is then rebuilt
        // only when the member changes from one hit to the next.
        std::uint32_t pathMember = kNoIndex;
        std::string path;
        for (const TextHit &h : hits) {
            if (h.member != pathMember) {
                pathMember = h.member;
                path = displayPath(index.members()[h.member].path);
            }
            text += path;
            text += ':';
            text += std::to_string(h.line);
            text += ':';
            appendDecodedUtf8(text, h.encoding, h.procedureName);
            text += ':';
            appendDecodedUtf8(text, h.encoding, h.text);
            text += '\n';
            // Writes and empties the buffer once it has reached kWriteAt bytes, so a search with
            // very many hits does not hold its whole output in memory.
            writeOut(text, out, kWriteAt);
        }
        // Hands over the lines gathered since the last write in the loop.
        writeOut(text, out);
    }
    return indexStatus(ok, !hits.empty());
}

} // namespace

void addGrepCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values)
{
    // The parser keeps references to the fields of both objects. The shared pointers captured by
    // the check and the run keep them alive after this function returns.
    auto inv = std::make_shared<IndexInvocation>();
    auto opt = std::make_shared<GrepOptions>();
    CLI::App *app = addIndexSubcommand(
        parent, commands, "grep", "lines that hold a text, in a whole project", kGrepUsage,
        "PATTERN", inv, [opt](const IndexInvocation &i, std::ostream &out, std::ostream &err) {
            return runGrep(i, *opt, out, err);
        });
    app->add_flag("-w", opt->wholeWord);
    app->add_flag("-i", opt->ignoreCase);
    app->add_flag("-E", opt->regex);
    app->add_option("--in", opt->where)
        ->check(CLI::IsMember({"code", "comments", "strings", "all"}));
    values["--in"] = "code, comments, strings or all";
}

} // namespace tovrik
