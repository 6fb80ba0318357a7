/*
 * Runs the main window: it builds the menus, holds the child windows in an MDI area, docks the
 * file panel and loads the settings at start. Menu items act on the active child, whose kind or
 * widget class decides what is enabled and what a command does. Requests to open a file come from
 * the menu, the panel or a drop, and are passed on to the opener functions. Cascading, tiling and
 * shrinking set the children's geometry with m_places told that an arrangement is going on. The
 * construction order matters, since start-up uses the actions, the panel and the timer.
 */
#include "gui/frame/baseform.h"

#include "core/listing/listingstyle.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "core/index/projectindex.h"
#include "core/settings/encodingsettings.h"
#include "core/settings/settingsfile.h"
#include "core/text/encoding.h"
#include "core/windowutil.h"
#include "gui/app/fonts.h"
#include "gui/app/help.h"
#include "gui/app/printermetrics.h"
#include "gui/app/textbox.h"
#include "gui/dialogs/optset.h"
#include "gui/dialogs/version.h"
#include "gui/files/drops.h"
#include "gui/files/filepanel.h"
#include "gui/frame/children.h"
#include "gui/frame/indexwindows.h"
#include "gui/frame/opener.h"
#include "gui/frame/places.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"
#include "gui/views/strfind.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tovrik {

namespace {
/// The frame size a child window was given when it was added.
constexpr const char *kDesignSizeProperty = "designSize";
/// Whether the file panel was showing when the program last ran.
constexpr const char *kFileListShowKey = "FileListShow";
} // namespace

BaseForm::BaseForm(ProgramState &state, Reporter &reporter, QWidget *parent)
    : QMainWindow(parent), m_state(state), m_reporter(reporter), m_mdi(new QMdiArea(this)),
      m_places(new WindowPlaces(state, this)),
      m_indexKeeper(reporter)
{
    setObjectName("BaseForm");
    setWindowTitle(QStringLiteral("RA Vuvu Zezu とぶりくV2"));
    setWindowIcon(programIcon());
    m_mdi->setObjectName("MdiArea");
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // Resizes of the area inside the frame are seen through eventFilter, which pulls the children
    // back in when the area shrinks.
    m_mdi->viewport()->installEventFilter(this);

    // The file browser panel sits along the top edge, without a title bar of its own.
    m_panelDock = new QDockWidget(this);
    m_panelDock->setObjectName("Picture1Dock");
    m_panelDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_panelDock->setTitleBarWidget(new QWidget(m_panelDock));
    m_picture1 = new FilePanel(*this, m_panelDock);
    m_panelDock->setWidget(m_picture1);
    addDockWidget(Qt::TopDockWidgetArea, m_panelDock);
    m_panelDock->hide();

    // The timer stops itself at its first timeout, so triggerFired is emitted once, about a second
    // after the event loop gets going. connectFileChoosers uses it to start accepting drops.
    m_trigger = new QTimer(this);
    m_trigger->setObjectName("Trigger");
    m_trigger->setInterval(1000);
    connect(m_trigger, &QTimer::timeout, this, [this] {
        m_trigger->stop();
        emit triggerFired();
    });

    // startUp has to be last: it ticks m_fileListShow, which createActions makes, and may show the
    // panel.
    createActions();
    connectFileChoosers();
    startUp();
}

BaseForm::~BaseForm()
{
    m_places->save();
    // Child windows give their slots back as they go, which needs our tables alive.
    qDeleteAll(m_mdi->subWindowList());
}

// The state's SettingsPath must be set before the window is constructed, because the options,
// listing style, encodings and panel setting are all read through it here.
void BaseForm::startUp()
{
    m_helpFile = locateHelpFile(QCoreApplication::applicationDirPath());

    // Divide first, then multiply, then centre.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Integer division drops the remainder first, so a width of 1366 gives 227 * 5 = 1135 and not
    // 1138. A 1920 x 1080 screen gives a window of 1600 x 864, placed 160 from the left and 108
    // from the top.
    const int width = screen.width() / 6 * 5;
    const int height = screen.height() / 5 * 4;
    resize(width, height);
    move(screen.x() + (screen.width() - width) / 2, screen.y() + (screen.height() - height) / 2);

    m_codeWindows.reset();
    // The history starts with one empty entry rather than with none.
    m_state.FindHistory.assign(1, std::string());

    // The printer's measures and the font names come first because LoadSettings takes both, and
    // the default font is an index into those names.
    m_state.printer = measurePrinter();
    m_state.FontNames = LoadFontNames(displayFontFamilies());
    // Until the user chooses, a fixed-pitch font keeps the list's columns in line.
    m_state.options =
        LoadSettings(m_state.SettingsPath, m_state.FontNames, m_state.printer, m_reporter,
                     defaultFontIndex(m_state.FontNames, fixedPitchFamily()));
    m_state.listingStyle = loadListingStyle(m_state.SettingsPath);
    loadEncodingSettings(m_state);
    // The path and encoding are read when an index is made, not now, so an encoding changed later
    // in showOptions applies to the next index without setting the maker again.
    m_indexKeeper.setIndexMaker(
        [this] { return indexReadingAs(m_state.SettingsPath, m_state.SourceEncoding); });
    if (readOwnSetting(m_state.SettingsPath, kWindowsSection, kFileListShowKey) == "1") {
        // Shown where the program was started: files named relative to it must still be
        // found, so the current folder stays.
        const QSignalBlocker quiet(m_fileListShow);
        // With signals let through, the toggled handler would write the setting back and emit
        // fileListShown, whose handler calls showDrive and moves the current folder to the drive's
        // root. Since that handler is silenced, the dock has to be made visible by hand.
        m_fileListShow->setChecked(true);
        m_panelDock->setVisible(true);
        m_picture1->showCurrentFolder();
    }

    m_trigger->start();
}

void BaseForm::createActions()
{
    // The menu and the action that stands for it in the menu bar get the same object name, so
    // either can be found by it.
    auto addMenu = [this](const char *name, const QString &caption) {
        QMenu *menu = menuBar()->addMenu(caption);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        return menu;
    };
    // An item without a shortcut leaves the key sequence unset. The others work in whichever
    // window of the program is active, not just in the frame.
    auto addItem = [](QMenu *menu, const char *name, const QString &caption,
                      const QKeySequence &shortcut = {}) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(name);
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        return a;
    };
    auto addSeparator = [](QMenu *menu, const char *name) {
        menu->addSeparator()->setObjectName(name);
    };

    QMenu *file = addMenu("M_File", QStringLiteral("ファイル(&F)"));
    connect(addItem(file, "M_Open", QStringLiteral("ファイルを開く(&O)")), &QAction::triggered,
            this, &BaseForm::openRequested);
    // The active code view's file read again in a page the user names.
    QMenu *reopen = file->addMenu(QStringLiteral("文字コードを指定して開き直す(&R)"));
    reopen->setObjectName("M_Reopen");
    reopen->menuAction()->setObjectName("M_Reopen");
    for (const EncodingNames &e : choosableEncodings()) {
        QAction *a = reopen->addAction(
            QString::fromUtf8(e.displayName.data(), static_cast<qsizetype>(e.displayName.size())));
        a->setObjectName(QStringLiteral("M_Reopen_%1").arg(QLatin1String(e.name)));
        a->setCheckable(true);
        // The view is looked up when the item is chosen, so the item follows the active window;
        // the encoding is copied, as the loop variable is gone by then. With another kind of
        // window active nothing happens.
        connect(a, &QAction::triggered, this, [this, encoding = e.encoding] {
            if (auto *view = qobject_cast<CodeSrcF *>(
                    m_mdi->activeSubWindow() ? m_mdi->activeSubWindow()->widget() : nullptr))
                view->reopenWithEncoding(encoding);
        });
    }
    // Actions and encodings are paired by position, so this submenu must hold exactly one action
    // for each encoding, in the same order; a separator or an extra item would shift the ticks.
    // The ticks are set afresh at each opening, which also undoes the toggle a click makes.
    // Without a code view they are all cleared.
    connect(reopen, &QMenu::aboutToShow, this, [this, reopen] {
        auto *view = qobject_cast<CodeSrcF *>(
            m_mdi->activeSubWindow() ? m_mdi->activeSubWindow()->widget() : nullptr);
        const auto pages = choosableEncodings();
        const auto actions = reopen->actions();
        for (qsizetype i = 0; i < actions.size(); ++i)
            actions[i]->setChecked(view && view->encoding() == pages[static_cast<std::size_t>(i)].encoding);
    });
    // The signal carries a null pointer when no child is active, which disables the submenu as
    // well.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [reopen](QMdiSubWindow *sub) {
        reopen->setEnabled(sub && qobject_cast<CodeSrcF *>(sub->widget()));
    });
    // Until the first activation no signal has come, so the starting state is set here.
    reopen->setEnabled(false);
    // What the active window's print button would print, seen first.
    QAction *previewItem = addItem(file, "M_PrintPreview", QStringLiteral("印刷プレビュー(&V)"));
    connect(previewItem, &QAction::triggered, this, [this] {
        QWidget *active = m_mdi->activeSubWindow() ? m_mdi->activeSubWindow()->widget() : nullptr;
        if (auto *list = qobject_cast<ListF *>(active))
            list->preview();
        else if (auto *view = qobject_cast<CodeSrcF *>(active))
            view->preview();
    });
    // The preview item follows the active child in the same way, but accepts list windows as well
    // as code views.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [previewItem](QMdiSubWindow *sub) {
        previewItem->setEnabled(sub && (qobject_cast<ListF *>(sub->widget()) ||
                                        qobject_cast<CodeSrcF *>(sub->widget())));
    });
    previewItem->setEnabled(false);
    addSeparator(file, "M_Sep1");
    // Ends at once: no shutdown steps, no questions.
    connect(addItem(file, "M_End", QStringLiteral("終了")), &QAction::triggered, this,
            [] { QCoreApplication::exit(0); });

    QMenu *edit = addMenu("M_Edit", QStringLiteral("編集(&E)"));
    m_undo = addItem(edit, "M_Undo", QStringLiteral("アンドゥ(&U)"), QKeySequence("Ctrl+Z"));
    addSeparator(edit, "M_Sep4");
    m_cut = addItem(edit, "M_Cut", QStringLiteral("切り取り(&X)"), QKeySequence("Ctrl+X"));
    m_copy = addItem(edit, "M_Copy", QStringLiteral("コピー(&C)"), QKeySequence("Ctrl+C"));
    m_paste = addItem(edit, "M_Paste", QStringLiteral("貼り付け(&P)"), QKeySequence("Ctrl+V"));
    addSeparator(edit, "M_Sep3");
    m_selectAll =
        addItem(edit, "M_SelectAll", QStringLiteral("全て選択(&A)"), QKeySequence("Ctrl+S"));
    m_sort = addItem(edit, "M_Sort", QStringLiteral("ソート(&S)"));
    m_sort->setEnabled(false);
    addSeparator(edit, "M_Sep6");
    connect(addItem(edit, "M_ProjectFind", QStringLiteral("プロジェクト内検索(&J)"),
                    QKeySequence("Ctrl+Shift+F")),
            &QAction::triggered, this, [this] { showProjectFind(*this); });
    connect(addItem(edit, "M_Definition", QStringLiteral("定義へ移動(&D)"), QKeySequence(Qt::Key_F12)),
            &QAction::triggered, this, [this] { askIndex(false, false); });
    connect(addItem(edit, "M_References", QStringLiteral("参照元(&R)"),
                    QKeySequence(Qt::SHIFT | Qt::Key_F12)),
            &QAction::triggered, this, [this] { askIndex(true, false); });
    connect(addItem(edit, "M_Callees", QStringLiteral("呼出先(&L)")), &QAction::triggered, this,
            [this] { askIndex(true, true); });
    connect(edit, &QMenu::aboutToShow, this, &BaseForm::updateEditMenu);
    connect(m_undo, &QAction::triggered, this, &BaseForm::editUndo);
    connect(m_cut, &QAction::triggered, this, [this] { editCopy(true); });
    connect(m_copy, &QAction::triggered, this, [this] { editCopy(false); });
    connect(m_paste, &QAction::triggered, this, &BaseForm::editPaste);
    connect(m_selectAll, &QAction::triggered, this, &BaseForm::editSelectAll);
    connect(m_sort, &QAction::triggered, this, &BaseForm::sortRequested);
    // The list window enables Sort while it is the active child, and only then.
    connect(m_mdi, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow *sub) { m_sort->setEnabled(kindOf(sub) == WindowKind::ListF); });

    QMenu *option = addMenu("M_Option", QStringLiteral("オプション(&O)"));
    connect(addItem(option, "M_Kankyo", QStringLiteral("動作環境(&K)")), &QAction::triggered,
            this, &BaseForm::showOptions);
    addSeparator(option, "M_Sep5");
    m_fileListShow = addItem(option, "M_FListShow", QStringLiteral("ﾌｧｲﾙﾘｽﾄを常に表示"));
    m_fileListShow->setCheckable(true);
    // toggled is emitted for a user's click and for setChecked alike, which is why startUp blocks
    // it while restoring the setting.
    connect(m_fileListShow, &QAction::toggled, this, [this](bool on) {
        m_panelDock->setVisible(on);
        emit fileListShown(on);
        // Remembered for the next start; a file that cannot be written only forgets it.
        writeOwnSetting(m_state.SettingsPath, kWindowsSection, kFileListShowKey, on ? "1" : "0");
    });

    m_windowMenu = addMenu("M_Window", QStringLiteral("ウィンドウ(&W)"));
    QAction *cascade = addItem(m_windowMenu, "M_Cascade", QStringLiteral("重ねて表示(&C)"));
    QAction *tileH = addItem(m_windowMenu, "M_TileH", QStringLiteral("横に並べて表示(&H)"));
    QAction *tileV = addItem(m_windowMenu, "M_TileV", QStringLiteral("縦に並べて表示(&T)"));
    QAction *arrange = addItem(m_windowMenu, "M_Arrange", QStringLiteral("アイコンの整列(&A)"));
    // These four stay in the menu for good; rebuildWindowMenu removes whatever is not in this
    // list.
    m_windowCommands = {cascade, tileH, tileV, arrange};
    // The count includes the frame, so more than 1 means some other window is open. cascade puts
    // the list window first by itself and is called directly, while the tilings go through
    // arrangeWith for that.
    connect(cascade, &QAction::triggered, this, [this] {
        if (loadedWindowCount() > 1)
            this->cascade();
    });
    connect(tileH, &QAction::triggered, this, [this] {
        if (loadedWindowCount() > 1)
            arrangeWith(&BaseForm::tileHorizontally);
    });
    connect(tileV, &QAction::triggered, this, [this] {
        if (loadedWindowCount() > 1)
            arrangeWith(&BaseForm::tileVertically);
    });
    connect(arrange, &QAction::triggered, this, &BaseForm::arrangeIcons);
    connect(m_windowMenu, &QMenu::aboutToShow, this, &BaseForm::rebuildWindowMenu);

    QMenu *help = addMenu("M_Help", QStringLiteral("ヘルプ(&h)"));
    addItem(help, "M_HelpIndex", QStringLiteral("目次(&C)"))->setEnabled(false);
    addItem(help, "M_HelpOnHelp", QStringLiteral("ヘルプの使い方(&H)"))->setEnabled(false);
    addSeparator(help, "M_Sep2");
    connect(addItem(help, "M_Version", QStringLiteral("バージョン(&V)")), &QAction::triggered,
            this, &BaseForm::showVersion);

    // The frame's keys for its children; the find dialog and other top-level windows keep
    // theirs.
    const std::pair<QKeySequence, void (QMdiArea::*)()> childKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_F4), &QMdiArea::closeActiveSubWindow},
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), &QMdiArea::activateNextSubWindow},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
         &QMdiArea::activatePreviousSubWindow},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), &QMdiArea::activatePreviousSubWindow},
    };
    // Qt reports Shift+Tab as Backtab, so the step to the previous window is bound under both
    // spellings.
    for (const auto &[keys, command] : childKeys) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_mdi, command);
    }

    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::ApplicationShortcut);
    connect(f1, &QShortcut::activated, this, &BaseForm::openHelp);
}

// The list is in creation order, so with several windows of a kind the oldest is returned, and
// null when there is none.
QMdiSubWindow *BaseForm::childWindow(WindowKind kind) const
{
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (kindOf(sub) == kind)
            return sub;
    }
    return nullptr;
}

// The widget's own size is taken as the wanted size of the contents, so the caller must have sized
// it beforehand. The returned window belongs to the area and deletes itself when closed, so a
// pointer kept to it needs a guard.
QMdiSubWindow *BaseForm::addChildWindow(QWidget *widget, WindowKind kind)
{
    const QSize inner = widget->size();
    QMdiSubWindow *sub = m_mdi->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setProperty(kKindProperty, static_cast<int>(kind));
    // Every child's system menu would claim the same keys (Ctrl+F4 to close), and keys that
    // clash do nothing; the frame's own shortcuts stand in for them.
    if (QMenu *menu = sub->systemMenu()) {
        for (QAction *a : menu->actions())
            a->setShortcuts({});
    }
    // The frame and title bar are added around the wanted contents: if they take 8 x 31, a widget
    // of 600 x 400 gets a window of 608 x 431.
    sub->resize(inner + (sub->size() - sub->contentsRect().size()));
    // cascade reads this size back, so a window the user has resized is still cascaded from its
    // design size.
    sub->setProperty(kDesignSizeProperty, sub->size());
    return sub;
}

StrFind *BaseForm::findDialog() const
{
    return m_findDialog;
}

void BaseForm::setFindDialog(StrFind *dialog)
{
    m_findDialog = dialog;
}

// Counts the frame itself, the child windows and the visible top-level dialogs. The frame with two
// children and the find dialog gives 4; the frame alone gives 1, which is what callers compare
// with.
int BaseForm::loadedWindowCount() const
{
    int count = 1 + static_cast<int>(m_mdi->subWindowList().size());
    // Modeless dialogs of the program (the find dialog) are loaded windows too.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // A hidden dialog still exists as a top-level widget, so visibility is tested to leave it
        // out.
        if (w != this && w->isVisible() && w->isWindow() && qobject_cast<QDialog *>(w))
            ++count;
    }
    return count;
}

void BaseForm::updateEditMenu()
{
    // Everything is switched off first, so each kind of window only has to name what it allows. A
    // child that is neither a list nor a code view is left with Select All alone.
    for (QAction *a : {m_undo, m_cut, m_copy, m_paste, m_selectAll, m_sort})
        a->setEnabled(false);
    if (loadedWindowCount() <= 1)
        return;
    m_selectAll->setEnabled(true);
    const WindowKind kind = kindOf(m_mdi->activeSubWindow());
    if (kind == WindowKind::ListF) {
        m_sort->setEnabled(true);
    } else if (kind == WindowKind::CodeSrcF) {
        for (QAction *a : {m_undo, m_cut, m_copy, m_paste})
            a->setEnabled(true);
    }
}

// Finds the control an edit command is meant for, or null when there is no active child or no
// control in it had the focus.
QWidget *BaseForm::focusedControl() const
{
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    if (!sub)
        return nullptr;
    // The window remembers which of its widgets last had the focus, so the answer holds while a
    // menu is open and has the keyboard. The check that follows makes sure the widget really lies
    // inside this window.
    QWidget *w = sub->focusWidget();
    if (!w || !sub->isAncestorOf(w))
        return nullptr;
    // An editable combo box's line edit belongs to the combo box.
    if (qobject_cast<QComboBox *>(w->parentWidget()))
        return w->parentWidget();
    return w;
}

void BaseForm::editCopy(bool cut)
{
    TextBox box(focusedControl());
    if (cut)
        box.cut();
    else
        box.copy();
}

void BaseForm::editPaste()
{
    TextBox(focusedControl()).paste();
}

// A text control is undone through TextBox. Any other control is sent Ctrl+Z as a key press and
// release, so that it can use its own undo.
void BaseForm::editUndo()
{
    QWidget *w = focusedControl();
    if (!w)
        return;
    TextBox box(w);
    if (box.valid()) {
        box.undo();
    } else {
        // sendEvent delivers at once, so events on the stack are enough. They go straight to the
        // widget and past the shortcut handling, so they do not set off M_Undo again.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    }
}

void BaseForm::editSelectAll()
{
    if (loadedWindowCount() <= 1)
        return;
    const WindowKind kind = kindOf(m_mdi->activeSubWindow());
    QWidget *w = focusedControl();
    if (kind == WindowKind::ListF) {
        if (auto *list = qobject_cast<QAbstractItemView *>(w)) {
            // With updates held back, a long list is repainted once after the selection instead of
            // during it.
            list->setUpdatesEnabled(false);
            list->selectAll();
            list->setUpdatesEnabled(true);
        }
    } else if (kind == WindowKind::CodeSrcF) {
        TextBox(w).selectAll();
    }
}

void BaseForm::arrangeWith(void (BaseForm::*arrange)())
{
    // The procedure list goes first, so the arrangement places it first.
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (kindOf(sub) == WindowKind::ListF) {
            // Activating a window makes it the newest in the activation history. arrangeable puts
            // the newest first, so the list window gets the top or leftmost band.
            m_mdi->setActiveSubWindow(sub);
            break;
        }
    }
    (this->*arrange)();
}

namespace {
// Hidden and minimised windows are left out. The history runs from oldest to newest and each
// window is inserted at the front, so A, B, C with C active comes out as C, B, A.
std::vector<QMdiSubWindow *> arrangeable(QMdiArea *mdi)
{
    std::vector<QMdiSubWindow *> out;
    // Activation order puts the active window first, as the frame's own tiling does.
    for (QMdiSubWindow *sub : mdi->subWindowList(QMdiArea::ActivationHistoryOrder)) {
        if (sub->isVisible() && !sub->isMinimized())
            out.insert(out.begin(), sub);
    }
    return out;
}
} // namespace

namespace {
/// Gives each window an equal band of the area: rows one above the other, or columns.
void tile(QMdiArea *mdi, bool rows)
{
    const auto subs = arrangeable(mdi);
    const QRect area = mdi->viewport()->rect();
    const int n = static_cast<int>(subs.size());
    const int extent = rows ? area.height() : area.width();
    for (int i = 0; i < n; ++i) {
        // A maximised window is brought back to normal first, as the band is meant for its normal
        // geometry.
        subs[i]->showNormal();
        // Both edges come from the same formula, so one band ends where the next begins and the
        // last reaches the far edge. An extent of 1000 for 3 windows gives 0 to 333, 333 to 666
        // and 666 to 1000. With no windows the loop does not run and nothing is divided by 0.
        const int from = extent * i / n;
        const int to = extent * (i + 1) / n;
        if (rows)
            subs[i]->setGeometry(0, from, area.width(), to - from);
        else
            subs[i]->setGeometry(from, 0, to - from, area.height());
    }
}
} // namespace

namespace {
/// Cascade positions and sizes in area for windows of the given design sizes, in order,
/// each step lower and to the right of the one before.
std::vector<QRect> cascadeRects(const QSize &area, int step, const std::vector<QSize> &designs)
{
    // The step must be at least 1, because it is divided by below; the caller sees to that.
    QSize largest(0, 0);
    for (const QSize &d : designs)
        largest = largest.expandedTo(d);
    // Limiting the largest design to the area keeps the differences below from going negative.
    largest = largest.boundedTo(area);
    // Once the next step would leave less than the largest design size, go back to the corner.
    const int fitting = 1 + std::min((area.width() - largest.width()) / step,
                                     (area.height() - largest.height()) / step);
    // There is at least one position, so the remainder below is defined, and never more positions
    // than windows. In an area of 1000 x 700 with step 30 and a largest design of 800 x 600, 6
    // steps fit across but 3 down, so there are 4 positions. A fifth window goes back to the
    // corner.
    const int positions = std::clamp(fitting, 1, std::max<int>(1, designs.size()));
    // The common size is what is left at the last position: with 4 positions and step 30 in 1000 x
    // 700 it is 910 x 610, so the lowest window just reaches the edges.
    const QSize common = area - QSize(step, step) * (positions - 1);
    std::vector<QRect> out;
    for (std::size_t i = 0; i < designs.size(); ++i) {
        const int offset = static_cast<int>(i) % positions * step;
        const QSize room = area - QSize(offset, offset);
        out.emplace_back(QPoint(offset, offset), common.expandedTo(designs[i].boundedTo(room)));
    }
    return out;
}
} // namespace

void BaseForm::cascade()
{
    // Windows go in creation order, except that a list window is moved to the front of the row and
    // so gets the corner position at the back.
    std::vector<QMdiSubWindow *> subs;
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isHidden() || sub->isMinimized())
            continue;
        if (kindOf(sub) == WindowKind::ListF)
            subs.insert(subs.begin(), sub);
        else
            subs.push_back(sub);
    }
    if (subs.empty())
        return;
    std::vector<QSize> designs;
    for (QMdiSubWindow *sub : subs) {
        sub->showNormal();
        // A window without a stored design size falls back on the smallest size it asks for.
        const QSize design = sub->property(kDesignSizeProperty).toSize();
        designs.push_back(design.isValid() ? design : sub->minimumSizeHint());
    }
    // The height of a title bar with the frame above it: where the window's contents begin.
    const QWidget *inner = subs.front()->widget();
    // The offset lets each title bar show above the next window. It is held to at least 1 because
    // cascadeRects divides by it; 24 stands in when the window has no widget.
    const int step = std::max(1, inner ? inner->geometry().top() : 24);
    const auto rects = cascadeRects(m_mdi->viewport()->size(), step, designs);
    m_places->setArranging(true);
    for (std::size_t i = 0; i < subs.size(); ++i) {
        subs[i]->setGeometry(rects[i]);
        // Raising each window in turn makes the stacking match the positions, with later windows
        // in front.
        subs[i]->raise();
    }
    m_places->setArranging(false);
    // The last window is in front; making it active keeps it there.
    m_mdi->setActiveSubWindow(subs.back());
}

// Horizontal here means full-width rows, one above the other; tileVertically makes columns.
void BaseForm::tileHorizontally()
{
    m_places->setArranging(true);
    tile(m_mdi, true);
    m_places->setArranging(false);
    // The geometries are recorded after tiling, as they are what fitChildrenIntoArea compares with
    // later.
    rememberTiling(&BaseForm::tileHorizontally);
}

void BaseForm::tileVertically()
{
    m_places->setArranging(true);
    tile(m_mdi, false);
    m_places->setArranging(false);
    rememberTiling(&BaseForm::tileVertically);
}

// Keeps which tiling was done last and where it put each window. Moving, cascading or closing
// windows does not clear the record; fitChildrenIntoArea finds out by comparison whether it still
// holds.
void BaseForm::rememberTiling(void (BaseForm::*how)())
{
    m_lastTile = how;
    m_tiled.clear();
    for (QMdiSubWindow *sub : arrangeable(m_mdi))
        m_tiled.emplace_back(sub, sub->geometry());
}

bool BaseForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize) {
        // The viewport already has its new size when the event arrives. A loss in either direction
        // counts as shrinking, so going from 800 x 600 to 900 x 500 fits the children again, while
        // pure growth is just recorded. The first resize has no earlier size to compare with.
        const QSize now = m_mdi->viewport()->size();
        if (m_areaSize.isValid() && (now.width() < m_areaSize.width() ||
                                     now.height() < m_areaSize.height()))
            fitChildrenIntoArea();
        m_areaSize = now;
    }
    // The event is only watched, so the base class decides as usual whether it goes on.
    return QMainWindow::eventFilter(watched, event);
}

// Called when the area has shrunk. Windows still standing exactly as the last tiling left them are
// tiled again; otherwise each is fitted into the new area by itself.
void BaseForm::fitChildrenIntoArea()
{
    const auto subs = arrangeable(m_mdi);
    // The tiling counts as intact only if the number of windows is the same and each recorded one
    // still exists, is visible, is not minimised and has not moved or changed size. One window
    // dragged by a pixel makes it the user's own layout. The null test covers windows closed
    // since.
    const bool stillTiled =
        m_lastTile && !subs.empty() && subs.size() == m_tiled.size() &&
        std::all_of(m_tiled.begin(), m_tiled.end(), [](const auto &t) {
            return t.first && t.first->isVisible() && !t.first->isMinimized() &&
                   t.first->geometry() == t.second;
        });
    if (stillTiled) {
        (this->*m_lastTile)();
        return;
    }
    const QSize area = m_mdi->viewport()->size();
    m_places->setArranging(true);
    for (QMdiSubWindow *sub : subs) {
        // Maximised windows are skipped, since QMdiArea keeps them at the size of the area.
        if (!sub->isMaximized())
            sub->setGeometry(fittedInto(sub->geometry(), area));
    }
    m_places->setArranging(false);
}

void BaseForm::arrangeIcons()
{
    // Minimised windows in rows along the bottom edge, left to right.
    const QRect area = m_mdi->viewport()->rect();
    int x = 0;
    // y is the bottom edge of the current row and moves upwards by the tallest window in a row
    // when that row is full.
    int y = area.height();
    int rowHeight = 0;
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        // With an area 500 wide and 400 high and windows of 160 x 30, three go at x 0, 160 and 320
        // with their tops at 370. The fourth would end at 640, so it starts a row at 340. The test
        // for x > 0 lets a window wider than the area have a row to itself without leaving an
        // empty one below.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, size.height());
        sub->move(x, y - size.height());
        x += size.width();
    }
}

// Runs each time the menu is about to open, so the entries show the current titles, numbers and
// active window. The fixed commands stay; the old entries and their separator are replaced.
void BaseForm::rebuildWindowMenu()
{
    for (QAction *a : m_windowMenu->actions()) {
        // removeAction takes the action off the menu without destroying it, so it is deleted as
        // well; otherwise each opening would leave the old entries behind.
        if (std::find(m_windowCommands.begin(), m_windowCommands.end(), a) == m_windowCommands.end())
            m_windowMenu->removeAction(a), a->deleteLater();
    }
    const auto subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (subs.isEmpty())
        return;
    m_windowMenu->addSeparator();
    int number = 1;
    for (QMdiSubWindow *sub : subs) {
        // The first nine windows get their digit as access key; from 10 on the number is plain
        // text. The title is filled in last, so a %1 inside it is not mistaken for a placeholder.
        const QString text = number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(sub->windowTitle())
                                         : QStringLiteral("%1 %2").arg(number).arg(sub->windowTitle());
        QAction *a = m_windowMenu->addAction(text);
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        // The menu is rebuilt only when it opens and child windows delete themselves on closing,
        // so the entry holds a guarded pointer and does nothing if its window is gone.
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                m_mdi->setActiveSubWindow(sub);
        });
        ++number;
    }
}

void BaseForm::showOptions()
{
    // The dialog is declared outside the block so that it outlives the busy scope, which must have
    // ended before exec waits for the user.
    std::unique_ptr<OptSet> dialog;
    {
        BusyScope busy(m_reporter); // until the dialog has finished loading
        dialog = std::make_unique<OptSet>(m_state, m_reporter, this);
    }
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The encoding is stored before the windows are updated, so an index made from here on already
    // reads the sources with it.
    m_state.SourceEncoding = dialog->codeViewOptions().encoding;
    // Open windows take the change at once: code views get the new options, list windows refresh
    // their reference counts, and other children are left alone.
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (auto *view = qobject_cast<CodeSrcF *>(sub->widget()))
            view->applyOptions(dialog->codeViewOptions());
        else if (auto *list = qobject_cast<ListF *>(sub->widget()))
            list->refreshReferenceCounts();
}

void BaseForm::showVersion()
{
    Version dialog(this);
    dialog.exec();
}

void BaseForm::openHelp()
{
    openHelpFile(m_helpFile, m_reporter);
}

// The frame listens to its own signals here. The menu's openRequested shows the file dialog, while
// the panel's signal of the same name already carries a path and opens it directly.
void BaseForm::connectFileChoosers()
{
    connect(this, &BaseForm::openRequested, this, [this] { showOpenDialog(*this); });
    connect(this, &BaseForm::fileListShown, m_picture1, [this] { m_picture1->showDrive(); });
    connect(m_picture1, &FilePanel::openRequested, this,
            [this](const std::string &path) { OpenByExtension(*this, path, 0); });
    // Drops are taken from the moment the trigger fires; Qt delivers them as events.
    connect(this, &BaseForm::triggerFired, this, [this] { setAcceptDrops(true); });
}

// With references false it goes to a definition, which works in a code view only, and callees is
// ignored. With references true, callees chooses between the places that refer to a name and the
// procedures it calls.
void BaseForm::askIndex(bool references, bool callees)
{
    QWidget *active = m_mdi->activeSubWindow() ? m_mdi->activeSubWindow()->widget() : nullptr;
    if (auto *view = qobject_cast<CodeSrcF *>(active)) {
        if (!references) {
            view->requestDefinition();
            return;
        }
        // The procedure shown when the caret is on no name.
        std::string word = view->wordAtCursor();
        if (word.empty())
            word = view->currentName();
        if (!word.empty())
            showReferences(*this, view->path(), word, callees);
    } else if (auto *list = qobject_cast<ListF *>(active); list && references) {
        // A list window can have several names current; the first one is used, and with none
        // nothing is asked.
        const std::vector<std::string> names = list->currentNames();
        if (!names.empty())
            showReferences(*this, list->path(), names.front(), callees);
    }
}

void BaseForm::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag is accepted if it holds at least one local file. dragMoveEvent makes the same test,
    // so the answer does not change while the pointer moves over the window.
    if (!droppedLocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void BaseForm::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedLocalFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void BaseForm::dropEvent(QDropEvent *event)
{
    const std::vector<std::string> files = droppedLocalFiles(event->mimeData());
    if (files.empty())
        return; // a web address or text: nothing to open, nothing to say
    // Other things in a mixed drop are passed over, since the list holds just the local files.
    event->acceptProposedAction();
    openFiles(*this, files);
}

void BaseForm::closeEvent(QCloseEvent *event)
{
    // Children are not asked; the help viewer has nothing to release here.
    m_state.FindHistory.clear();
    // The shared state is emptied here, so nothing that runs after the close may count on the find
    // history, font names or procedure table.
    m_codeWindows.reset();
    m_state.FontNames.clear();
    m_state.procTable.clear();
    event->accept();
    // The event loop is ended explicitly, so it stops even if another top-level window is still
    // open.
    QCoreApplication::exit(0);
}

} // namespace tovrik
