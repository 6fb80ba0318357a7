// tovrik-list defs NAME TARGET...: where NAME is defined.

#include "cli/indexcmd.h"
#include "cli/output.h"

#include <memory>
#include <ostream>

namespace tovrik {

namespace {

const char *const kDefsUsage =
    "usage: tovrik-list defs NAME TARGET... [--json]\n"
    "  The definitions NAME (Name or Module.Name) may mean in the TARGETs, as\n"
    "  path:line:Module.Name:kind; the first of #If twins stands for them. When there are\n"
    "  several, stderr says the name is ambiguous. Parameters and locals are not looked up.\n"
    "  --json   one JSON object: \"resolution\" (resolved, ambiguous, unresolved) and\n"
    "           \"definitions\"\n"
    "  Exit status: 0 when NAME is defined, 1 when it is not, 2 on an error.\n";

// Loads the targets with NAME in mind, then answers in one of two forms. Both derive the exit
// status the same way: a failed load wins over definitions that were found.
int runDefs(const IndexInvocation &inv, std::ostream &out, std::ostream &err)
{
    CollectingReporter reporter;
    ProjectIndex &index = runIndex(inv, reporter);
    const bool ok = loadTargetsFor(index, inv.targets, reporter, inv.name);
    const DefinitionsAnswer answer = lookUp(index, inv.name);
    if (inv.json) {
        JsonLine json(out);
        // writeAnswerHead leaves the object open, so the resolution is added after it and before
        // finish closes the object.
        writeAnswerHead(json, index, inv, reporter.messages(), ok, answer);
        json.field("resolution", resolutionName(answer.resolution));
        json.finish();
        return indexStatus(ok, !answer.definitions.empty());
    }
    std::string text;
    // One line for each id, in id order. Without definitions the text stays empty, and printAnswer
    // reports the miss on err if loading went well.
    for (const DefId id : answer.definitions)
        text += definitionLine(index, id) + '\n';
    return printAnswer(index, inv, reporter.messages(), ok, answer.definitions, text, out, err);
}

} // namespace

void addDefsCommand(CLI::App &parent, std::vector<Subcommand> &commands)
{
    // The parser's flags, the check and the run all share this one invocation object.
    addIndexSubcommand(parent, commands, "defs", "where a name is defined", kDefsUsage, "NAME",
                       std::make_shared<IndexInvocation>(), runDefs);
}

} // namespace tovrik
