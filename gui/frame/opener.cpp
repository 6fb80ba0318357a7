/*
 * Turns a chosen path or project member into an open window. Paths go through OpenByExtension,
 * which sends project files to the project list and the rest to the source opener; members are
 * resolved against their project first. Both routes set the state's current file before openSource
 * runs, because openSource takes its path from there and leaves the parsed table in the state for
 * the windows.
 */
#include "gui/frame/opener.h"

#include "core/programstate.h"
#include "core/source/opensource.h"
#include "core/project/filekinds.h"
#include "core/project/memberpath.h"
#include "core/project/projectfile.h"
#include "core/reporter.h"
#include "core/settings/encodingsettings.h"
#include "core/source/reader.h"
#include "core/text/encoding.h"
#include "gui/app/memoryguard.h"
#include "gui/frame/baseform.h"
#include "gui/frame/children.h"
#include "gui/project/projectlist.h"

#include <filesystem>

namespace tovrik {

namespace {

/// Passes messages on with one more line: which project member they are about.
class MemberReporter : public Reporter
{
public:
    // inner is kept by reference and must outlive this object; the extra line is decoded once,
    // with the encoding passed in.
    MemberReporter(Reporter &inner, const MemberEntry &member, Encoding encoding)
        : m_inner(inner), m_line("メンバー: " + decodeToUtf8(encoding, member.text))
    {
    }
    void showMessage(const Message &message) override
    {
        Message named = message;
        named.text += "\r\n";
        named.text += m_line;
        m_inner.showMessage(named);
    }
    void setBusy(bool busy) override { m_inner.setBusy(busy); }

private:
    Reporter &m_inner;
    std::string m_line;
};

bool openSource(BaseForm &main, int mode, Reporter &reporter, const std::string &project)
{
    ProgramState &state = main.state();
    OpenedSource opened = openSourceFile(state.CurrentFilePath, state.options, reporter,
                                         encodingChoiceFor(state, project));
    // The table moves into the state before the check, so a failed open also replaces the one held
    // until then.
    state.procTable = std::move(opened.table);
    if (!opened.ok())
        return false;
    BusyScope busy(reporter);

    if (mode == 0) {
        showListWindow(main, state.CurrentFilePath, state.procTable, opened.lineCount,
                       opened.commentCount);
        return true;
    }
    std::vector<std::string> names;
    // The code view takes a list of names, not the table; if the guard reports failure, no window
    // is opened.
    const bool named = runWithMemoryGuard(reporter, [&] {
        names.reserve(state.procTable.size());
        for (const ProcEntry &e : state.procTable)
            names.emplace_back(e.Name);
    });
    if (!named)
        return false;
    return openCodeWindow(main, state.CurrentFilePath, names, 0) != nullptr;
}

} // namespace

bool OpenSourceFile(BaseForm &main, int mode)
{
    return openSource(main, mode, main.reporter(),
                      projectOfFile(main, main.state().CurrentFilePath));
}

void openFiles(BaseForm &main, const std::vector<std::string> &paths)
{
    // The count settles the mode for the whole batch: one path gives 0, three give 1 for each of
    // them.
    const int mode = paths.size() > 1 ? 1 : 0;
    for (const std::string &p : paths) {
        std::error_code ec;
        // With an error code this does not throw; on failure the path is used as given.
        // Normalising works on the text alone: /a/b/../c.bas becomes /a/c.bas.
        const auto absolute = std::filesystem::absolute(p, ec);
        OpenByExtension(main, ec ? p : absolute.lexically_normal().string(), mode);
    }
}

void OpenByExtension(BaseForm &main, const std::string &path, int mode)
{
    ProgramState &state = main.state();
    state.setCurrentFile(path);
    if (fileKindOfPath(path) == FileKind::Project) {
        ShowProjectList(main);
        return;
    }
    OpenSourceFile(main, mode);
}

void OpenProjectMember(BaseForm &main, const ProjectRecord &project, const MemberEntry &member)
{
    ProgramState &state = main.state();
    const std::string projectPath = project.ProjectFilePath;
    const ResolvedMember resolved =
        resolveMember(project.ProjectDir, member, nullptr, project.encoding);
    // Set ahead of the check below, so a member that resolves to no path leaves the current path
    // empty.
    state.setCurrentFile(resolved.path);
    // Controls, libraries and programs are part of the project but nothing to read.
    if (resolved.path.empty())
        return;
    MemberReporter reporter(main.reporter(), member, project.encoding);
    // The project is known here, so its path is passed on directly instead of being looked up
    // through projectOfFile.
    openSource(main, 0, reporter, projectPath);
}

std::string projectOfFile(BaseForm &main, const std::string &path)
{
    const ProjectList *project = projectListWindow(main);
    return project && project->holdsMember(path) ? project->path() : std::string();
}

} // namespace tovrik
