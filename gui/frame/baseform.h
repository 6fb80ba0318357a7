#pragma once
// The main window: the frame of every child window, the menu bar, start-up and shutdown.

#include "core/windowutil.h"
#include "gui/app/indexkeeper.h"
#include "gui/app/windowkind.h"
#include "gui/app/workspace.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

#include <vector>

class QAction;
class QDockWidget;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMdiArea;
class QMenu;
class QTimer;

namespace tovrik {

class FilePanel;
class Reporter;
class WindowPlaces;
class StrFind;
struct ProgramState;

/// The code view windows by slot.
using CodeWindowTable = SlotTable<QPointer<QWidget>>;

class BaseForm : public QMainWindow, public Workspace
{
    Q_OBJECT

public:
    BaseForm(ProgramState &state, Reporter &reporter, QWidget *parent = nullptr);
    ~BaseForm() override;

    QMdiArea *mdiArea() const { return m_mdi; }
    ProgramState &state() override { return m_state; }
    Reporter &reporter() override { return m_reporter; }
    QWidget *frameWindow() override { return this; }
    CodeWindowTable &codeWindows() { return m_codeWindows; }
    /// Where child windows open, and what they were last.
    WindowPlaces &places() { return *m_places; }
    /// The index of the open project, or of the current file's folder.
    IndexKeeper &indexKeeper() { return m_indexKeeper; }
    QString helpFilePath() const { return m_helpFile; }
    /// The find dialog while it is open, or nullptr; there is one at a time.
    StrFind *findDialog() const;
    void setFindDialog(StrFind *dialog);

    /// Adds widget to the frame as a child window of the given kind, its frame sized so that
    /// widget keeps its size. That size is the window's design size, which cascade keeps.
    QMdiSubWindow *addChildWindow(QWidget *widget, WindowKind kind = WindowKind::None);

    /// The child window of the given kind (the first, for kinds that can have several), or
    /// nullptr when none is open.
    QMdiSubWindow *childWindow(WindowKind kind) const;
    /// The widget of that child window as a W, or nullptr.
    template<class W>
    W *childWidget(WindowKind kind) const
    {
        QMdiSubWindow *sub = childWindow(kind);
        return sub ? qobject_cast<W *>(sub->widget()) : nullptr;
    }

    /// The Edit menu's enabled states, as computed each time it opens.
    void updateEditMenu();
    /// Windows of the program now loaded, the main window included.
    int loadedWindowCount() const;
    /// The focused control of the active child window (an editable combo box stands for
    /// its line edit), or nullptr.
    QWidget *focusedControl() const;

    /// Each window one title bar lower and to the right of the one before, the list window
    /// first, each as large as the area allows after the offsets.
    void cascade();
    void tileHorizontally();
    void tileVertically();
    void arrangeIcons();

signals:
    /// The Sort command, for the procedure list window to act on.
    void sortRequested();
    /// The file panel was shown or hidden by its menu item.
    void fileListShown(bool shown);
    /// One second after start-up, when dropped files start being received.
    void triggerFired();
    void openRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startUp();
    void createActions();
    void rebuildWindowMenu();
    void editCopy(bool cut);
    void editPaste();
    void editUndo();
    void editSelectAll();
    void arrangeWith(void (BaseForm::*arrange)());
    /// The document area became smaller: windows that no longer fit are moved and shrunk
    /// into it, and windows still as the last tiling left them are tiled again.
    void fitChildrenIntoArea();
    void rememberTiling(void (BaseForm::*how)());
    void showOptions();
    void showVersion();
    void openHelp();
    /// The open dialog, the file panel and drops: the ways a file gets in.
    void connectFileChoosers();
    /// F12 and Shift+F12: the name under the code view's caret, or the list's entry.
    void askIndex(bool references, bool callees);

    ProgramState &m_state;
    Reporter &m_reporter;
    QMdiArea *m_mdi;
    QDockWidget *m_panelDock = nullptr;
    FilePanel *m_picture1 = nullptr;
    QTimer *m_trigger = nullptr;
    QString m_helpFile;
    CodeWindowTable m_codeWindows;
    WindowPlaces *m_places;
    QSize m_areaSize;
    /// The last tiling: how, and the places it gave.
    void (BaseForm::*m_lastTile)() = nullptr;
    std::vector<std::pair<QPointer<QMdiSubWindow>, QRect>> m_tiled;
    IndexKeeper m_indexKeeper;
    QPointer<StrFind> m_findDialog;

    QMenu *m_windowMenu = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_cut = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QAction *m_selectAll = nullptr;
    QAction *m_sort = nullptr;
    QAction *m_fileListShow = nullptr;
    std::vector<QAction *> m_windowCommands;
};

} // namespace tovrik
