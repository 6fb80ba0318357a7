#include "cli/projectcmd.h"

#include "cli/lister.h"
#include "cli/output.h"

#include "core/project/memberpath.h"
#include "core/project/projectfile.h"
#include "core/text/codec.h"
#include "core/text/errors.h"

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
    // A member that is not there is only named as such; one that is there but is no file to
    // read (a folder, a pipe, a device) is told, and the run fails.
    std::vector<Message> messages = reporter.messages();
    bool membersReadable = true;
    for (const ResolvedMember &m : members) {
        if (m.path.empty() || m.missing() || m.kind == PathKind::Regular)
            continue;
        messages.push_back({readerErrorText(errorOfPathKind(m.kind), m.path), kAppTitle,
                            MessageIcon::None});
        membersReadable = false;
    }
    std::vector<std::string> data;
    for (std::string_view row : dataRowsOf(record.ProjectDataText))
        data.push_back(cp932ToUtf8(row));

    if (inv.json) {
        JsonLine json(out);
        json.beginArray("data");
        for (const std::string &row : data)
            json.element(row);
        json.endArray();
        json.beginArray("members");
        for (const ResolvedMember &m : members) {
            nlohmann::json member{{"entry", cp932ToUtf8(m.entry)}, {"exists", m.exists}};
            addPathFields(member, m.path);
            json.element(member);
        }
        json.endArray();
        return json.finish(messages, ok && membersReadable, inv.file);
    }

    printMessages(messages, err);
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
    return membersReadable ? exitcode::Done : exitcode::Failed;
}

} // namespace

void addProjectCommand(CLI::App &parent, std::vector<Subcommand> &commands, ValueNames &)
{
    auto inv = std::make_shared<ProjectInvocation>();
    Subcommand &project = commands.emplace_back();
    CLI::App *app = addSubcommand(parent, project, "project", "a project's members and settings");
    app->add_flag("--json", inv->json);
    project.check = [&project, inv] { return oneFileOperand(project, "project", inv->file); };
    project.run = [inv](std::ostream &out, std::ostream &err) {
        return runProject(*inv, out, err);
    };
}

} // namespace tovrik
