// tovrik-list grep PATTERN TARGET...: the lines of a project that hold a text, as grep
// prints them, with the procedure each is in.

#include "cli/indexcmd.h"
#include "cli/output.h"

#include "core/text/codec.h"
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
    "  -i       ASCII letters in either case\n"
    "  -E       PATTERN is a regular expression (ECMAScript's: (a|b), x+, \\b, \\w, \\d)\n"
    "  --in     only where a hit starts in code, comments, strings, or anywhere (all, the\n"
    "           default)\n"
    "  --json   one JSON object: \"lines\" [{path, line, procedure, text, hits [{column,\n"
    "           length}]}], columns and lengths in bytes of the UTF-8 text\n"
    "  Exit status: 0 when a line was found, 1 when none was, 2 on an error.\n";

struct GrepOptions
{
    bool wholeWord = false;
    bool ignoreCase = false;
    bool regex = false;
    std::string where = "all";
};

int runGrep(const IndexInvocation &inv, const GrepOptions &opt, std::ostream &out,
            std::ostream &err)
{
    SearchQuery query;
    query.wholeWord = opt.wholeWord;
    query.matchCase = !opt.ignoreCase;
    query.regex = opt.regex;
    query.where = opt.where == "code"       ? SearchWhere::Code
                  : opt.where == "comments" ? SearchWhere::Comments
                  : opt.where == "strings"  ? SearchWhere::Strings
                                            : SearchWhere::All;
    // A character the files cannot hold can match nothing; in a regular expression it is
    // left to the expression (a class may still match).
    const bool representable = typedToIndex(inv.name, query.text);

    CollectingReporter reporter;
    ProjectIndex index;
    bool ok = addTargets(index, inv.targets, reporter);
    std::vector<TextHit> hits;
    if (representable || opt.regex) {
        std::string problem;
        hits = index.searchFiles(query, problem);
        if (!problem.empty()) {
            err << "tovrik-list: grep: " << problem << '\n';
            return indexexit::Error;
        }
    }
    for (const MemberIndex &m : index.members()) {
        if (m.error != 0)
            ok = false;
    }
    std::vector<Message> messages = reporter.messages();
    for (const MemberIndex &m : index.members()) {
        if (m.error != 0)
            messages.push_back({readerErrorText(m.error, m.path), kAppTitle, MessageIcon::None});
    }

    const auto sameLine = [&](std::size_t a, std::size_t b) {
        return hits[a].member == hits[b].member && hits[a].line == hits[b].line;
    };
    std::size_t lineCount = 0;
    if (inv.json) {
        JsonLine json(out);
        json.beginArray("lines");
        for (std::size_t i = 0; i < hits.size();) {
            const TextHit &h = hits[i];
            nlohmann::json marks = nlohmann::json::array();
            std::size_t j = i;
            for (; j < hits.size() && sameLine(i, j); ++j) {
                const std::size_t column = indexText(h.text.substr(0, hits[j].column)).size();
                const std::size_t length =
                    indexText(h.text.substr(hits[j].column, hits[j].length)).size();
                marks.push_back({{"column", column}, {"length", length}});
            }
            nlohmann::json line{{"line", h.line},
                                {"procedure", indexText(h.procedureName)},
                                {"text", indexText(h.text)},
                                {"hits", std::move(marks)}};
            addPathFields(line, index.members()[h.member].path);
            json.element(line);
            ++lineCount;
            i = j;
        }
        json.endArray();
        json.field("messages", messagesJson(messages));
        json.field("ok", ok);
        json.finish();
    } else {
        printMessages(messages, err);
        std::string text;
        std::uint32_t pathMember = kNoIndex;
        std::string path;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            if (i > 0 && sameLine(i - 1, i))
                continue;
            const TextHit &h = hits[i];
            if (h.member != pathMember) {
                pathMember = h.member;
                path = displayPath(index.members()[h.member].path);
            }
            text += path;
            text += ':';
            text += std::to_string(h.line);
            text += ':';
            appendIndexText(text, h.procedureName);
            text += ':';
            appendIndexText(text, h.text);
            text += '\n';
            ++lineCount;
            writeOut(text, out, kWriteAt);
        }
        writeOut(text, out);
    }
    return indexStatus(ok, lineCount > 0);
}

} // namespace

void addGrepCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &values)
{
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
