// tovrik-list xref TARGET...: the whole cross-reference, for spreadsheets and scripts.

#include "cli/indexcmd.h"
#include "cli/output.h"

#include "core/text/codec.h"

#include <algorithm>
#include <memory>
#include <ostream>

namespace tovrik {

namespace {

const char *const kXrefUsage =
    "usage: tovrik-list xref TARGET... [--json|--csv]\n"
    "  Every definition of the TARGETs but parameters and locals, with its references and\n"
    "  the procedures they are in. One line each:\n"
    "  path:line:Module.Name:kind:scope:references:ambiguous:callers, where references\n"
    "  counts them all, ambiguous those that may mean another definition too, and callers\n"
    "  are the procedures (Module.Name, \"(module)\" for module-level code) separated by\n"
    "  spaces.\n"
    "  --csv    the same columns as CSV with a header row (RFC 4180, UTF-8)\n"
    "  --json   one JSON object: \"definitions\" [{name, kind, scope, path, line, column,\n"
    "           references [{path, line, column, procedure, resolution}], callers}]\n"
    "  Exit status: 0 when there is a definition, 1 when there is none, 2 on an error.\n";

// Kept apart from IndexInvocation because --csv belongs to this subcommand; the run callback
// brings the two together.
struct XrefOptions
{
    bool csv = false;
};

/// A CSV field, quoted when it must be.
std::string csvField(const std::string &v)
{
    // Without a comma, a quote or a line break the value goes out bare.
    if (v.find_first_of(",\"\r\n") == std::string::npos)
        return v;
    std::string out = "\"";
    for (const char c : v) {
        // A quote inside is doubled: the value a,"b" becomes "a,""b""" with the outer quotes.
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

// Gathers the references once, filed by definition, then prints a row for each definition that is
// not a parameter or a local, in the order of their ids. A failed load still prints the rows it
// has.
int runXref(const IndexInvocation &inv, const XrefOptions &opt, std::ostream &out,
            std::ostream &err)
{
    // Refused before the index is loaded, so the mistake costs no reading of the targets.
    if (inv.json && opt.csv)
        return usageError(err, "xref takes --json or --csv, not both");
    CollectingReporter reporter;
    ProjectIndex &index = runIndex(inv, reporter);
    const bool ok = loadTargets(index, inv.targets, reporter);

    // Every definition's references, gathered in one pass over them all.
    std::vector<std::vector<ReferenceHit>> refs(index.definitionCount());
    // A hit is filed under the leader's id alone, so the lists must be read through twinOf(id);
    // the slot of a definition that is not the leader stays empty. The vector is sized after the
    // load, when definitionCount() covers all ids.
    index.eachReference([&](DefId leader, const ReferenceHit &hit) { refs[leader].push_back(hit); });

    std::vector<DefId> rows;
    for (DefId id = 0; id < index.definitionCount(); ++id) {
        const DefKind kind = index.definition(id).kind;
        if (kind != DefKind::Parameter && kind != DefKind::Local)
            rows.push_back(id);
    }
    // Names the procedures that hold the hits; a hit outside any procedure has kNoIndex and is
    // named after its module. Sorting puts equal names side by side, which std::unique needs: hits
    // in M.B, M.A and M.B give M.A and M.B.
    const auto callersOf = [&](const std::vector<ReferenceHit> &hits) {
        std::vector<std::string> names;
        for (const ReferenceHit &h : hits) {
            names.push_back(h.procedure == kNoIndex
                                ? indexText(index.members()[h.member].name,
                                            index.members()[h.member].encoding)
                                      + ".(module)"
                                : displayName(index, h.procedure));
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    };

    if (inv.json) {
        JsonLine json(out);
        json.beginArray("definitions");
        for (const DefId id : rows) {
            // Definitions that are twins share one list, so their rows show the same references.
            const auto &hits = refs[index.twinOf(id)];
            nlohmann::json d = definitionJson(index, id);
            nlohmann::json list = nlohmann::json::array();
            for (const ReferenceHit &h : hits) {
                nlohmann::json r{{"line", h.line},
                                 {"column", h.column},
                                 {"procedure", procedureName(index, h.procedure)},
                                 {"resolution", resolutionName(h.resolution)}};
                // The path is added for each reference, since the references of one definition may
                // lie in different members.
                addPathFields(r, index.members()[h.member].path);
                list.push_back(std::move(r));
            }
            d["references"] = std::move(list);
            d["callers"] = callersOf(hits);
            json.element(d);
        }
        json.endArray();
        json.field("messages", messagesJson(reporter.messages()));
        json.field("ok", ok);
        // The plain finish(), because an object about several targets has no single "path" to end
        // with.
        json.finish();
    } else {
        printMessages(reporter.messages(), err);
        const char sep = opt.csv ? ',' : ':';
        std::string text;
        if (opt.csv)
            text = "path,line,name,kind,scope,references,ambiguous,callers\r\n";
        // Quotes for CSV alone; in the colon form the value goes out unchanged.
        const auto field = [&](const std::string &v) {
            return opt.csv ? csvField(v) : v;
        };
        for (const DefId id : rows) {
            const Definition &d = index.definition(id);
            const auto &hits = refs[index.twinOf(id)];
            // A part of the total, not beside it: five hits of which two are ambiguous print 5 and
            // 2.
            const auto ambiguous = std::count_if(hits.begin(), hits.end(), [](const ReferenceHit &h) {
                return h.resolution == Resolution::Ambiguous;
            });
            std::string callers;
            // The separator is put before every name but the first, so there is no space at the
            // end and no callers give an empty field.
            for (const std::string &c : callersOf(hits))
                callers += (callers.empty() ? "" : " ") + c;
            // Made just for its "scope", so that the text and JSON forms cannot disagree on it.
            const nlohmann::json place = definitionJson(index, id);
            text += field(displayPath(index.members()[index.memberOf(id)].path)) + sep
                    + std::to_string(d.line) + sep + field(displayName(index, id)) + sep
                    + kindName(d.kind) + sep + place["scope"].get<std::string>() + sep
                    + std::to_string(hits.size()) + sep + std::to_string(ambiguous) + sep
                    + field(callers) + (opt.csv ? "\r\n" : "\n");
            writeOut(text, out, kWriteAt);
        }
        // Hands over the rows still waiting after the loop; with no rows, this is where the CSV
        // header goes out.
        writeOut(text, out);
    }
    // The status rests on there being rows, not references: a definition that nothing uses still
    // counts.
    return indexStatus(ok, !rows.empty());
}

} // namespace

void addXrefCommand(CLI::App &parent, std::vector<Subcommand> &commands)
{
    // The parser writes csv through a reference after this function has returned; the run
    // callback's copy of the pointer keeps it alive.
    auto opt = std::make_shared<XrefOptions>();
    CLI::App *app = addIndexSubcommand(
        parent, commands, "xref", "the whole cross-reference", kXrefUsage, nullptr,
        std::make_shared<IndexInvocation>(),
        [opt](const IndexInvocation &inv, std::ostream &out, std::ostream &err) {
            return runXref(inv, *opt, out, err);
        });
    app->add_flag("--csv", opt->csv);
}

} // namespace tovrik
