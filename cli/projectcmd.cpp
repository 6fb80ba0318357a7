#include "cli/projectcmd.h"

#include "cli/lister.h"
#include "cli/output.h"

#include "core/project/memberpath.h"
#include "core/project/projectfile.h"
#include "core/text/codec.h"

#include <memory>
#include <ostream>

namespace tovrik {

namespace {

struct ProjectInvocation
{
    std::string file;
    bool json = false;
};

int runProject(const ProjectInvocation &inv, std::ostream &out, std::ostream &err)
{
    CollectingReporter reporter;
    ProjectRecord record;
    const bool ok = LoadProject(inv.file, record, reporter).ok();
    const std::vector<ResolvedMember> members = resolveMembers(record);
    std::vector<std::string> data;
    for (std::string_view row : dataRowsOf(record.ProjectDataText))
        data.push_back(cp932ToUtf8(row));

    if (inv.json) {
        auto list = nlohmann::json::array();
        for (const ResolvedMember &m : members)
            list.push_back(
                {{"entry", cp932ToUtf8(m.entry)}, {"path", displayPath(m.path)}, {"exists", m.exists}});
        printJson(out, {{"path", displayPath(inv.file)},
                        {"ok", ok},
                        {"members", std::move(list)},
                        {"data", data},
                        {"messages", messagesJson(reporter.messages())}});
        return ok ? exitcode::Done : exitcode::Failed;
    }

    printMessages(reporter.messages(), err);
    if (!ok)
        return exitcode::Failed;
    std::string text;
    for (const ResolvedMember &m : members) {
        appendCp932AsUtf8(text, m.entry);
        text += '\t';
        text += displayPath(m.path); // the output stays UTF-8 whatever the names on disk
        text += '\n';
    }
    text += '\n';
    for (const std::string &row : data) {
        text += row;
        text += '\n';
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return exitcode::Done;
}

} // namespace

void addProjectCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &)
{
    auto inv = std::make_shared<ProjectInvocation>();
    Subcommand &project = commands.emplace_back();
    CLI::App *app = addSubcommand(parent, project, "project", "a project's members and settings");
    app->add_flag("--json", inv->json);
    project.check = [&project, inv]() -> std::optional<std::string> {
        if (project.operands.empty())
            return "no FILE given";
        if (project.operands.size() > 1)
            return "project takes one FILE";
        inv->file = project.operands[0];
        return std::nullopt;
    };
    project.run = [inv](std::ostream &out, std::ostream &err) {
        return runProject(*inv, out, err);
    };
}

} // namespace tovrik
