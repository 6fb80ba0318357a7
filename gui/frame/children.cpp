/*
 * Opens the main window's child windows and dialogs, or brings back one that is already open, and
 * connects their requests to listing, opening and searching. The show and open functions here go
 * through showWindow, which finds or makes a window, prepares it and then activates it. Signals
 * are connected in the make step only, so a window that is found again does not get its handlers
 * twice. Those handlers hold main by reference, so main has to outlive the windows. Code views are
 * the exception to reuse: they get a new window and a slot in main's table on each call.
 */
#include "gui/frame/children.h"

#include "core/files/drives.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "gui/app/geometry.h"
#include "gui/app/memoryguard.h"
#include "gui/dialogs/fileread.h"
#include "gui/frame/baseform.h"
#include "gui/frame/opener.h"
#include "gui/frame/places.h"
#include "gui/frame/guilisting.h"
#include "gui/frame/indexwindows.h"
#include "gui/project/projectdata.h"
#include "gui/project/projectlist.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"
#include "gui/views/strfind.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace tovrik {

namespace {

constexpr int kProjectWidth = 3735; // twips
constexpr int kProjectHeight = 4560;

/// Shown, in front and active: a child window in the document area, a dialog on the screen.
void activate(QWidget &window)
{
    // A widget added to the document area has its QMdiSubWindow as parent, and that frame is what
    // must be shown and raised. For any other parent, or none, the cast gives nullptr and the
    // widget is treated as a window of its own.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window.parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal(); // an icon is not what was asked for
        sub->show();
        sub->raise();
        // mdiArea() is nullptr for a child window that is in no area, and then there is nothing to
        // activate it in.
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        return;
    }
    window.show();
    window.raise();
    window.activateWindow();
}

/// The one find-or-create-and-activate: the window find gives, else the one make gives
/// (made, wired and placed; nullptr when it refused); prepare runs on it either way, then
/// it is brought to the front.
template<class Find, class Make, class Prepare>
auto showWindow(Find find, Make make, Prepare prepare) -> decltype(make())
{
    // The pointer type comes from find, so find must return the same type as make, even where it
    // never finds anything.
    auto *window = find();
    if (!window)
        window = make();
    if (!window)
        return nullptr;
    // Filling comes before showing, so the window comes to the front with its new contents.
    // Whatever prepare does, activation follows, since its outcome is not looked at.
    prepare(*window);
    activate(*window);
    return window;
}

// The prepare step for windows that need none. It takes a QWidget, so it fits every window type.
constexpr auto nothing = [](QWidget &) {};

/// A listing asked for by a window. Its texts and pages grow with what is listed.
void print(BaseForm &main, const std::vector<std::string> &items, ListingMode mode,
           const std::string &path, const ListingPlaces &places = {})
{
    // The guard's result is dropped: a caller is not told when the listing could not be finished.
    runWithMemoryGuard(main.reporter(), [&] { printListing(main, items, mode, path, {}, places); });
}

/// Its pages first in the preview dialog.
void preview(BaseForm &main, const std::vector<std::string> &items, ListingMode mode,
             const std::string &path, const ListingPlaces &places = {})
{
    runWithMemoryGuard(main.reporter(), [&] { previewListing(main, items, mode, path, places); });
}

} // namespace

// Gives nullptr when no such window is open, which is what makes showWindow create one.
ListF *listWindow(BaseForm &main)
{
    return main.childWidget<ListF>(WindowKind::ListF);
}

// Besides finding the window for reuse, this tells ShowProjectData how much room the project list
// takes.
ProjectList *projectListWindow(BaseForm &main)
{
    return main.childWidget<ProjectList>(WindowKind::ProjectList);
}

ProjectData *projectDataWindow(BaseForm &main)
{
    return main.childWidget<ProjectData>(WindowKind::ProjectData);
}

// Keeps one list window and refills it on each call. The arguments are used only by the fill,
// which runs before this returns, while the handlers keep just main.
ListF *showListWindow(BaseForm &main, const std::string &path, const ProcTable &entries,
                      std::int32_t lines, std::int32_t comments)
{
    const auto make = [&main] {
        auto *list = new ListF(main);
        // The list is also the context object, so the connection ends when the list is destroyed.
        QObject::connect(list, &ListF::openRequested, list,
                         [&main](const std::string &file, const std::vector<std::string> &names,
                                 int index) { openCodeWindow(main, file, names, index); });
        // The whole text goes as a single item and without a path, whereas the procedure requests
        // pass names together with the file they are in.
        QObject::connect(list, &ListF::listPrintRequested, list, [&main](const std::string &text) {
            print(main, {text}, ModeText, {});
        });
        QObject::connect(list, &ListF::procedurePrintRequested, list,
                         [&main](const std::string &file, const std::vector<std::string> &names,
                                 const ListingPlaces &places) {
                             print(main, names, ModeProcedures, file, places);
                         });
        QObject::connect(list, &ListF::listPreviewRequested, list,
                         [&main](const std::string &text) {
                             preview(main, {text}, ModeText, {});
                         });
        QObject::connect(list, &ListF::procedurePreviewRequested, list,
                         [&main](const std::string &file, const std::vector<std::string> &names,
                                 const ListingPlaces &places) {
                             preview(main, names, ModeProcedures, file, places);
                         });
        QObject::connect(list, &ListF::referencesRequested, list,
                         [&main](const std::string &file, const std::string &name, bool callees) {
                             showReferences(main, file, name, callees);
                         });
        // Here the sender is main, which lives longer than the list. Having the list as context
        // keeps the handler from running on a deleted list. A list whose window is hidden ignores
        // the command.
        QObject::connect(&main, &BaseForm::sortRequested, list, [list] {
            if (list->parentWidget() && list->parentWidget()->isVisible())
                list->sortEntries();
        });
        followReferenceCounts(main, *list);
        QMdiSubWindow *sub = main.addChildWindow(list, WindowKind::ListF);
        // The default position. It has to come before place, or it would undo what place sets.
        sub->move(0, 0);
        main.places().place(sub, WindowKind::ListF);
        return list;
    };
    return showWindow([&main] { return listWindow(main); }, make,
                      [&](ListF &list) { list.fill(path, entries, lines, comments); });
}

// Returns nullptr when memory ran out while building the view or when loading was cancelled. Any
// other load status leaves the window open.
CodeSrcF *openCodeWindow(BaseForm &main, const std::string &path,
                         const std::vector<std::string> &names, int index)
{
    const auto make = [&]() -> CodeSrcF * {
        // Lasts to the end of make, so building the view and loading its first entry both count as
        // busy.
        BusyScope busy(main.reporter());
        CodeWindowTable &windows = main.codeWindows();
        // The view needs its slot number at construction, but enters the table only at put below,
        // so a failed construction leaves no entry behind.
        const int slot = windows.NextFreeSlot();
        CodeSrcF *view = nullptr;
        // Its list holds every name of the file.
        if (!runWithMemoryGuard(main.reporter(),
                                [&] {
                                    view = new CodeSrcF(main, slot, path, names,
                                                        projectOfFile(main, path));
                                }))
            return nullptr;
        QObject::connect(view, &CodeSrcF::printRequested, view,
                         [&main](const std::string &file, const std::string &name,
                                 std::size_t occurrence) {
                             print(main, {name}, ModeProcedures, file, {{occurrence}, false});
                         });
        QObject::connect(view, &CodeSrcF::previewRequested, view,
                         [&main](const std::string &file, const std::string &name,
                                 std::size_t occurrence) {
                             preview(main, {name}, ModeProcedures, file, {{occurrence}, false});
                         });
        QObject::connect(view, &CodeSrcF::findRequested, view, [&main] { showFindDialog(main); });
        QObject::connect(view, &CodeSrcF::definitionRequested, view,
                         [&main](const std::string &file, const std::string &word, int line,
                                 int column) { goToDefinition(main, file, word, line, column); });
        // The table holds a QPointer, which turns null by itself when the view is deleted, so a
        // closed view leaves no dangling entry.
        windows.put(slot, view);
        const SourceStatus loaded = view->selectEntry(index);
        // The view is not yet in a child window at this point, so deleting it is all the clean-up
        // needed.
        if (loaded == SourceStatus::Cancelled) {
            delete view; // frees the slot again
            return nullptr;
        }
        QMdiSubWindow *sub = main.addChildWindow(view, WindowKind::CodeSrcF);
        // Must come before place, because the x it leads to is handed over there as the slot's
        // offset.
        view->placeBySlot();
        // The slot's cascade step stays, from where code views are put now.
        main.places().place(sub, WindowKind::CodeSrcF, sub->x());
        return view;
    };
    // A code view of its own each time: nothing to find.
    return showWindow([]() -> CodeSrcF * { return nullptr; }, make, nothing);
}

// Loads from the current file path on each call, so a window already open is brought up to date as
// well.
ProjectList *ShowProjectList(BaseForm &main)
{
    const auto make = [&main] {
        auto *project = new ProjectList(main);
        QObject::connect(project, &ProjectList::memberOpenRequested, project,
                         [&main](const ProjectRecord &record, const MemberEntry &member) {
                             OpenProjectMember(main, record, member);
                         });
        QObject::connect(project, &ProjectList::dataRequested, project,
                         [&main](const std::string &text) { ShowProjectData(main, text); });
        QObject::connect(project, &ProjectList::findRequested, project,
                         [&main] { showProjectFind(main); });
        QObject::connect(project, &ProjectList::unusedRequested, project,
                         [&main] { showUnused(main); });
        QObject::connect(project, &ProjectList::siteRequested, project,
                         [&main] { exportProjectSite(main); });
        QMdiSubWindow *sub = main.addChildWindow(project, WindowKind::ProjectList);
        // Sets the size of the frame, title bar included, in place of the one addChildWindow
        // derived from the widget.
        sub->resize(twipsToPixels(kProjectWidth), twipsToPixels(kProjectHeight));
        sub->move(0, 0);
        main.places().place(sub, WindowKind::ProjectList);
        return project;
    };
    return showWindow([&main] { return projectListWindow(main); }, make,
                      [&main](ProjectList &project) {
                          project.load(main.state().CurrentFilePath);
                      });
}

// The text is only viewed, not owned. It is read by the fill before this returns, so it need not
// live longer than the call.
ProjectData *ShowProjectData(BaseForm &main, std::string_view text)
{
    const auto make = [&main] {
        auto *data = new ProjectData;
        QMdiSubWindow *sub = main.addChildWindow(data, WindowKind::ProjectData);
        // Stays 0 when no project list is open, and the placement is then computed as if the whole
        // width were free.
        int projectWidth = 0;
        if (ProjectList *project = projectListWindow(main))
            projectWidth = pixelsToTwips(project->parentWidget()->width());
        // dataWindowPlacement works in twips, so the pixel widths are converted going in and its
        // answer is converted back.
        const int areaWidth = pixelsToTwips(main.mdiArea()->viewport()->width());
        const DataPlacement at = dataWindowPlacement(areaWidth, projectWidth);
        sub->setGeometry(twipsToPixels(at.left), 0, twipsToPixels(at.width),
                         twipsToPixels(kDataHeight));
        // Beside the project window as it stands now.
        QRect share = sharePlace(WindowKind::ProjectData, main.mdiArea()->viewport()->size());
        // QRect::right() is the last column inside the rectangle, hence the 1: a project window at
        // x 0 and 249 wide has right() 248, and the share starts at 249, touching it. moveLeft
        // keeps the share's width.
        if (ProjectList *project = projectListWindow(main))
            share.moveLeft(project->parentWidget()->geometry().right() + 1);
        main.places().place(sub, WindowKind::ProjectData, 0, share);
        return data;
    };
    return showWindow([&main] { return projectDataWindow(main); }, make,
                      [&main, text](ProjectData &data) {
                          // When memory runs out during the fill, the window is still brought to
                          // the front.
                          runWithMemoryGuard(main.reporter(), [&] { data.fill(text); });
                      });
}

// The drives are listed when the dialog is created. Asking again while it is open brings back the
// same dialog with that list.
FileRead *showOpenDialog(BaseForm &main)
{
    const auto make = [&main] {
        auto *dialog = new FileRead(main, listDrives());
        QObject::connect(dialog, &FileRead::openRequested, dialog,
                         [&main](const std::string &path) { OpenByExtension(main, path, 0); });
        main.addChildWindow(dialog, WindowKind::FileRead)->move(0, 0);
        return dialog;
    };
    return showWindow([&main] { return main.childWidget<FileRead>(WindowKind::FileRead); }, make,
                      [](FileRead &dialog) {
                          // Asked for again while minimised or maximised: back to its size.
                          dialog.parentWidget()->showNormal();
                      });
}

// The focused control is read only when a dialog is created. StrFind::create may refuse, and then
// nothing is shown and nullptr is returned.
StrFind *showFindDialog(BaseForm &main)
{
    const auto make = [&main]() -> StrFind * {
        StrFind *dialog = StrFind::create(main, main.focusedControl());
        if (!dialog)
            return nullptr;
        // Clears the entry only while it still names this dialog, so one that finishes late cannot
        // wipe out a successor. After that the next request creates a new dialog.
        QObject::connect(dialog, &QDialog::finished, &main, [&main, dialog] {
            if (main.findDialog() == dialog)
                main.setFindDialog(nullptr);
        });
        main.setFindDialog(dialog);
        return dialog;
    };
    return showWindow([&main] { return main.findDialog(); }, make, nothing);
}

} // namespace tovrik
