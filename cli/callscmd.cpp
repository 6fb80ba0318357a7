// tovrik-list calls NAME TARGET...: what the procedure NAME calls.

#include "cli/indexcmd.h"
#include "cli/output.h"

#include "core/text/codec.h"

#include <memory>
#include <ostream>

namespace tovrik {

namespace {

// Both output forms below have to keep to this text: the five colon-separated fields, the JSON
// keys and the exit statuses are what callers parse.
const char *const kCallsUsage =
    "usage: tovrik-list calls NAME TARGET... [--json]\n"
    "  The procedures the procedure NAME (Name or Module.Name) calls, in the order of their\n"
    "  first call, as path:line:Module.Name:resolution:count (the callee's definition;\n"
    "  path and line are empty when the call is ambiguous or unresolved, and the name is\n"
    "  then as the call writes it). When NAME names several procedures, stderr says so and\n"
    "  the calls of each are printed.\n"
    "  --json   one JSON object: \"procedures\" [{definition, calls [{name, resolution,\n"
    "           count, definition}]}]\n"
    "  Exit status: 0 when NAME is a procedure, 1 when it is not, 2 on an error.\n";

// The answer covers just the procedures among what NAME may mean. A NAME that is only a variable
// leaves the list empty and ends as not found, while a procedure that calls nothing still counts
// as found and prints no lines.
int runCalls(const IndexInvocation &inv, std::ostream &out, std::ostream &err)
{
    CollectingReporter reporter;
    ProjectIndex &index = runIndex(inv, reporter);
    const bool ok = loadTargetsFor(index, inv.targets, reporter, inv.name);
    std::vector<DefId> procedures;
    // lookUp gives sorted ids without duplicates, so the procedures come out in a stable order and
    // none comes twice.
    for (const DefId id : lookUp(index, inv.name).definitions) {
        if (isProcedureKind(index.definition(id).kind)) {
            procedures.push_back(id);
            // Both output forms read the callees, so the calls inside the procedure are resolved
            // here, before either form asks for them.
            index.resolveWithin(id);
        }
    }
    // A call without a definition has just the name its caller wrote, so those bytes are decoded
    // in the encoding of the caller's member.
    const auto calleeName = [&](DefId caller, const Callee &c) {
        return c.definition != kNoIndex
                   ? displayName(index, c.definition)
                   : indexText(c.name, index.members()[index.memberOf(caller)].encoding);
    };
    // This branch returns before printAnswer, so the messages go into the object and not to err.
    if (inv.json) {
        JsonLine json(out);
        json.field("messages", messagesJson(reporter.messages()));
        json.field("name", inv.name);
        json.field("ok", ok);
        json.beginArray("procedures");
        for (const DefId id : procedures) {
            nlohmann::json calls = nlohmann::json::array();
            for (const Callee &c : index.callees(id)) {
                // A default-constructed json value is null, so the definition key is present even
                // when the callee is unknown.
                calls.push_back({{"name", calleeName(id, c)},
                                 {"resolution", resolutionName(c.resolution)},
                                 {"count", c.count},
                                 {"definition", c.definition != kNoIndex
                                                    ? definitionJson(index, c.definition)
                                                    : nlohmann::json()}});
            }
            json.element({{"definition", definitionJson(index, id)}, {"calls", calls}});
        }
        json.endArray();
        json.finish();
        return indexStatus(ok, !procedures.empty());
    }
    std::string text;
    for (const DefId id : procedures) {
        for (const Callee &c : index.callees(id)) {
            if (c.definition != kNoIndex) {
                const MemberIndex &m = index.members()[index.memberOf(c.definition)];
                text += displayPath(m.path) + ":"
                        + std::to_string(index.definition(c.definition).line);
            } else {
                // Keeps the path and line fields in place though both are empty: an unresolved Foo
                // called twice reads "::Foo:unresolved:2".
                text += ":";
            }
            text += ":" + calleeName(id, c) + ":" + resolutionName(c.resolution) + ":"
                    + std::to_string(c.count) + "\n";
        }
    }
    // The filtered list, not everything lookUp found, decides the ambiguity note and the exit
    // status.
    return printAnswer(index, inv, reporter.messages(), ok, procedures, text, out, err);
}

} // namespace

void addCallsCommand(CLI::App &parent, std::vector<Subcommand> &commands)
{
    addIndexSubcommand(parent, commands, "calls", "what a procedure calls", kCallsUsage, "NAME",
                       std::make_shared<IndexInvocation>(), runCalls);
}

} // namespace tovrik
