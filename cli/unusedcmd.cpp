// tovrik-list unused TARGET...: procedures and module-level declarations nothing refers to.

#include "cli/indexcmd.h"
#include "cli/output.h"

#include <memory>
#include <ostream>

namespace tovrik {

namespace {

const char *const kUnusedUsage =
    "usage: tovrik-list unused TARGET... [--json]\n"
    "  The procedures and module-level declarations of the TARGETs that nothing refers to,\n"
    "  as path:line:Module.Name:kind:unused, or :exposed for those that may be used from\n"
    "  outside the code (event procedures, Sub Main, public members of ActiveX projects,\n"
    "  names in CallByName strings). An ambiguous reference counts for every candidate.\n"
    "  --json   one JSON object: \"unused\" [{name, kind, scope, path, line, column,\n"
    "           exposed}]\n"
    "  Exit status: 0 when something is unused, 1 when nothing is, 2 on an error.\n";

// Both forms print the same list from the index and differ in where the messages go: into the
// object for JSON, to err for text. A failed load still prints what was found.
int runUnused(const IndexInvocation &inv, std::ostream &out, std::ostream &err)
{
    CollectingReporter reporter;
    ProjectIndex &index = runIndex(inv, reporter);
    const bool ok = loadTargets(index, inv.targets, reporter);
    const std::vector<UnusedDefinition> unused = index.unused();
    if (inv.json) {
        JsonLine json(out);
        // "messages" and "ok" come first because "unused" sorts after them; the finish() that adds
        // these keys itself would put them last, and would need a single path.
        json.field("messages", messagesJson(reporter.messages()));
        json.field("ok", ok);
        json.beginArray("unused");
        for (const UnusedDefinition &u : unused) {
            nlohmann::json d = definitionJson(index, u.definition);
            // Added to the object that definitionJson made; the library places the key in order.
            d["exposed"] = u.exposed;
            json.element(d);
        }
        json.endArray();
        json.finish();
        return indexStatus(ok, !unused.empty());
    }
    printMessages(reporter.messages(), err);
    std::string text;
    for (const UnusedDefinition &u : unused)
        text += definitionLine(index, u.definition) + (u.exposed ? ":exposed\n" : ":unused\n");
    writeOut(text, out);
    // Exposed entries count as found too, so a list with nothing but those gives the same status
    // as one with truly unused names.
    return indexStatus(ok, !unused.empty());
}

} // namespace

void addUnusedCommand(CLI::App &parent, std::vector<Subcommand> &commands)
{
    // The nullptr stands where other subcommands name an extra operand: this one takes targets
    // alone.
    addIndexSubcommand(parent, commands, "unused", "what nothing refers to", kUnusedUsage,
                       nullptr, std::make_shared<IndexInvocation>(), runUnused);
}

} // namespace tovrik
