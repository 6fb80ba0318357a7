/*
 * Turns file paths into windows. Each path goes through OpenByExtension, which records it in the
 * shared ProgramState and then either shows the project list or hands over to OpenSourceFile. That
 * function takes its path from the state, not from an argument, so CurrentFilePath has to be set
 * before it is called. It scans the source into the state's procTable and shows the result in the
 * list window or in a code window, depending on mode.
 */
#include "gui/opener.h"

#include "core/programstate.h"
#include "core/source/reader.h"
#include "core/reporter.h"
#include "gui/app/baseform.h"
#include "gui/listing/guilisting.h"
#include "core/project/filekinds.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"
#include "gui/project/projectlist.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>

namespace tovrik {

ListF *listWindow(BaseForm &main)
{
    return main.childWidget<ListF>(WindowKind::ListF);
}

namespace {

ListF *ensureListWindow(BaseForm &main)
{
    if (ListF *list = listWindow(main))
        return list;
    auto *list = new ListF(main);
    connectPrinting(main, list);
    main.addChildWindow(list, WindowKind::ListF)->move(0, 0);
    // The list is the connection's context object, so the connection ends with it. Requests are
    // ignored while its sub-window is hidden.
    QObject::connect(&main, &BaseForm::sortRequested, list, [list] {
        if (list->parentWidget() && list->parentWidget()->isVisible())
            list->sortEntries();
    });
    return list;
}

} // namespace

bool OpenSourceFile(BaseForm &main, int mode)
{
    ProgramState &state = main.state();
    Reporter &reporter = main.reporter();
    // Reset ahead of the path check, so that an open which fails early does not keep the previous
    // file's procedures.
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
        ListF *list = ensureListWindow(main);
        list->fill(state.CurrentFilePath, state.procTable, scan.lineCount, scan.commentCount);
        QWidget *sub = list->parentWidget();
        sub->show();
        main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(sub));
        return true;
    }
    // Entry 0 is copied too, so a position in names equals the index in procTable.
    std::vector<std::string> names;
    names.reserve(state.procTable.size());
    for (const ProcEntry &e : state.procTable)
        names.emplace_back(e.Name);
    return openCodeWindow(main, state.CurrentFilePath, names, 0) != nullptr;
}

void openFiles(BaseForm &main, const std::vector<std::string> &paths)
{
    // One path gives mode 0, two or more give mode 1: the list window is reused, so in mode 0 each
    // file would replace the one before.
    const int mode = paths.size() > 1 ? 1 : 0;
    for (const std::string &p : paths) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(p, ec);
        // The path is tidied as text only: "/src/a/../b.bas" becomes "/src/b.bas". If no absolute
        // path can be made, the path is used as given.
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

} // namespace tovrik
