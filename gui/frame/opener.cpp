#include "gui/frame/opener.h"

#include "core/programstate.h"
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
    state.procTable.assign(1, ProcEntry{});
    if (state.CurrentFilePath.empty()) {
        reportNoFileSelected(reporter);
        return false;
    }
    // A missing file or folder, or one that may not be read, is told as such before the
    // text check could call it no source.
    if (!acceptSourceFile(state.CurrentFilePath, reporter))
        return false;
    BusyScope busy(reporter);
    const ScanResult scan = ReadProcList(state, state.CurrentFilePath, reporter);
    if (!scan.ok)
        return false;

    if (mode == 0) {
        showListWindow(main, state.CurrentFilePath, state.procTable, scan.lineCount,
                       scan.commentCount);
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
    state.CurrentFilePath = path;
    state.CurrentFileExt = FileExtensionOf(path);
    if (fileKindOf(state.CurrentFileExt) == FileKind::Project) {
        ShowProjectList(main);
        return;
    }
    OpenSourceFile(main, mode);
}

void OpenProjectMember(BaseForm &main, const std::string &projectDir, const MemberEntry &member)
{
    ProgramState &state = main.state();
    const ResolvedMember resolved = resolveMember(projectDir, member);
    state.CurrentFilePath = resolved.path;
    state.CurrentFileExt = FileExtensionOf(resolved.path);
    // Controls, libraries and programs are part of the project but nothing to read.
    if (resolved.path.empty())
        return;
    OpenSourceFile(main, 0);
}

} // namespace tovrik
