/*
 * Adds the "project" subcommand and runs it. The parser and the check fill a shared
 * ProjectInvocation, which the run then reads: it loads the settings, reads the project file,
 * resolves its members and decodes its data rows, and prints all this as one JSON object or as
 * plain text. Messages and the exit status cover both a project that failed to load and a member
 * that cannot be read as a file.
 */
#include "cli/projectcmd.h"

#include "cli/command.h"
#include "cli/lister.h"
#include "cli/output.h"

#include "core/programstate.h"
#include "core/project/memberpath.h"
#include "core/settings/encodingsettings.h"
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
    std::optional<EncodingChoice> encoding; ///< --encoding
};

// A failed load does not end the run at once: the JSON form still prints a complete object, with
// "ok" false and no "encoding", while the text form prints just the messages.
int runProject(const ProjectInvocation &inv, std::ostream &out, std::ostream &err)
{
    CollectingReporter reporter;
    ProgramState state;
    // Has to come before LoadProject, whose encoding choice is worked out from this state.
    loadListerSettings(state, std::nullopt, reporter, inv.encoding);
    ProjectRecord record;
    const bool ok =
        LoadProject(inv.file, record, reporter, encodingChoiceFor(state, inv.file)).ok();
    const Encoding encoding = record.encoding;
    const std::vector<ResolvedMember> members = resolveMembers(record);
    // A member that is not there is only named as such; one that is there but is no file to
    // read (a folder, a pipe, a device) is told, and the run fails.
    std::vector<Message> messages = reporter.messages();
    bool membersReadable = true;
    for (const ResolvedMember &m : members) {
        // Members with no path, missing ones and regular files pass without a message; the rest
        // get one each.
        if (m.path.empty() || m.missing() || m.kind == PathKind::Regular)
            continue;
        messages.push_back({readerErrorText(errorOfPathKind(m.kind), m.path), kAppTitle,
                            MessageIcon::None});
        membersReadable = false;
    }
    std::vector<std::string> data;
    // Decoded once with the project's own encoding, for both output forms.
    for (std::string_view row : dataRowsOf(record.ProjectDataText))
        data.push_back(decodeToUtf8(encoding, row));

    if (inv.json) {
        JsonLine json(out);
        json.beginArray("data");
        for (const std::string &row : data)
            json.element(row);
        json.endArray();
        if (ok)
            json.field("encoding", std::string(encodingName(encoding)));
        json.beginArray("members");
        for (const ResolvedMember &m : members) {
            // The entry is decoded from the project's encoding, but the path is a file name on
            // disk and goes through addPathFields, which copes with bytes that are not UTF-8.
            nlohmann::json member{{"entry", decodeToUtf8(encoding, m.entry)},
                                  {"exists", m.exists}};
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
        appendDecodedUtf8(text, encoding, m.entry);
        text += '\t';
        text += displayPath(m.path); // the output stays UTF-8 whatever the names on disk
        text += '\n';
    }
    // An empty line parts the members from the data rows, and is there even when either list is
    // empty.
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
    // The parser writes to json through a reference, so the invocation must outlive this function;
    // the check and run callbacks share its ownership.
    auto inv = std::make_shared<ProjectInvocation>();
    Subcommand &project = commands.emplace_back();
    CLI::App *app = addSubcommand(parent, project, "project", "a project's members and settings");
    app->add_flag("--json", inv->json);
    project.check = [&project, inv] {
        inv->encoding = project.encoding;
        return oneFileOperand(project, "project", inv->file);
    };
    project.run = [inv](std::ostream &out, std::ostream &err) {
        return runProject(*inv, out, err);
    };
}

} // namespace tovrik
