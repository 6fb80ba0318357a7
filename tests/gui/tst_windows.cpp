// Windows as a person meets them on a large screen: legible lines, sizes that fit the
// document area and are remembered, keys where they are expected.

#include "core/programstate.h"
#include "core/project/filekinds.h"
#include "core/reporter.h"
#include "core/text/errors.h"
#include "core/settings/settingsfile.h"
#include "core/source/proctable.h"
#include "gui/app/savedialog.h"
#include "gui/app/text.h"
#include "gui/dialogs/abort.h"
#include "gui/dialogs/fileread.h"
#include "gui/dialogs/filenameinputbox.h"
#include "gui/files/filepanel.h"
#include "gui/frame/baseform.h"
#include "gui/frame/children.h"
#include "gui/frame/opener.h"
#include "gui/frame/places.h"
#include "gui/project/projectdata.h"
#include "gui/project/projectlist.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"
#include "tests/support/guisupport.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QListWidget>
#include <QTreeWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

using namespace tovrik;

namespace {

struct Fixture : test::MainWindowFixture
{
    explicit Fixture(const std::string &ini = "[Option]\nProcSort=0\n")
        : MainWindowFixture({1200, 900}, ini)
    {
    }
    std::string write(const char *name, const std::string &bytes)
    {
        return test::writeFile(dir.path().toStdString(), name, bytes);
    }
    /// A VB3 project of count modules, each file written too.
    std::string writeProject(const char *name, int count)
    {
        std::string mak;
        for (int i = 0; i < count; ++i) {
            const std::string module = "MOD" + std::to_string(i) + ".BAS";
            write(module.c_str(), "Sub P" + std::to_string(i) + "()\r\nEnd Sub\r\n");
            mak += module + "\r\n";
        }
        return write(name, mak);
    }
    QMdiSubWindow *subOf(QWidget *w) const { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }
};

/// Ink (pixels that are not near white) in the lower half of rect of image: where an
/// underscore lies and capitals do not reach.
int lowerInk(const QImage &image, const QRect &rect)
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top() + r.height() / 2; y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 220)
                ++n;
        }
    }
    return n;
}

/// Whether an underscore in row's text leaves ink inside the row's own box of list, as the
/// list paints it: the same row with a space in its place must show less.
bool underscoreShows(QAbstractItemView *view, const QModelIndex &index)
{
    view->setCurrentIndex({}); // no highlight to count as ink
    view->clearSelection();
    QAbstractItemModel *model = view->model();
    const QString text = index.data().toString();
    const QRect box = view->visualRect(index);
    const int with = lowerInk(view->viewport()->grab().toImage(), box);
    model->setData(index, QString(text).replace('_', ' '));
    const int without = lowerInk(view->viewport()->grab().toImage(), box);
    model->setData(index, text);
    return with > without;
}

/// The project window's member list and the member shown at row under its first heading.
QTreeWidget *memberTree(BaseForm &form)
{
    return projectListWindow(form)->findChild<QTreeWidget *>("VBFileList");
}

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt's own settings would land here if anything wrote them.
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toLocal8Bit());
    }

    void cleanupTestCase()
    {
        QVERIFY(QDir(m_home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden,
                                              QDir::Name).isEmpty());
    }
    void underscoresShowInEveryListAndTextView()
    {
        Fixture f;
        const std::string path = f.write("m.bas", "Global Const CF_LINK = 1\r\n"
                                                  "Sub A_B()\r\nEnd Sub\r\n");
        OpenByExtension(*f.form, path, 0);
        QVERIFY(listWindow(*f.form));
        QListWidget *list1 = listWindow(*f.form)->findChild<QListWidget *>("List1");
        list1->item(1)->setText("Sub CF_LINK_A");
        QVERIFY(underscoreShows(list1, list1->model()->index(1, 0)));

        CodeSrcF *view = openCodeWindow(*f.form, path, {std::string(kDeclareSectionName)}, 0);
        QVERIFY(view);
        auto *text = view->findChild<QPlainTextEdit *>("Text1");
        QVERIFY(text->toPlainText().startsWith("Global Const CF_LINK"));
        // The first line's box, and the line under it repainted alone, as when the caret
        // moves there: the underscore must be inside its own line to survive.
        const QRect caret = text->cursorRect(QTextCursor(text->document()->firstBlock()));
        const QRect line(0, caret.top(), text->viewport()->width(), caret.height());
        const auto inkOfFirstLine = [&] {
            QImage image = text->viewport()->grab().toImage();
            QPainter painter(&image);
            const QRect below = line.translated(0, line.height());
            text->viewport()->render(&painter, below.topLeft(), QRegion(below));
            painter.end();
            return lowerInk(image, line);
        };
        const int with = inkOfFirstLine();
        text->setPlainText("Global Const CF LINK = 1");
        QVERIFY(with > inkOfFirstLine());

        OpenByExtension(*f.form, test::fixture("projects/vb3/SAMPLE3.MAK"), 0);
        QTreeWidget *members = memberTree(*f.form);
        QVERIFY(members->topLevelItemCount() > 0);
        QTreeWidgetItem *first = members->topLevelItem(0)->child(0);
        first->setText(0, "A_PILOT.BAS");
        QVERIFY(underscoreShows(members, members->indexFromItem(first)));
    }

    void aMinimisedListWindowIsRestoredForTheNextFile()
    {
        Fixture f;
        OpenByExtension(*f.form, f.write("a.bas", "Sub A()\r\nEnd Sub\r\n"), 0);
        QMdiSubWindow *sub = f.subOf(listWindow(*f.form));
        sub->showMinimized();
        QVERIFY(sub->isMinimized());
        OpenByExtension(*f.form, f.write("b.bas", "Sub B()\r\nEnd Sub\r\n"), 0);
        QCOMPARE(f.subOf(listWindow(*f.form)), sub);
        QVERIFY(!sub->isMinimized());
        QCOMPARE(f.form->mdiArea()->activeSubWindow(), sub);
    }

    void enterOpensFromTheNameBoxAndTheMemberList()
    {
        Fixture f;
        const std::string path = f.write("a.bas", "Sub A()\r\nEnd Sub\r\n");
        FileRead *dialog = showOpenDialog(*f.form);
        auto *name = dialog->findChild<QLineEdit *>("FileName");
        name->setText(QString::fromStdString(path));
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(listWindow(*f.form));
        QCOMPARE(listWindow(*f.form)->path(), path);

        OpenByExtension(*f.form, f.writeProject("p.mak", 3), 0);
        QVERIFY(projectListWindow(*f.form)->selectMember(2));
        QTest::keyClick(memberTree(*f.form), Qt::Key_Enter);
        QCOMPARE(listWindow(*f.form)->path(), f.dir.path().toStdString() + "/MOD2.BAS");
    }

    void aNewProjectStartsAtItsTop()
    {
        Fixture f;
        OpenByExtension(*f.form, f.writeProject("big.mak", 80), 0);
        ProjectList *project = projectListWindow(*f.form);
        QTreeWidget *members = memberTree(*f.form);
        QCOMPARE(project->currentMember(), std::optional<std::size_t>(0));
        QVERIFY(project->selectMember(79));
        members->scrollToBottom();
        QVERIFY(members->verticalScrollBar()->value() > 0);
        OpenByExtension(*f.form, f.writeProject("other.mak", 70), 0);
        QCOMPARE(members->verticalScrollBar()->value(), 0);
        QCOMPARE(project->currentMember(), std::optional<std::size_t>(0));
    }

    void theCancelBoxKeepsBothEndsOfALongName()
    {
        ProgramState state;
        Abort box(state, 3);
        const QString name = "enepma12RunFinalOutputOfTheMonthlyReportForEveryBranch";
        box.showProgress(&name, 1);
        auto *label = box.findChild<QLabel *>("Process");
        const QString shown = label->text();
        QVERIFY(shown.size() < name.size());
        QVERIFY2(shown.startsWith(name.left(4)), qPrintable(shown));
        QVERIFY2(shown.endsWith(name.right(4)), qPrintable(shown));
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
        QCOMPARE(label->toolTip(), name);
        const QString shortName = "Main";
        box.showProgress(&shortName, 2);
        QCOMPARE(label->text(), shortName);
    }

    void theFilePanelIsShownAgainAtTheNextStart()
    {
        std::string settings;
        {
            Fixture f;
            settings = f.state.SettingsPath;
            auto *show = f.form->findChild<QAction *>("M_FListShow");
            QVERIFY(!show->isChecked());
            show->trigger();
            QCOMPARE(readOwnSetting(settings, kWindowsSection, "FileListShow"), "1");
            // Started again with the same file: the panel is there, showing the folder the
            // program started in, which stays current for files named relative to it.
            const QString before = QDir::currentPath();
            QDir::setCurrent(f.dir.path());
            BaseForm again(f.state, f.reporter);
            QCOMPARE(QDir::currentPath(), f.dir.path());
            QCOMPARE(again.findChild<QLineEdit *>("DirName")->text(), f.dir.path());
            QDir::setCurrent(before);
            QVERIFY(again.findChild<QAction *>("M_FListShow")->isChecked());
            QVERIFY(!again.findChild<QDockWidget *>("Picture1Dock")->isHidden());
            again.findChild<QAction *>("M_FListShow")->trigger();
            QCOMPARE(readOwnSetting(settings, kWindowsSection, "FileListShow"), "0");
            // The options keep their keys and values.
            QCOMPARE(readOwnSetting(settings, kOptionSection, "ProcSort"), "0");
        }
    }

    void aBinaryFileWithASourcesNameIsRefused()
    {
        Fixture f;
        std::string bytes = "MZ\x90";
        bytes += std::string(3, '\0') + "\x04" + std::string(200, '\xFF');
        const std::string path = f.write("bin.frm", bytes);
        OpenByExtension(*f.form, path, 0);
        QVERIFY(!listWindow(*f.form));
        QCOMPARE(f.reporter.messages.size(), std::size_t{1});
        QCOMPARE(f.reporter.messages[0].text, withPathLine(kNotSourceText, path));
    }

    void theSaveNameBoxSaysWhereANameLandsAndBrowses()
    {
        QTemporaryDir work;
        const QString before = QDir::currentPath();
        QDir::setCurrent(work.path());
        ProgramState state;
        state.SettingsPath = (work.path() + "/TOVRIK.INI").toStdString();
        FileNameInputBox box(state);
        auto *text = box.findChild<QLineEdit *>("Text1");
        auto *folder = box.findChild<QLabel *>("LabelFolder");
        text->setText("out.txt");
        QCOMPARE(folder->text(), "保存先: " + QDir(work.path()).canonicalPath());
        text->setText("sub/out.txt");
        QCOMPARE(folder->text(), "保存先: " + QDir(work.path()).canonicalPath() + "/sub");
        text->setText("/srv/lists/out.txt");
        QCOMPARE(folder->text(), QString("保存先: /srv/lists"));

        // 参照...: Qt's own dialog, whose choice lands in the box.
        const QString chosen = work.path() + "/chosen.txt";
        bool sawDialog = false;
        QTimer::singleShot(0, &box, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible()) {
                    sawDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
                    dialog->selectFile(chosen);
                    QMetaObject::invokeMethod(dialog, "accept");
                }
            }
        });
        text->clear();
        QTest::mouseClick(box.findChild<QPushButton *>("Cmd_Browse"), Qt::LeftButton);
        QVERIFY(sawDialog);
        QCOMPARE(text->text(), chosen);
        box.done(QDialog::Accepted);
        QCOMPARE(state.EnteredFileName, chosen.toStdString());
        // The next listing's save dialog starts there.
        QCOMPARE(lastListingFolder(state), work.path().toStdString());
        QCOMPARE(listingStart(state, "listing.pdf"), work.path() + "/listing.pdf");
        QDir::setCurrent(before);
    }

    void typedLettersJumpToTheNextEntryStartingWithThem()
    {
        Fixture f;
        for (const char *folder : {"alpha", "beta", "bravo", "charlie"})
            QVERIFY(QDir(f.dir.path()).mkdir(folder));
        for (const char *file : {"a.bas", "b1.bas", "b2.bas", "c.frm"})
            f.write(file, "Sub A()\r\nEnd Sub\r\n");
        FileRead *dialog = showOpenDialog(*f.form);
        QVERIFY(dialog->changeFolder(f.dir.path().toStdString()));
        auto *dirs = dialog->findChild<QListWidget *>("Dir1");
        auto *files = dialog->findChild<QListWidget *>("File1");
        const auto current = [](QListWidget *list) {
            return list->currentItem() ? list->currentItem()->text().trimmed() : QString();
        };
        dirs->setFocus();
        QTest::keyClicks(dirs, "b");
        QCOMPARE(current(dirs), QString("beta"));
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(dirs, "b");
        QCOMPARE(current(dirs), QString("bravo"));
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(dirs, "ch");
        QCOMPARE(current(dirs), QString("charlie"));

        files->setFocus();
        QTest::keyClicks(files, "b");
        QCOMPARE(current(files), QString("b1.bas"));
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(files, "c");
        QCOMPARE(current(files), QString("c.frm"));
    }

    void windowsOpenAtAShareOfTheAreaAndWhereTheyWereLeft()
    {
        Fixture f;
        const QSize area = f.form->mdiArea()->viewport()->size();
        const std::string path = f.write("a.bas", "Sub A()\r\nEnd Sub\r\nSub B()\r\nEnd Sub\r\n");
        OpenByExtension(*f.form, path, 0);
        QMdiSubWindow *list = f.subOf(listWindow(*f.form));
        // The design size is the floor.
        const QSize design = list->property("designSize").toSize();
        QCOMPARE(list->geometry(),
                 QRect(0, 0, std::max(area.width() / 3, design.width()), area.height()));
        CodeSrcF *view = openCodeWindow(*f.form, path, {"A", "B"}, 0);
        QCOMPARE(f.subOf(view)->geometry(),
                 QRect(area.width() / 3, 0, area.width() - area.width() / 3, area.height()));

        // Moved and sized by hand: the next list window opens there, also after a restart.
        const QRect chosen(40, 30, 500, 600);
        list->setGeometry(chosen);
        f.form->places().save();
        QCOMPARE(readOwnSetting(f.state.SettingsPath, kWindowsSection, "ListPlace"),
                 "40,30,500,600");
        list->close();
        QVERIFY(!listWindow(*f.form));
        OpenByExtension(*f.form, path, 0);
        QCOMPARE(f.subOf(listWindow(*f.form))->geometry(), chosen);

        // A place bigger than the area now is fitted into it; the design size is the floor.
        QVERIFY(writeOwnSetting(f.state.SettingsPath, kWindowsSection, "ListPlace",
                                "900,800,5000,50") == 0);
        f.subOf(listWindow(*f.form))->close();
        OpenByExtension(*f.form, path, 0);
        const QRect fitted = f.subOf(listWindow(*f.form))->geometry();
        QVERIFY(QRect(QPoint(0, 0), area).contains(fitted));
        QCOMPARE(fitted.width(), area.width());
        QVERIFY(fitted.height() >= 200);
    }

    void windowsFollowTheAreaWhenThePanelTakesItsTop()
    {
        Fixture f;
        const std::string path = f.write("a.bas", "Sub A()\r\nEnd Sub\r\nSub B()\r\nEnd Sub\r\n");
        OpenByExtension(*f.form, path, 0);
        openCodeWindow(*f.form, path, {"A", "B"}, 0);
        openCodeWindow(*f.form, path, {"A", "B"}, 1);
        QWidget *viewport = f.form->mdiArea()->viewport();
        const auto allInside = [&] {
            for (QMdiSubWindow *sub : f.form->mdiArea()->subWindowList()) {
                if (!viewport->rect().contains(sub->geometry()))
                    return false;
            }
            return true;
        };
        const int fullHeight = viewport->height();
        f.form->findChild<QAction *>("M_FListShow")->trigger();
        QCoreApplication::processEvents();
        QVERIFY(viewport->height() < fullHeight);
        QVERIFY(allInside());

        // Tiled, then the panel again: tiled anew in the smaller area.
        f.form->findChild<QAction *>("M_FListShow")->trigger();
        QCoreApplication::processEvents();
        f.form->findChild<QAction *>("M_TileH")->trigger();
        const auto bottom = [&] {
            int most = 0;
            for (QMdiSubWindow *sub : f.form->mdiArea()->subWindowList())
                most = std::max(most, sub->geometry().bottom() + 1);
            return most;
        };
        QCOMPARE(bottom(), viewport->height());
        f.form->findChild<QAction *>("M_FListShow")->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(bottom(), viewport->height());
        QVERIFY(allInside());
        for (QMdiSubWindow *sub : f.form->mdiArea()->subWindowList())
            QCOMPARE(sub->width(), viewport->width());
    }

    void aLongDataValueCanBeScrolledTo()
    {
        Fixture f;
        // Rows as wide as each is: a short first row does not cut the long ones.
        ProjectData *data = ShowProjectData(
            *f.form, "Type=Exe\r\nTitle=\"" + std::string(120, 'W') + "\"\r\n");
        auto *rows = data->findChild<QListWidget *>("PDataList");
        QCOMPARE(rows->count(), 2);
        QCoreApplication::processEvents();
        QVERIFY(rows->horizontalScrollBar()->maximum() > 0);
        QVERIFY(rows->visualItemRect(rows->item(1)).width() >
                rows->fontMetrics().horizontalAdvance(QString(120, 'W')));
    }

    void theHomeDriveLeadsUpLikeAnyFolder()
    {
        // HOME is m_home here: a drive of its own in the lists, and a folder in "/"'s tree.
        const QString home = m_home.path();
        const QString before = QDir::currentPath();
        QDir::setCurrent(home);
        {
            Fixture f;
            FileRead *dialog = showOpenDialog(*f.form);
            QVERIFY(dialog->changeFolder(home.toStdString()));
            auto *dirs = dialog->findChild<QListWidget *>("Dir1");
            QCOMPARE(dirs->item(0)->text(), QString("/"));
            QCOMPARE(dirs->currentItem()->text().trimmed(), QFileInfo(home).fileName());

            QDir::setCurrent(home);
            f.form->findChild<QAction *>("M_FListShow")->trigger();
            auto *panel = f.form->findChild<FilePanel *>();
            QCOMPARE(panel->findChild<QComboBox *>("Drive1")->currentText(), home);
            auto *folders = panel->findChild<QComboBox *>("cboDirList");
            QCOMPARE(folders->itemText(0), QString("[..]"));
            panel->chooseFolderEntry(0);
            QCOMPARE(QDir::currentPath(), QFileInfo(home).absolutePath());
        }
        QDir::setCurrent(before);
    }

    void theFilePanelsBoxesShareItsWidth()
    {
        // Down a deep path from the home drive, one folder at a time.
        QVERIFY(QDir(m_home.path()).mkpath("one/two/three/four/five/six"));
        const QString before = QDir::currentPath();
        QDir::setCurrent(m_home.path());
        Fixture f;
        f.form->findChild<QAction *>("M_FListShow")->trigger();
        auto *panel = f.form->findChild<FilePanel *>();
        for (int level = 0; level < 6; ++level)
            panel->chooseFolderEntry(1);
        QCOMPARE(QDir::currentPath(), m_home.path() + "/one/two/three/four/five/six");
        QCoreApplication::processEvents();
        auto *drive = panel->findChild<QComboBox *>("Drive1");
        auto *files = panel->findChild<QComboBox *>("cboFileList");
        auto *folders = panel->findChild<QComboBox *>("cboDirList");
        auto *view = panel->findChild<QPushButton *>("cmdFileRead");
        // Little of the strip is left empty, and the boxes keep their order.
        QVERIFY(drive->geometry().right() > panel->width() - 20);
        QVERIFY(files->geometry().right() < folders->x());
        QVERIFY(folders->geometry().right() < drive->x());
        QVERIFY(folders->width() > files->width() / 3);
        QVERIFY(view->width() >= view->sizeHint().width());
        // The folder box shows where one is: the end of the path, the whole as the tip.
        auto *dirName = panel->findChild<QLineEdit *>("DirName");
        QCOMPARE(dirName->toolTip(), QDir::currentPath());
        QCOMPARE(dirName->cursorPosition(), static_cast<int>(dirName->text().size()));
        QDir::setCurrent(before);
        QVERIFY(QDir(m_home.path() + "/one").removeRecursively());
    }

    void theTypeListKeepsEachPatternWhole()
    {
        Fixture f;
        FileRead *dialog = showOpenDialog(*f.form);
        auto *types = dialog->findChild<QComboBox *>("Cbo_FileType");
        const QFontMetrics fm(types->view()->font());
        int patternColumn = -1;
        for (int i = 0; i < types->count(); ++i) {
            const QString entry = types->itemText(i);
            const int open = static_cast<int>(entry.indexOf('('));
            // The patterns are drawn as they would be alone: no glyph of the label's font
            // in "(*." and a gap after it; and the padding brings them to one column.
            QCOMPARE(fm.horizontalAdvance(entry) - fm.horizontalAdvance(entry.left(open)),
                     fm.horizontalAdvance(entry.mid(open)));
            if (entry.left(open).endsWith(' ')) {
                if (patternColumn < 0)
                    patternColumn = fm.horizontalAdvance(entry.left(open));
                QCOMPARE(fm.horizontalAdvance(entry.left(open)), patternColumn);
            }
        }
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
