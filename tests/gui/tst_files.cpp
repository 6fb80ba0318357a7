// The ways a file gets in: the open dialog, the file panel and drops on the main window.
#include "core/files/filetypes.h"
#include "core/programstate.h"
#include "core/project/filekinds.h"
#include "core/reporter.h"
#include "gui/frame/baseform.h"
#include "gui/app/text.h"
#include "gui/app/windowkind.h"
#include "gui/dialogs/fileread.h"
#include "gui/files/drops.h"
#include "gui/files/filepanel.h"
#include "gui/frame/children.h"
#include "gui/frame/opener.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/guisupport.h"
#include "tests/support/testsupport.h"

using namespace tovrik;

namespace {

using test::RecordingReporter;

// The conversion goes by length, so bytes such as NUL or cp932 text come through unchanged.
QByteArray fixtureBytes(const char *name)
{
    return QByteArray::fromStdString(test::readBytes(test::fixture(name)));
}

/// A main window, a scratch folder to build trees in, and the process's folder put back.
struct Fixture : test::MainWindowFixture
{
    // QDir::currentPath() reports a path without symbolic links. Making the root canonical lets
    // the two compare equal even where the temporary folder is reached through a link.
    std::string root = std::filesystem::canonical(dir.path().toStdString()).string();
    // The panel changes the current folder of the whole process, which would otherwise leak into
    // the next test.
    QString savedFolder = QDir::currentPath();

    Fixture() : MainWindowFixture({1100, 800}) {}
    ~Fixture()
    {
        // The window goes first, while its scratch folder still exists. The process then leaves
        // that folder before the base class, which holds it, is torn down.
        form.reset();
        QDir::setCurrent(savedFolder);
    }
    // Creates missing parents as well, so "top/a/empty" works in one call, and a folder that
    // already exists is no error. The returned path is joined as given, not normalised.
    std::string mkdir(const std::string &name) const
    {
        std::filesystem::create_directories(root + "/" + name);
        return root + "/" + name;
    }
    // The short default content serves tests that look at names and never open the file. The
    // returned path is what tests later expect from the windows.
    std::string write(const std::string &name, const QByteArray &bytes = "VERSION 2.00\r\n") const
    {
        return test::writeFile(root, name, bytes.toStdString());
    }
    // Gives null when no action has that object name; callers dereference the result directly, so
    // a renamed action crashes the test rather than failing a check.
    QAction *action(const char *name) const { return form->findChild<QAction *>(name); }
    template<typename W>
    std::vector<W *> children() const
    {
        return test::childrenOf<W>(*form);
    }
    // Keeps the order in which the children are listed, which the drop tests compare with the
    // order of the dropped files.
    std::vector<std::string> codeViewPaths() const
    {
        std::vector<std::string> out;
        for (CodeSrcF *c : children<CodeSrcF>())
            out.push_back(c->path());
        return out;
    }
    // True when at least one recorded message equals the whole text. It says nothing about how
    // often or in which order messages came.
    bool told(const std::string &text) const
    {
        for (const Message &m : reporter.messages) {
            if (m.text == text)
                return true;
        }
        return false;
    }
};

using test::itemsOf;

// Adds a combo box overload beside the one brought in from the test support, so tests call itemsOf
// on either kind of list.
QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is sent by
// hand. It also goes out when the index is already current, which lets a test choose entry 0
// several times in a row.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// The match is exact and respects case; -1 comes back when the text is absent.
int indexOf(const QComboBox *box, const QString &text)
{
    return box->findText(text);
}

} // namespace

// The tests follow the three routes by which a file comes in. Each one that needs a window builds
// its own Fixture, whose destructor also restores the process's current folder.
class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    // ---- the open dialog ----

    void openDialogIsOneChildAtTheTopLeft()
    {
        Fixture f;
        f.action("M_Open")->trigger();
        // Triggering again while the dialog is open must not add a second one.
        f.action("M_Open")->trigger();
        QCOMPARE(f.children<FileRead>().size(), 1u);
        FileRead *dialog = f.children<FileRead>().front();
        QCOMPARE(dialog->windowTitle(), QString("ファイルのオープン"));
        // The dialog's own pos() would be relative to its parent widget, so the parent's position
        // is the one that shows where it stands.
        QCOMPARE(dialog->parentWidget()->pos(), QPoint(0, 0));
        const QList<std::pair<const char *, const char *>> labels = {
            {"Label1", "ドライブ："}, {"Label2", "ディレクトリ："},
            {"Label3", "選択ファイル："}, {"Label4", "ファイルの種類："}};
        for (const auto &[name, text] : labels)
            QCOMPARE(dialog->findChild<QLabel *>(name)->text(), QString(text));
        QCOMPARE(dialog->findChild<QPushButton *>("Cmd_Read")->text(), QString("Ｏ　Ｋ"));
        QCOMPARE(dialog->findChild<QPushButton *>("Cmd_Cancel")->text(), QString("ｷｬﾝｾﾙ"));
        QVERIFY(dialog->findChild<QLineEdit *>("FileName")->text().isEmpty());
        // No folder has been chosen yet, so the dialog starts in the process's current folder.
        QCOMPARE(dialog->folder(), QDir::currentPath().toStdString());
        QTest::mouseClick(dialog->findChild<QPushButton *>("Cmd_Cancel"), Qt::LeftButton);
        QTRY_VERIFY(f.children<FileRead>().empty());
    }

    void sevenTypesListTheirFilesIgnoringCase()
    {
        Fixture f;
        // The names vary in case on purpose. README tests a file without an extension, and
        // .hidden.frm one that would match by extension but is left out for its leading dot.
        for (const char *name : {"form1.frm", "MOD1.BAS", "c.Cls", "notes.txt", "p.vbp",
                                 "OLD.MAK", "ctl1.ctl", "README", ".hidden.frm"})
            f.write(name);
        f.mkdir("sub.frm"); // a folder is never a file
        FileRead *dialog = showOpenDialog(*f.form);
        QVERIFY(dialog->changeFolder(f.root));
        auto *types = dialog->findChild<QComboBox *>("Cbo_FileType");
        auto *files = dialog->findChild<QListWidget *>("File1");
        // The exact texts are pinned by the core's tests; the box shows those, in order.
        QStringList labels;
        // The expected labels come from the core's own list, so a reworded entry does not break
        // this test, while a changed number of entries does.
        for (const std::string &entry : fileTypeEntries())
            labels << QString::fromStdString(entry);
        QCOMPARE(labels.size(), 7);
        QCOMPARE(itemsOf(types), labels);
        QCOMPARE(types->currentIndex(), 0);
        // One row per type, in the box's order. Sorting ignores case: c.Cls precedes ctl1.ctl
        // because "." sorts before "t", and MOD1.BAS falls between form1.frm and notes.txt.
        const QList<QStringList> listed = {
            {"c.Cls", "ctl1.ctl", "form1.frm", "MOD1.BAS", "notes.txt", "OLD.MAK", "p.vbp"},
            {"ctl1.ctl", "form1.frm"},
            {"MOD1.BAS"},
            {"c.Cls"},
            {"notes.txt"},
            {"OLD.MAK", "p.vbp"},
            {"c.Cls", "ctl1.ctl", "form1.frm", "MOD1.BAS", "notes.txt", "OLD.MAK", "p.vbp",
             "README"}};
        QCOMPARE(itemsOf(files), listed[0]);
        // Starting at 0 also covers choosing the type that is already current, which must leave
        // the list as it was.
        for (int i = 0; i < 7; ++i) {
            choose(types, i);
            QCOMPARE(itemsOf(files), listed[i]);
        }
    }

    void folderChangePlacesTheWorkFileAndOkRefusesIt()
    {
        Fixture f;
        const std::string sub = f.mkdir("src");
        FileRead *dialog = showOpenDialog(*f.form);
        auto *dirs = dialog->findChild<QListWidget *>("Dir1");
        QVERIFY(dialog->changeFolder(f.root));
        // Double-clicking the folder in the folder list is a folder change too.
        const auto found = dirs->findItems("src", Qt::MatchEndsWith);
        // Matching on the end of the text allows for anything the list puts before the folder's
        // name; exactly one entry may match.
        QCOMPARE(found.size(), 1);
        emit dirs->itemActivated(found.front());
        QCOMPARE(dialog->folder(), sub);
        QCOMPARE(dialog->findChild<QLineEdit *>("FileName")->text(),
                 QString::fromStdString(sub + "/work.cps"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("Cmd_Read"), Qt::LeftButton);
        // The message is the fixed text, a CR LF and then the full path. told() compares all of
        // it, so a changed line break would fail here.
        QVERIFY(f.told(std::string(kNotSourceText) + "\r\n" + sub + "/work.cps"));
        // A refusal does not roll this back: the path is recorded as current although no source
        // was opened.
        QCOMPARE(f.state.CurrentFilePath, sub + "/work.cps");
        QTRY_VERIFY(f.children<FileRead>().empty()); // closed after the refusal too
    }

    void selectedFileHasOneSeparatorWithOrWithoutATrailingSlash()
    {
        Fixture f;
        f.write("form1.frm", fixtureBytes("form1.frm"));
        // The root is entered once as it is and once with "/" at the end, and both passes expect
        // the same joined path.
        for (const std::string &folder : {f.root, f.root + "/"}) {
            FileRead *dialog = showOpenDialog(*f.form);
            QVERIFY(dialog->changeFolder(folder));
            auto *files = dialog->findChild<QListWidget *>("File1");
            QCOMPARE(files->count(), 1);
            // The click goes through the real mouse handling of the list, so it checks that
            // selecting a file fills in the name field.
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                              files->visualItemRect(files->item(0)).center());
            QCOMPARE(dialog->findChild<QLineEdit *>("FileName")->text(),
                     QString::fromStdString(f.root + "/form1.frm"));
            // A double-click opens it in the list window and closes the dialog.
            emit files->itemDoubleClicked(files->item(0));
            QTRY_VERIFY(f.children<FileRead>().empty());
            // On the second pass a list window is already there from the first, and it must still
            // end up with this path.
            QCOMPARE(listWindow(*f.form)->path(), f.root + "/form1.frm");
        }
        QVERIFY(f.reporter.messages.empty());
    }

    void aTypedPathIsOpenedAsTyped()
    {
        Fixture f;
        const std::string path = f.write("m.bas", fixtureBytes("module1.bas"));
        FileRead *dialog = showOpenDialog(*f.form);
        auto *name = dialog->findChild<QLineEdit *>("FileName");
        // Keys are added to the field's present text, so this relies on the name field being empty
        // when the dialog opens.
        QTest::keyClicks(name, QString::fromStdString(path));
        QCOMPARE(dialog->chosenPath(), path);
        dialog->openChosen();
        QCOMPARE(listWindow(*f.form)->path(), path);
    }

    void fileNamesShowAndTurnBackIntoBytesOneWay_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("utf-8")   << QByteArray("テスト.bas") << QString("テスト.bas");
        // The dot after \x67 ends the hex escape. Without it the letters "ba" would be read as
        // further hex digits.
        QTest::newRow("cp932")   << QByteArray("\x83\x65\x83\x58\x83\x67.bas")
                                 << QString("テスト.bas");
        // Such a name cannot be restored from its text, since both bytes become the same
        // replacement character.
        QTest::newRow("neither") << QByteArray("\xff\xfe.bas") << QString("\uFFFD\uFFFD.bas");
        // clang-format on
    }

    void fileNamesShowAndTurnBackIntoBytesOneWay()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(fromNativePath(bytes.toStdString()), shown);
        // Typed text is UTF-8 on the file system, whatever the name shown came from.
        QCOMPARE(toNativePath(shown), shown.toStdString());
        // All three rows must give their bytes back, including the two whose shown text no longer
        // leads to them.
        QCOMPARE(nameData(bytes.toStdString()), bytes);
    }

    void cp932NamesShowAsInCaptionsAndOpenByTheirBytes_data()
    {
        // Both routes run through the same checks at the end, so the dialog and the panel are held
        // to one behaviour.
        QTest::addColumn<bool>("panel");
        QTest::newRow("open dialog") << false;
        QTest::newRow("file panel") << true;
    }

    void cp932NamesShowAsInCaptionsAndOpenByTheirBytes()
    {
        QFETCH(bool, panel);
        Fixture f;
        // The folder and the file share a name, so both kinds of list must decode it.
        f.mkdir("\x83\x65\x83\x58\x83\x67"); // テスト
        const std::string name = "\x83\x65\x83\x58\x83\x67.bas";
        const std::string path = f.write(name, fixtureBytes("module1.bas"));
        // Only the last part differs from the bytes on disk: it is the decoded name, while path
        // keeps the cp932 form.
        const QString shownPath = QString::fromStdString(f.root) + "/テスト.bas";
        if (panel) {
            FilePanel *p = f.form->findChild<FilePanel *>("Picture1");
            p->setDrives({"/", f.root});
            choose(p->findChild<QComboBox *>("Drive1"), 1);
            auto *dirs = p->findChild<QComboBox *>("cboDirList");
            QVERIFY(itemsOf(dirs).contains("└テスト"));
            auto *files = p->findChild<QComboBox *>("cboFileList");
            QCOMPARE(itemsOf(files), QStringList{"テスト.bas"});
            choose(files, 0);
            QCOMPARE(p->findChild<QLineEdit *>("FileName")->text(), shownPath);
            // The field shows decoded text, but the path handed on must still be the bytes on
            // disk, or the file would not be found.
            QCOMPARE(p->fileNamePath(), path);
            QTest::mouseClick(p->findChild<QPushButton *>("cmdFileRead"), Qt::LeftButton);
        } else {
            FileRead *dialog = showOpenDialog(*f.form);
            QVERIFY(dialog->changeFolder(f.root));
            auto *dirs = dialog->findChild<QListWidget *>("Dir1");
            QCOMPARE(dirs->findItems("テスト", Qt::MatchEndsWith).size(), 1);
            auto *files = dialog->findChild<QListWidget *>("File1");
            QCOMPARE(itemsOf(files), QStringList{"テスト.bas"});
            // Changing the current row from code is enough to fill the name field; no click is
            // needed.
            files->setCurrentRow(0);
            QCOMPARE(dialog->findChild<QLineEdit *>("FileName")->text(), shownPath);
            QCOMPARE(dialog->chosenPath(), path);
            dialog->openChosen();
        }
        QVERIFY(listWindow(*f.form));
        QCOMPARE(listWindow(*f.form)->path(), path);
        // The caption shows the name as the lists did.
        QVERIFY(listWindow(*f.form)->windowTitle().startsWith(shownPath));
        QVERIFY(f.reporter.messages.empty());
    }

    void goneDriveSaysNotReadyAndKeepsTheFolder()
    {
        Fixture f;
        const std::string gone = f.root + "/USB STICK";
        // Built directly so that the test can supply its own drive list, in which the second entry
        // does not exist.
        FileRead dialog(*f.form, {"/", gone});
        QVERIFY(dialog.changeFolder(f.root));
        auto *dirs = dialog.findChild<QListWidget *>("Dir1");
        // Taken after the move to the root, so the later comparison shows that the failed drive
        // change left the folder list alone.
        const QStringList before = itemsOf(dirs);
        choose(dialog.findChild<QComboBox *>("Drive1"), 1);
        QVERIFY(f.told("エラー 68: " + gone + " ドライブの準備ができていません."));
        QCOMPARE(dialog.folder(), f.root);
        QCOMPARE(itemsOf(dirs), before);
        QCOMPARE(dialog.findChild<QComboBox *>("Drive1")->currentIndex(), 1);
    }

    // ---- the file panel ----

    void panelListsARootWithOnlyFiles()
    {
        Fixture f;
        // NOTES.TXT is the odd one out: the panel lists forms, modules and projects, and the
        // expected list below omits it.
        for (const char *name : {"FORM1.FRM", "MOD1.BAS", "NOTES.TXT", "PROJ.MAK"})
            f.write(name);
        FilePanel *panel = f.form->findChild<FilePanel *>("Picture1");
        panel->setDrives({"/", f.root});
        choose(panel->findChild<QComboBox *>("Drive1"), 1);
        // Choosing a drive moves the whole process there, not just the panel's display.
        QCOMPARE(QDir::currentPath().toStdString(), f.root);
        // A drive's root has no way up, so the first entry is the root's own path instead of
        // "[..]".
        QCOMPARE(itemsOf(panel->findChild<QComboBox *>("cboDirList")),
                 QStringList{QString::fromStdString(f.root)});
        QCOMPARE(itemsOf(panel->findChild<QComboBox *>("cboFileList")),
                 QStringList({"FORM1.FRM", "MOD1.BAS", "PROJ.MAK"}));
        QCOMPARE(panel->findChild<QLineEdit *>("DirName")->text(), QString::fromStdString(f.root));
        // ShowFullPath in the root: one "/" between folder and name.
        choose(panel->findChild<QComboBox *>("cboFileList"), 0);
        QCOMPARE(panel->findChild<QLineEdit *>("FileName")->text(),
                 QString::fromStdString(f.root + "/FORM1.FRM"));
    }

    void panelOpensANameThatIsNotUtf8()
    {
        Fixture f;
        const std::string name = "\xff\xfe.bas";
        f.write(name, fixtureBytes("module1.bas"));
        FilePanel *panel = f.form->findChild<FilePanel *>("Picture1");
        panel->setDrives({"/", f.root});
        choose(panel->findChild<QComboBox *>("Drive1"), 1);
        auto *files = panel->findChild<QComboBox *>("cboFileList");
        QCOMPARE(files->count(), 1);
        // The text on screen has lost the two bytes, so the path checked below cannot have been
        // rebuilt from it.
        QVERIFY(files->itemText(0).contains(QChar::ReplacementCharacter));
        choose(files, 0);
        QCOMPARE(panel->fileNamePath(), f.root + "/" + name);
        QTest::mouseClick(panel->findChild<QPushButton *>("cmdFileRead"), Qt::LeftButton);
        QVERIFY(listWindow(*f.form));
        QCOMPARE(listWindow(*f.form)->path(), f.root + "/" + name);
    }

    void panelWalksDownAndUpTheTree()
    {
        Fixture f;
        for (const char *d : {"top/B", "top/a", "top/C", "top/.hidden", "top/a/empty"})
            f.mkdir(d);
        // The path runs through the "empty" folder and back out, so the file lands in top/a and
        // "empty" stays without files.
        f.write("top/a/empty/../m.bas", fixtureBytes("module1.bas"));
        FilePanel *panel = f.form->findChild<FilePanel *>("Picture1");
        auto *dirs = panel->findChild<QComboBox *>("cboDirList");
        auto *dirName = panel->findChild<QLineEdit *>("DirName");
        panel->setDrives({"/", f.root});
        choose(panel->findChild<QComboBox *>("Drive1"), 1);
        QCOMPARE(itemsOf(dirs), QStringList({QString::fromStdString(f.root), "└top"}));
        choose(dirs, 1);
        // Below the root the first entry is the way up. Subfolders follow, sorted without regard
        // to case and without .hidden; the last one gets the corner mark and the others the branch
        // mark.
        QCOMPARE(itemsOf(dirs), QStringList({"[..]", "├a", "├B", "└C"}));
        QCOMPARE(dirName->text(), QString::fromStdString(f.root + "/top"));
        // The list is refilled after each move, so positions are looked up afresh instead of being
        // reused.
        choose(dirs, indexOf(dirs, "├a"));
        choose(dirs, indexOf(dirs, "└empty"));
        // An empty folder still offers the way up and names itself.
        QCOMPARE(itemsOf(dirs), QStringList({"[..]"}));
        QCOMPARE(dirName->text(), QString::fromStdString(f.root + "/top/a/empty"));
        QCOMPARE(panel->findChild<QComboBox *>("cboFileList")->count(), 0);
        // Entry 0 is "[..]" here, so this goes from top/a/empty to top/a.
        choose(dirs, 0);
        QCOMPARE(QDir::currentPath().toStdString(), f.root + "/top/a");
        choose(panel->findChild<QComboBox *>("cboFileList"), 0);
        QCOMPARE(panel->fileNamePath(), f.root + "/top/a/m.bas");
        QTest::mouseClick(panel->findChild<QPushButton *>("cmdFileRead"), Qt::LeftButton);
        QCOMPARE(listWindow(*f.form)->path(), f.root + "/top/a/m.bas");
        // Two steps up: from top/a to top, then from top to the root.
        choose(dirs, 0);
        choose(dirs, 0);
        QCOMPARE(dirName->text(), QString::fromStdString(f.root));
        choose(dirs, 0); // the root's own entry stays where it is
        QCOMPARE(QDir::currentPath().toStdString(), f.root);
        QVERIFY(f.reporter.messages.empty());
    }

    void unreadableFolderKeepsThePanelAsItWas()
    {
        // Permission bits do not stop root, so the folder would open and no error would be
        // reported.
        if (geteuid() == 0)
            QSKIP("root reads every folder");
        Fixture f;
        f.mkdir("locked");
        FilePanel *panel = f.form->findChild<FilePanel *>("Picture1");
        auto *dirs = panel->findChild<QComboBox *>("cboDirList");
        panel->setDrives({"/", f.root});
        choose(panel->findChild<QComboBox *>("Drive1"), 1);
        // The folder is locked after the panel has listed it, so that it can still be chosen as
        // entry 1.
        chmod((f.root + "/locked").c_str(), 0);
        const QStringList before = itemsOf(dirs);
        choose(dirs, 1);
        // Access is restored before the checks, because a failing check leaves the test at once
        // and the locked folder would stay behind.
        chmod((f.root + "/locked").c_str(), 0755);
        QVERIFY(f.told("エラー 70 が発生しました.\r\n" + f.root + "/locked"));
        QCOMPARE(itemsOf(dirs), before);
        QCOMPARE(QDir::currentPath().toStdString(), f.root);
    }

    void panelItemMovesToTheDrivesRoot()
    {
        Fixture f;
        f.mkdir("deep/er");
        // The process must be inside the tree before the drives are set, since the panel picks its
        // drive from the current folder.
        QDir::setCurrent(QString::fromStdString(f.root + "/deep/er"));
        FilePanel *panel = f.form->findChild<FilePanel *>("Picture1");
        panel->setDrives({"/", f.root});
        // Both "/" and the scratch root contain deep/er; the closer one, at index 1, is selected.
        QCOMPARE(panel->findChild<QComboBox *>("Drive1")->currentIndex(), 1);
        QVERIFY(!panel->isVisible());
        f.action("M_FListShow")->trigger();
        QVERIFY(panel->isVisible());
        // Showing the panel moves the process from deep/er up to the drive's root.
        QCOMPARE(QDir::currentPath().toStdString(), f.root);
        const auto *fileName = panel->findChild<QLineEdit *>("FileName");
        const auto *fileList = panel->findChild<QComboBox *>("cboFileList");
        // The two fields share a corner and the name field is narrower, so the right end of the
        // file list stays uncovered.
        QCOMPARE(fileName->geometry().topLeft(), fileList->geometry().topLeft());
        QVERIFY(fileName->width() < fileList->width());
        QCOMPARE(panel->findChild<QPushButton *>("cmdFileRead")->text(), QString("VIEW!"));
        QCOMPARE(panel->findChild<QWidget *>("Line1")->width(), panel->width());
        // Moving away first shows that hiding the panel also returns to the drive's root.
        QDir::setCurrent(QString::fromStdString(f.root + "/deep"));
        f.action("M_FListShow")->trigger();
        QVERIFY(!panel->isVisible());
        QCOMPARE(QDir::currentPath().toStdString(), f.root);
    }

    // ---- drops ----

    void dropsAreTakenFromTheTriggerOn()
    {
        Fixture f;
        // A new window refuses drops at first. They are switched on from a timer, so the next line
        // processes events for up to three seconds.
        QVERIFY(!f.form->acceptDrops());
        QTRY_VERIFY_WITH_TIMEOUT(f.form->acceptDrops(), 3000);
        // The timer has done its work once drops are accepted and must not keep running.
        QVERIFY(!f.form->findChild<QTimer *>("Trigger")->isActive());
    }

    void dropOfOneFileListsIt()
    {
        Fixture f;
        // Used whole, however long: here well over 255 bytes.
        const std::string folder = std::string(120, 'a') + "/" + std::string(120, 'b');
        // Two nested names of 120 characters each stay within the usual limit for one name while
        // making the whole path long.
        f.mkdir(folder);
        const std::string path = f.write(folder + "/form1.frm", fixtureBytes("form1.frm"));
        // The part below the root is 1 + 241 + 10 = 252 characters, so the root's own length takes
        // the path past 255.
        QVERIFY(path.size() > 255);
        drop(f, {QUrl::fromLocalFile(QString::fromStdString(path))});
        QVERIFY(listWindow(*f.form));
        QCOMPARE(listWindow(*f.form)->path(), path);
        // A single dropped source goes to the list window, not to a code view.
        QVERIFY(f.children<CodeSrcF>().empty());
    }

    void dropOfThreeSourcesOpensThreeCodeViewsInOrder()
    {
        Fixture f;
        const std::string listed = f.write("listed.bas", fixtureBytes("module1.bas"));
        // A file is listed beforehand so that the checks below can tell whether the drop replaces
        // it.
        OpenByExtension(*f.form, listed, 0);
        // The names are deliberately not in alphabetical order, so sorted output would not pass as
        // drop order.
        const std::vector<std::string> paths = {f.write("c.cls", fixtureBytes("class1.cls")),
                                                f.write("a.frm", fixtureBytes("form1.frm")),
                                                f.write("b.bas", fixtureBytes("module1.bas"))};
        drop(f, urlsOf(paths));
        QCOMPARE(f.codeViewPaths(), paths);
        QCOMPARE(listWindow(*f.form)->path(), listed);
        QCOMPARE(f.children<ListF>().size(), 1u);
    }

    void dropOfAProjectAndTwoSources()
    {
        Fixture f;
        const std::vector<std::string> paths = {
            f.write("p.vbp", "Type=Exe\r\nForm=a.frm\r\n"),
            f.write("a.frm", fixtureBytes("form1.frm")), f.write("b.bas", fixtureBytes("module1.bas"))};
        drop(f, urlsOf(paths));
        // The project opens its window first; the sources, three files having been dropped,
        // each get a code view of their own, in drop order.
        const QList<QMdiSubWindow *> subs =
            f.form->mdiArea()->subWindowList(QMdiArea::CreationOrder);
        QCOMPARE(subs.size(), 3);
        QCOMPARE(kindOf(subs[0]), WindowKind::ProjectList);
        // The caption is compared as decoded text, since paths holds native bytes.
        QCOMPARE(subs[0]->windowTitle(), fromNativePath(paths[0]));
        QCOMPARE(kindOf(subs[1]), WindowKind::CodeSrcF);
        QCOMPARE(kindOf(subs[2]), WindowKind::CodeSrcF);
        // The first path is the project, so the code views are compared with the rest.
        QCOMPARE(f.codeViewPaths(), std::vector<std::string>(paths.begin() + 1, paths.end()));
        QVERIFY(!listWindow(*f.form));
        // The last file dropped ends up as the current one.
        QCOMPARE(f.state.CurrentFilePath, paths.back());
        QVERIFY(f.reporter.messages.empty());
    }

    void dropKeepsTheBytesOfANameThatIsNotUtf8()
    {
        QMimeData data;
        // fromEncoded keeps the percent-encoded bytes as they are; FF FE could not be written
        // through a QString. The web address sits between two local files to show that it is
        // skipped without disturbing their order.
        data.setUrls({QUrl::fromEncoded("file:///tmp/%FF%FE.bas"), QUrl("https://x.org/a.bas"),
                      QUrl::fromEncoded("file:///tmp/%E8%A1%A8%20x.frm")});
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        QCOMPARE(droppedLocalFiles(&data),
                 (std::vector<std::string>{"/tmp/\xff\xfe.bas", "/tmp/表 x.frm"}));
    }

    void dropOfAnAddressOrTextIsIgnored()
    {
        Fixture f;
        // The window must accept drops by now, otherwise the refusal below would prove nothing
        // about the data.
        QTRY_VERIFY_WITH_TIMEOUT(f.form->acceptDrops(), 3000);
        auto *data = new QMimeData;
        data->setUrls({QUrl("https://example.org/form1.frm")});
        // The text looks like a local path, but plain text must not be opened either.
        data->setText("/tmp/form1.frm");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.form.get(), &enter);
        QVERIFY(!enter.isAccepted());
        // The drop is sent although the enter event was refused, so that the drop handling is
        // checked by itself.
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.form.get(), &event);
        // The events do not own the data, so it is released here, after both have been delivered.
        delete data;
        QVERIFY(f.reporter.messages.empty());
        QVERIFY(f.form->mdiArea()->subWindowList().isEmpty());
    }

private:
    // The paths must be valid UTF-8, since they pass through QString; names in other bytes need
    // QUrl::fromEncoded instead.
    static QList<QUrl> urlsOf(const std::vector<std::string> &paths)
    {
        QList<QUrl> urls;
        for (const std::string &p : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(p));
        return urls;
    }
    // Sends the enter and drop events in the order of a real drag. A failed check returns from
    // this helper alone: the test is marked as failed, yet its next lines still run.
    static void drop(Fixture &f, const QList<QUrl> &urls)
    {
        QTRY_VERIFY_WITH_TIMEOUT(f.form->acceptDrops(), 3000); // the trigger has fired
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        // sendEvent delivers at once, so data and events can live on the stack.
        QCoreApplication::sendEvent(f.form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.form.get(), &event);
    }
};

// Provides main() with a QApplication, which the widgets need. The moc output follows because the
// class is declared in this source file.
QTEST_MAIN(TestFiles)
#include "tst_files.moc"
