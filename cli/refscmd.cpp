// tovrik-list refs NAME TARGET...: every reference to what NAME names, and those that may be.

#include "cli/indexcmd.h"
#include "cli/output.h"

#include "core/text/codec.h"

#include <algorithm>
#include <memory>
#include <ostream>

namespace tovrik {

namespace {

const char *const kRefsUsage =
    "usage: tovrik-list refs NAME TARGET... [--json]\n"
    "  Every reference in the TARGETs' code to what NAME (Name or Module.Name) defines, as\n"
    "  path:line:procedure:resolution:text. resolution is \"resolved\", or \"ambiguous\" when\n"
    "  the reference may mean another definition too. When NAME names several definitions,\n"
    "  stderr says so and the references of all of them are printed.\n"
    "  --json   one JSON object: \"resolution\", \"definitions\", \"references\"\n"
    "  Exit status: 0 when NAME is defined, 1 when it is not, 2 on an error.\n";

// A load that reports failure does not stop the run: the name is still looked up in what was
// loaded, and ok goes into the output and the exit status.
int runRefs(const IndexInvocation &inv, std::ostream &out, std::ostream &err)
{
    CollectingReporter reporter;
    ProjectIndex &index = runIndex(inv, reporter);
    const bool ok = loadTargetsFor(index, inv.targets, reporter, inv.name);
    const DefinitionsAnswer answer = lookUp(index, inv.name);
    // Only what a reference to NAME can be needs resolving.
    index.resolveNamed(typedInEveryEncoding(inv.name));
    std::vector<ReferenceHit> hits;
    // Each definition is asked for its own references, so a reference that may mean two of them
    // can be gathered twice.
    for (const DefId id : answer.definitions) {
        const std::vector<ReferenceHit> some = index.references(id);
        hits.insert(hits.end(), some.begin(), some.end());
    }
    // A reference is identified by where it stands, not by the definition it was found through.
    const auto place = [](const ReferenceHit &h) { return std::tie(h.member, h.line, h.column); };
    // Sorting gives the output its order by member, line and column, and brings equal places
    // together; std::unique below drops just neighbours, so it depends on this.
    std::sort(hits.begin(), hits.end(),
              [&](const ReferenceHit &a, const ReferenceHit &b) { return place(a) < place(b); });
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [&](const ReferenceHit &a, const ReferenceHit &b) {
                               return place(a) == place(b);
                           }),
               hits.end());

    MemberLines lines(index);
    if (inv.json) {
        JsonLine json(out);
        writeAnswerHead(json, index, inv, reporter.messages(), ok, answer);
        json.beginArray("references");
        for (const ReferenceHit &h : hits)
            json.element(referenceJson(index, h, lines));
        json.endArray();
        // Follows the array because the keys go out in alphabetical order and JsonLine does not
        // sort them.
        json.field("resolution", resolutionName(answer.resolution));
        json.finish();
        // What counts as found is the definition, not its references: a defined name that nothing
        // refers to still passes true here, with an empty "references" array.
        return indexStatus(ok, !answer.definitions.empty());
    }
    std::string text;
    for (const ReferenceHit &h : hits) {
        text += referenceLine(index, h, lines);
        text += '\n';
    }
    return printAnswer(index, inv, reporter.messages(), ok, answer.definitions, text, out, err);
}

} // namespace

void addRefsCommand(CLI::App &parent, std::vector<Subcommand> &commands)
{
    // The "NAME" argument gives this subcommand a name operand beside its targets; runRefs reads
    // it as inv.name.
    addIndexSubcommand(parent, commands, "refs", "every reference to a name", kRefsUsage, "NAME",
                       std::make_shared<IndexInvocation>(), runRefs);
}

} // namespace tovrik
