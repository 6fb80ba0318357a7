#include "gui/frame/opener.h"

#include "core/programstate.h"
#include "core/source/opensource.h"
#include "core/project/filekinds.h"
#include "core/project/memberpath.h"
#include "core/reporter.h"
#include "core/source/reader.h"
#include "gui/app/memoryguard.h"
#include "gui/frame/baseform.h"
#include "gui/frame/children.h"

#include <filesystem>

namespace tovrik {

bool OpenSourceFile(BaseForm &main, int mode)
{
    ProgramState &state = main.state();
    Reporter &reporter = main.reporter();
    OpenedSource opened = openSourceFile(state.CurrentFilePath, state.options, reporter);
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
    const bool named = runWithMemoryGuard(reporter, [&] {
        names.reserve(state.procTable.size());
        for (const ProcEntry &e : state.procTable)
            names.emplace_back(e.Name);
    });
    if (!named)
        return false;
    return openCodeWindow(main, state.CurrentFilePath, names, 0) != nullptr;
}

void openFiles(BaseForm &main, const std::vector<std::string> &paths)
{
    const int mode = paths.size() > 1 ? 1 : 0;
    for (const std::string &p : paths) {
        std::error_code ec;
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

void OpenProjectMember(BaseForm &main, const std::string &projectDir, const MemberEntry &member)
{
    ProgramState &state = main.state();
    const ResolvedMember resolved = resolveMember(projectDir, member);
    state.setCurrentFile(resolved.path);
    // Controls, libraries and programs are part of the project but nothing to read.
    if (resolved.path.empty())
        return;
    OpenSourceFile(main, 0);
}

} // namespace tovrik
