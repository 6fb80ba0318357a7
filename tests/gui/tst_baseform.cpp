/*
 * Drives a real main window through its actions, menus and keys, then compares what the window,
 * its children, the program state and the clipboard hold. The window tests build a new Fixture for
 * each scenario, some from the text of a settings file, so children and options do not carry over.
 * Where the focus matters, children go in through addChild, which activates the child and focuses
 * its control. The help tests at the end need no window: they call the help functions directly
 * with temporary folders, small viewer commands and a recording reporter.
 */
#include "core/programstate.h"
#include "core/reporter.h"
#include "gui/frame/baseform.h"
#include "gui/app/help.h"
#include "gui/app/translations.h"
#include "tests/support/guisupport.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <fstream>
#include <memory>

using namespace tovrik;

namespace {

using NullReporter = test::RecordingReporter;

/// A main window started with its settings file in a scratch folder.
struct Fixture : test::MainWindowFixture
{
    // ini is the text of the settings file; left empty, the window starts without one.
    explicit Fixture(const std::string &ini = {}) : MainWindowFixture({}, ini) {}
    QAction *action(const char *name) const { return form->findChild<QAction *>(name); }
    /// Adds a child whose focused control is made by make.
    QMdiSubWindow *addChild(WindowKind kind, QWidget *control)
    {
        // The control sits in a plain widget, so the kind passed to addChildWindow is independent
        // of the control's class. Tests use this to pair a kind with a control of their choice.
        auto *w = new QWidget;
        auto *layout = new QVBoxLayout(w);
        layout->addWidget(control);
        QMdiSubWindow *sub = form->addChildWindow(w, kind);
        sub->show();
        // The child is activated before its control takes the focus, and the events are processed
        // last, so that both changes have taken effect when the caller triggers an action.
        form->mdiArea()->setActiveSubWindow(sub);
        control->setFocus();
        QCoreApplication::processEvents();
        return sub;
    }
    std::vector<QString> enabledEditItems()
    {
        // The enabled states are refreshed only by this call here. A new window starts with the
        // first five items enabled, so without the call the result would not tell what the active
        // child allows.
        form->updateEditMenu();
        std::vector<QString> out;
        for (const char *n : {"M_Undo", "M_Cut", "M_Copy", "M_Paste", "M_SelectAll", "M_Sort"}) {
            if (action(n)->isEnabled())
                out.push_back(n);
        }
        return out;
    }
};

} // namespace

class TestBaseForm : public QObject
{
    Q_OBJECT

private slots:
    void startsWithDefaultsWhenThereIsNoSettingsFile()
    {
        Fixture f;
        QCOMPARE(f.form->windowTitle(), QString::fromUtf8("RA Vuvu Zezu とぶりくV2"));
        QVERIFY(qobject_cast<QMdiArea *>(f.form->centralWidget()) != nullptr);
        OptionSettings defaults;
        // The font index depends on the fonts installed on the machine, so it is copied over
        // before the structs are compared; the other options must equal their built-in defaults.
        defaults.UseFontName = f.state.options.UseFontName; // the fixed-pitch default below
        QVERIFY(f.state.options == defaults);
        QVERIFY(f.state.options.Header && f.state.options.OutputDev);
        QCOMPARE(f.state.options.UseFontSize, 9);
        QCOMPARE(f.form->codeWindows().upperBound(), 1);
        QVERIFY(!f.form->codeWindows().isUsed(1));
        // The history starts with one empty string, not as an empty list.
        QCOMPARE(f.state.FindHistory, std::vector<std::string>{std::string()});
        QVERIFY(f.state.FontNames.size() >= 2);
        QVERIFY(f.reporter.messages.empty());
    }

    void sizesToFiveSixthsAndFourFifthsAndCentres()
    {
        Fixture f;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The division comes first and drops the remainder, so the order matters: a width of 1024
        // gives 170 * 5 = 850, whereas 1024 * 5 / 6 would give 853.
        QCOMPARE(f.form->width(), screen.width() / 6 * 5);
        QCOMPARE(f.form->height(), screen.height() / 5 * 4);
        QCOMPARE(f.form->x(), screen.x() + (screen.width() - f.form->width()) / 2);
    }

    void measuresThePrinterWithoutZeros()
    {
        Fixture f;
        const PrinterMetrics &m = f.state.printer;
        // The character sizes are divisors in the checks below, so they are tested for zero first.
        QVERIFY(m.PageWidth > 0 && m.PageHeight > 0 && m.CharWidth > 0 && m.CharHeight > 0);
        // A 9-point cell is far smaller than a page, whatever the printer.
        QVERIFY(m.PageWidth / m.CharWidth > 40);
        QVERIFY(m.PageHeight / m.CharHeight > 40);
    }

    void firstStartTakesTheFixedPitchFontAStoredIndexStays()
    {
        const std::string gothic = "ＭＳ ゴシック";
        // Compares by name because the position of a font in the list differs between machines.
        auto shownFont = [](const Fixture &f) {
            return f.state.FontNames[static_cast<std::size_t>(f.state.options.UseFontName)];
        };
        {
            Fixture f; // no settings file
            QCOMPARE(shownFont(f), gothic);
        }
        {
            // A settings file without a font still gets the default font, while the option it does
            // name is taken over.
            Fixture f("[Option]\r\nHeader=0\r\n"); // names no font
            QCOMPARE(shownFont(f), gothic);
            QVERIFY(!f.state.options.Header);
        }
        {
            Fixture f("[Option]\r\nUseFontName=\r\n"); // an empty value names none either
            QCOMPARE(shownFont(f), gothic);
        }
        {
            // A stored 0 is a real choice of the first font and must not be mistaken for a missing
            // value.
            Fixture f("[Option]\r\nUseFontName=0\r\n");
            QCOMPARE(int(f.state.options.UseFontName), 0);
        }
    }

    void clampsAStoredFontIndexToTheFontList()
    {
        // An index past the end becomes the last one, not the first-start default: with 12 fonts,
        // 999 becomes 11.
        Fixture f("[Option]\r\nUseFontName=999\r\n");
        QCOMPARE(int(f.state.options.UseFontName), int(f.state.FontNames.size()) - 1);
    }

    void menuBarHasEveryItemWithItsCaptionAndShortcut()
    {
        Fixture f;
        struct Item
        {
            const char *name;
            const char *caption;
            const char *shortcut;
            bool enabled;
        };
        // These are the states right after the start, with no child open and before updateEditMenu
        // has run. That is why the edit items other than M_Sort are expected to be enabled here.
        const Item items[] = {
            {"M_Open", "ファイルを開く(&O)", "", true},
            {"M_End", "終了", "", true},
            {"M_Undo", "アンドゥ(&U)", "Ctrl+Z", true},
            {"M_Cut", "切り取り(&X)", "Ctrl+X", true},
            {"M_Copy", "コピー(&C)", "Ctrl+C", true},
            {"M_Paste", "貼り付け(&P)", "Ctrl+V", true},
            {"M_SelectAll", "全て選択(&A)", "Ctrl+S", true},
            {"M_Sort", "ソート(&S)", "", false},
            {"M_Kankyo", "動作環境(&K)", "", true},
            {"M_FListShow", "ﾌｧｲﾙﾘｽﾄを常に表示", "", true},
            {"M_Cascade", "重ねて表示(&C)", "", true},
            {"M_TileH", "横に並べて表示(&H)", "", true},
            {"M_TileV", "縦に並べて表示(&T)", "", true},
            {"M_Arrange", "アイコンの整列(&A)", "", true},
            {"M_HelpIndex", "目次(&C)", "", false},
            {"M_HelpOnHelp", "ヘルプの使い方(&H)", "", false},
            {"M_Version", "バージョン(&V)", "", true},
        };
        for (const Item &i : items) {
            QAction *a = f.action(i.name);
            // Stops at a missing action, naming it, before the pointer is used.
            QVERIFY2(a, i.name);
            QCOMPARE(a->text(), QString::fromUtf8(i.caption));
            // An empty string gives an empty key sequence, so items listed without a shortcut are
            // checked to have none.
            QCOMPARE(a->shortcut(), QKeySequence(QString::fromUtf8(i.shortcut)));
            QCOMPARE(a->isEnabled(), i.enabled);
        }
        QVERIFY(!f.action("M_FListShow")->isChecked());
        QStringList menus;
        // Name and caption are joined so that one comparison covers both, along with the order of
        // the menus.
        for (QAction *a : f.form->menuBar()->actions())
            menus << a->objectName() + "=" + a->text();
        QCOMPARE(menus, QStringList({QString::fromUtf8("M_File=ファイル(&F)"),
                                     QString::fromUtf8("M_Edit=編集(&E)"),
                                     QString::fromUtf8("M_Option=オプション(&O)"),
                                     QString::fromUtf8("M_Window=ウィンドウ(&W)"),
                                     QString::fromUtf8("M_Help=ヘルプ(&h)")}));
        for (const char *sep : {"M_Sep1", "M_Sep2", "M_Sep3", "M_Sep4", "M_Sep5"}) {
            QAction *s = f.action(sep);
            QVERIFY2(s && s->isSeparator(), sep);
        }
    }

    void editMenuFollowsTheActiveChildsKind()
    {
        using Items = std::vector<QString>;
        {
            Fixture f;
            QCOMPARE(f.enabledEditItems(), Items{});
        }
        {
            Fixture f;
            f.addChild(WindowKind::ListF, new QListWidget);
            QCOMPARE(f.enabledEditItems(), (Items{"M_SelectAll", "M_Sort"}));
        }
        {
            Fixture f;
            f.addChild(WindowKind::CodeSrcF, new QPlainTextEdit);
            QCOMPARE(f.enabledEditItems(),
                     (Items{"M_Undo", "M_Cut", "M_Copy", "M_Paste", "M_SelectAll"}));
        }
        {
            Fixture f;
            // A child of kind None offers select-all only, although a line edit could handle cut,
            // copy and paste itself.
            f.addChild(WindowKind::None, new QLineEdit);
            QCOMPARE(f.enabledEditItems(), (Items{"M_SelectAll"}));
        }
    }

    void copyCutPasteActOnTextBoxesOnly()
    {
        Fixture f;
        auto *text = new QPlainTextEdit("abc def");
        f.addChild(WindowKind::CodeSrcF, text);
        QTextCursor c = text->textCursor();
        // The anchor is set at 4 and the cursor moved to 7, which selects "def". After the cut the
        // cursor stays at 4, so the paste lands behind "abc ", and a single undo takes back the
        // whole paste.
        c.setPosition(4);
        c.setPosition(7, QTextCursor::KeepAnchor);
        text->setTextCursor(c);
        f.action("M_Copy")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("def"));
        f.action("M_Cut")->trigger();
        QCOMPARE(text->toPlainText(), QString("abc "));
        QGuiApplication::clipboard()->setText("xyz");
        f.action("M_Paste")->trigger();
        QCOMPARE(text->toPlainText(), QString("abc xyz"));
        f.action("M_Undo")->trigger();
        QCOMPARE(text->toPlainText(), QString("abc "));

        // The combo box has a full selection in its line edit and the same window kind as the text
        // box before, so only the class of the control can make the difference. "untouched" would
        // be overwritten by either action.
        auto *combo = new QComboBox;
        combo->setEditable(true);
        combo->setEditText("combo text");
        combo->lineEdit()->selectAll();
        f.addChild(WindowKind::CodeSrcF, combo);
        QGuiApplication::clipboard()->setText("untouched");
        f.action("M_Copy")->trigger();
        f.action("M_Cut")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("untouched"));
        QCOMPARE(combo->currentText(), QString("combo text"));
    }

    void selectAllSelectsTheListOrTheText()
    {
        Fixture f;
        auto *list = new QListWidget;
        // In single-selection mode the list could not hold three selected rows.
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->addItems({"a", "b", "c"});
        f.addChild(WindowKind::ListF, list);
        f.action("M_SelectAll")->trigger();
        QCOMPARE(list->selectedItems().size(), 3);

        auto *text = new QPlainTextEdit("whole text");
        // The new child takes over the focus, so the same action now has to reach the text instead
        // of the list.
        f.addChild(WindowKind::CodeSrcF, text);
        f.action("M_SelectAll")->trigger();
        QCOMPARE(text->textCursor().selectedText(), QString("whole text"));
    }

    void fileListItemTogglesThePanel()
    {
        Fixture f;
        QAction *show = f.action("M_FListShow");
        auto *panel = f.form->findChild<QWidget *>("Picture1");
        QVERIFY(panel);
        QVERIFY(!panel->isVisible());
        show->trigger();
        QVERIFY(show->isChecked());
        // A widget counts as visible in Qt only while its parents are shown too, so this also
        // relies on the fixture showing the main window.
        QVERIFY(panel->isVisible());
        show->trigger();
        QVERIFY(!show->isChecked());
        QVERIFY(!panel->isVisible());
    }

    void tilesAndArranges()
    {
        Fixture f;
        QMdiSubWindow *a = f.addChild(WindowKind::None, new QLineEdit);
        // b is both the list and the active window, and tiling gives it the first half, although a
        // was added earlier.
        QMdiSubWindow *b = f.addChild(WindowKind::ListF, new QListWidget);
        const QRect area = f.form->mdiArea()->viewport()->rect();
        f.action("M_TileH")->trigger();
        QCOMPARE(b->geometry(), QRect(0, 0, area.width(), area.height() / 2));
        QCOMPARE(a->geometry().top(), area.height() / 2);
        f.action("M_TileV")->trigger();
        QCOMPARE(b->geometry(), QRect(0, 0, area.width() / 2, area.height()));
        QCOMPARE(a->geometry().left(), area.width() / 2);

        a->showMinimized();
        b->showMinimized();
        f.action("M_Arrange")->trigger();
        // QRect's bottom is the last row inside the rectangle, hence the height less one. The
        // icons line up from the left in the order the windows were added, a before b.
        QCOMPARE(a->geometry().bottom(), area.height() - 1);
        QCOMPARE(a->x(), 0);
        QCOMPARE(b->x(), a->width());
    }

    void cascadeKeepsEveryWindowLargeTheListFirst()
    {
        for (int n : {2, 6}) {
            Fixture f;
            std::vector<QMdiSubWindow *> order; // as cascade places them
            for (int i = 0; i < n; ++i) {
                auto *w = new QWidget;
                w->resize(300, 150);
                // The list is created in the middle but expected in front. With n = 6 it is window
                // 3, so the expected order is 3, 0, 1, 2, 4, 5.
                const bool list = i == n / 2;
                QMdiSubWindow *sub =
                    f.form->addChildWindow(w, list ? WindowKind::ListF : WindowKind::None);
                sub->show();
                order.insert(list ? order.begin() : order.end(), sub);
            }
            // Taken before cascading, as the size below which no window may shrink.
            const QSize design = order[0]->size();
            // Cascading has to restore a maximised window first, or its position and size would
            // not fit the checks below.
            order[1]->showMaximized();
            f.action("M_Cascade")->trigger();
            const QSize area = f.form->mdiArea()->viewport()->size();
            // The inner widget's top edge is the height of the title bar with the frame, and that
            // is how far each window is moved from the one before.
            const int step = order[0]->widget()->geometry().top();
            QVERIFY(step > 0);
            for (int k = 0; k < n; ++k) {
                QCOMPARE(order[k]->pos(), QPoint(k * step, k * step));
                // All windows share one size: the area less one step for each of the n - 1 shifts.
                // With six windows the last starts at 5 steps and is 5 steps smaller than the
                // area, so it ends exactly at the area's corner.
                QCOMPARE(order[k]->size(), area - QSize(step, step) * (n - 1));
                QVERIFY(order[k]->width() >= design.width());
                QVERIFY(order[k]->height() >= design.height());
            }
            QCOMPARE(f.form->mdiArea()->activeSubWindow(), order.back());
        }
    }

    void cascadeStartsAgainAtTheCornerWhenTheAreaIsFull()
    {
        Fixture f;
        const QSize area = f.form->mdiArea()->viewport()->size();
        // A first window tells the title bar's height and the frame's extent.
        auto *probe = new QWidget;
        QMdiSubWindow *first = f.form->addChildWindow(probe);
        first->show();
        const int step = probe->geometry().top();
        const QSize frame = first->size() - probe->size();
        // The probe must be gone before cascading, or it would take a place of its own and shift
        // the other six.
        delete first;
        std::vector<QMdiSubWindow *> subs;
        for (int i = 0; i < 6; ++i) {
            auto *w = new QWidget;
            // Room for three steps of a window this large, not for six.
            w->resize(area - QSize(step, step) * 2 - frame);
            subs.push_back(f.form->addChildWindow(w));
            subs.back()->show();
        }
        f.action("M_Cascade")->trigger();
        for (int i = 0; i < 6; ++i) {
            // Each window is two steps smaller than the area, so offsets of 0, 1 and 2 steps fit
            // and a third would stick out. Windows 0 to 5 therefore land at 0, 1, 2, 0, 1 and 2
            // steps.
            QCOMPARE(subs[i]->pos(), QPoint(i % 3 * step, i % 3 * step));
            QCOMPARE(subs[i]->size(), area - QSize(step, step) * 2);
        }
    }

    void keysMoveBetweenAndCloseTheChildren()
    {
        Fixture f;
        std::vector<QMdiSubWindow *> subs;
        std::vector<QPlainTextEdit *> texts;
        for (int i = 0; i < 3; ++i) {
            texts.push_back(new QPlainTextEdit);
            subs.push_back(f.addChild(WindowKind::CodeSrcF, texts.back()));
        }
        QMdiArea *mdi = f.form->mdiArea();
        QCOMPARE(mdi->activeSubWindow(), subs[2]);
        auto press = [&](QKeyCombination keys) {
            // Keys go to the focused widget, as they do when typed, so the shortcut has to work
            // from inside a child's text box. The target is looked up on each press because the
            // previous one may have moved the focus.
            QWidget *target = QApplication::focusWidget();
            QVERIFY(target);
            QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
            QCoreApplication::processEvents();
        };
        // The last child is active, so moving forward wraps round to the first.
        press(Qt::CTRL | Qt::Key_Tab);
        QCOMPARE(mdi->activeSubWindow(), subs[0]);
        press(Qt::CTRL | Qt::Key_Tab);
        QCOMPARE(mdi->activeSubWindow(), subs[1]);
        // Qt reports Tab with Shift held as Key_Backtab, so that is the key to send.
        press(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab);
        QCOMPARE(mdi->activeSubWindow(), subs[0]);
        // The guarded pointer turns null once the window is deleted. Deletion may wait for the
        // event loop, so the check after Ctrl+F4 retries before the remaining windows are counted.
        const QPointer<QMdiSubWindow> closed = subs[0];
        press(Qt::CTRL | Qt::Key_F4);
        QTRY_VERIFY(closed.isNull());
        QCOMPARE(mdi->subWindowList().size(), 2);
    }

    void windowMenuListsTheChildren()
    {
        Fixture f;
        f.addChild(WindowKind::None, new QLineEdit)->setWindowTitle("first");
        f.addChild(WindowKind::None, new QLineEdit)->setWindowTitle("second");
        auto *menu = f.form->findChild<QMenu *>("M_Window");
        // The menu is never opened here, so the signal that refreshes its window list is sent by
        // hand.
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                texts << a->text();
        }
        // Skips the four fixed items for cascading, tiling and arranging. What follows is the
        // window list, numbered from 1 with the digit as the access key.
        QCOMPARE(texts.mid(4), QStringList({"&1 first", "&2 second"}));
        emit menu->aboutToShow();
        // Four fixed items, one separator and two windows make 7; appending on the second signal
        // would give more.
        QCOMPARE(menu->actions().size(), 7); // rebuilt, not appended
    }

    void qtsOwnTextsAreJapanese()
    {
        // translate returns the source text when it finds no translation, so a missing entry would
        // show up below as "&Yes" or "&No".
        QVERIFY(installQtJapanese(*QCoreApplication::instance()));
        // The standard buttons of the overwrite question.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString("はい(&Y)"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&No"), QString("いいえ(&N)"));
    }

    void helpPathHasOneSeparator()
    {
        QCOMPARE(helpFilePath("/opt/tovrik"), QString("/opt/tovrik/Tovrik.html"));
        // The root folder already ends in a slash, so joining without a check would give two.
        QCOMPARE(helpFilePath("/"), QString("/Tovrik.html"));
        NullReporter r;
        openHelpFile("/nonexistent/Tovrik.html", r);
        QCOMPARE(r.messages.size(), std::size_t{1});
    }

    void helpIsFoundBesideTheProgramOrWhereItIsInstalled()
    {
        // The files appear one after the other to show the priority: with neither present the path
        // beside the program is returned, then the installed copy is found, and once both exist
        // the one beside the program wins. Empty files are enough, as only their presence matters.
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("bin");
        QDir(dir.path()).mkpath("share/tovrik");
        const QString bin = dir.path() + "/bin";
        QCOMPARE(locateHelpFile(bin), bin + "/Tovrik.html"); // neither: where it is looked for
        QFile(dir.path() + "/share/tovrik/Tovrik.html").open(QIODevice::WriteOnly);
        QCOMPARE(locateHelpFile(bin), dir.path() + "/share/tovrik/Tovrik.html");
        QFile(bin + "/Tovrik.html").open(QIODevice::WriteOnly);
        QCOMPARE(locateHelpFile(bin), bin + "/Tovrik.html");
    }

    void helpSaysWhenNoProgramCanShowTheManual()
    {
        // Both messages end in the same words, so the longer ending is needed to tell a missing
        // viewer from a missing manual.
        const std::string noViewer = "を表示するプログラムが見つかりません.";
        NullReporter r;
        // The viewer given here would succeed, so the missing manual is the only thing left to
        // report.
        openHelpFile("/nonexistent/Tovrik.html", r, QStringLiteral("true"));
        QCOMPARE(r.messages.size(), std::size_t{1});
        QVERIFY(r.messages[0].text.ends_with("が見つかりません."));
        QVERIFY(!r.messages[0].text.ends_with(noViewer));

        QTemporaryDir dir;
        const QString manual = helpFilePath(dir.path());
        QVERIFY(QFile(manual).open(QIODevice::WriteOnly));
        struct Case
        {
            QString viewer;
            bool complains;
        };
        // The commands true and false ignore their arguments and exit with 0 and 1, so they act as
        // a viewer that succeeds and one that fails, without opening anything.
        const Case cases[] = {
            {QString(), true},                               // no opener installed
            {dir.filePath("missing-opener"), true},          // cannot be started
            {QStandardPaths::findExecutable("false"), true}, // finds nothing to show it
            {QStandardPaths::findExecutable("true"), false}, // shows it
        };
        for (const Case &c : cases) {
            // Cleared for each case, so that the count below belongs to this viewer alone.
            r.messages.clear();
            const QPointer<QProcess> process = openHelpFile(manual, r, c.viewer);
            // A viewer's failure is known only after it has ended, so the messages are counted
            // once the process object is gone.
            QTRY_VERIFY(process.isNull());
            QCOMPARE(r.messages.size(), std::size_t(c.complains ? 1 : 0));
            if (c.complains)
                QVERIFY(r.messages[0].text.ends_with(noViewer));
        }
    }
};

QTEST_MAIN(TestBaseForm)
#include "tst_baseform.moc"
