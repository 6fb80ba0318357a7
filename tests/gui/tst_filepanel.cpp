/*
 * Drives the panel that browses folders by drive, directory and file lists, and checks its lists,
 * its path fields and the process's current directory, which moves along with each folder chosen.
 * Tests create a tree under the fixture's root, declare that root a drive with setDrives and pick
 * entries with choose. A file picked in the list becomes the panel's path, and cmdFileRead opens
 * that path in a list window.
 */
#include "tests/gui/filesfixture.h"

using namespace tovrik;
using test::choose;
using test::fixtureBytes;
using test::indexOf;
using test::itemsOf;
using Fixture = test::FilesFixture;

class TestFilePanel : public QObject
{
    Q_OBJECT

private slots:
    void panelListsARootWithOnlyFiles()
    {
        Fixture f;
        for (const char *name : {"FORM1.FRM", "MOD1.BAS", "NOTES.TXT", "PROJ.MAK"})
            f.write(name);
        FilePanel *panel = f.form->findChild<FilePanel *>("Picture1");
        // Making the temporary folder a drive turns it into the top of the tree, so the lists hold
        // nothing from the real folders above it.
        panel->setDrives({"/", f.root});
        choose(panel->findChild<QComboBox *>("Drive1"), 1);
        QCOMPARE(QDir::currentPath().toStdString(), f.root);
        QCOMPARE(itemsOf(panel->findChild<QComboBox *>("cboDirList")),
                 QStringList{QString::fromStdString(f.root)});
        // NOTES.TXT is missing because the list shows source and project files only; upper-case
        // extensions count as well.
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
        // The list can only show replacement characters for the two invalid bytes, so the path
        // must be kept apart from the text shown, or the file could not be opened.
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
        // Created as B, a, C but expected as a, B, C: the list sorts without regard to case and
        // leaves .hidden out.
        for (const char *d : {"top/B", "top/a", "top/C", "top/.hidden", "top/a/empty"})
            f.mkdir(d);
        // The ".." makes this top/a/m.bas, next to the folder empty, not inside it.
        f.write("top/a/empty/../m.bas", fixtureBytes("module1.bas"));
        FilePanel *panel = f.form->findChild<FilePanel *>("Picture1");
        auto *dirs = panel->findChild<QComboBox *>("cboDirList");
        auto *dirName = panel->findChild<QLineEdit *>("DirName");
        panel->setDrives({"/", f.root});
        choose(panel->findChild<QComboBox *>("Drive1"), 1);
        QCOMPARE(itemsOf(dirs), QStringList({QString::fromStdString(f.root), "└top"}));
        choose(dirs, 1);
        // Below the drive's root the first entry is "[..]" instead of the root's path. The last
        // folder is marked └ and those before it ├.
        QCOMPARE(itemsOf(dirs), QStringList({"[..]", "├a", "├B", "└C"}));
        QCOMPARE(dirName->text(), QString::fromStdString(f.root + "/top"));
        choose(dirs, indexOf(dirs, "├a"));
        choose(dirs, indexOf(dirs, "└empty"));
        // An empty folder still offers the way up and names itself.
        QCOMPARE(itemsOf(dirs), QStringList({"[..]"}));
        QCOMPARE(dirName->text(), QString::fromStdString(f.root + "/top/a/empty"));
        QCOMPARE(panel->findChild<QComboBox *>("cboFileList")->count(), 0);
        choose(dirs, 0);
        QCOMPARE(QDir::currentPath().toStdString(), f.root + "/top/a");
        choose(panel->findChild<QComboBox *>("cboFileList"), 0);
        QCOMPARE(panel->fileNamePath(), f.root + "/top/a/m.bas");
        QTest::mouseClick(panel->findChild<QPushButton *>("cmdFileRead"), Qt::LeftButton);
        QCOMPARE(listWindow(*f.form)->path(), f.root + "/top/a/m.bas");
        // Two steps up lead from top/a through top to the root.
        choose(dirs, 0);
        choose(dirs, 0);
        QCOMPARE(dirName->text(), QString::fromStdString(f.root));
        choose(dirs, 0); // the root's own entry stays where it is
        QCOMPARE(QDir::currentPath().toStdString(), f.root);
        QVERIFY(f.reporter.messages.empty());
    }

    void unreadableFolderKeepsThePanelAsItWas()
    {
        // Permission bits do not hold root back, so the folder below would open and the expected
        // error would not come.
        if (geteuid() == 0)
            QSKIP("root reads every folder");
        Fixture f;
        f.mkdir("locked");
        FilePanel *panel = f.form->findChild<FilePanel *>("Picture1");
        auto *dirs = panel->findChild<QComboBox *>("cboDirList");
        panel->setDrives({"/", f.root});
        choose(panel->findChild<QComboBox *>("Drive1"), 1);
        chmod((f.root + "/locked").c_str(), 0);
        const QStringList before = itemsOf(dirs);
        choose(dirs, 1);
        // Restored before the checks, because a failing one returns at once and would leave a
        // folder that cannot be read behind.
        chmod((f.root + "/locked").c_str(), 0755);
        QVERIFY(f.told("エラー 70 が発生しました.\r\n" + f.root + "/locked"));
        QCOMPARE(itemsOf(dirs), before);
        QCOMPARE(QDir::currentPath().toStdString(), f.root);
    }

    void panelItemMovesToTheDrivesRoot()
    {
        Fixture f;
        f.mkdir("deep/er");
        QDir::setCurrent(QString::fromStdString(f.root + "/deep/er"));
        FilePanel *panel = f.form->findChild<FilePanel *>("Picture1");
        panel->setDrives({"/", f.root});
        // Both drives contain the current folder deep/er, so the longer match, the fixture's root
        // at index 1, must win over "/".
        QCOMPARE(panel->findChild<QComboBox *>("Drive1")->currentIndex(), 1);
        QVERIFY(!panel->isVisible());
        f.action("M_FListShow")->trigger();
        QVERIFY(panel->isVisible());
        QCOMPARE(QDir::currentPath().toStdString(), f.root);
        const auto *fileName = panel->findChild<QLineEdit *>("FileName");
        const auto *fileList = panel->findChild<QComboBox *>("cboFileList");
        // The path field lies over the file list from the same corner but is narrower, so the
        // right end of the list stays uncovered.
        QCOMPARE(fileName->geometry().topLeft(), fileList->geometry().topLeft());
        QVERIFY(fileName->width() < fileList->width());
        QCOMPARE(panel->findChild<QPushButton *>("cmdFileRead")->text(), QString("VIEW!"));
        QCOMPARE(panel->findChild<QWidget *>("Line1")->width(), panel->width());
        QDir::setCurrent(QString::fromStdString(f.root + "/deep"));
        f.action("M_FListShow")->trigger();
        QVERIFY(!panel->isVisible());
        // Hiding the panel also moves to the drive's root: the current directory was set to deep
        // just before the second trigger.
        QCOMPARE(QDir::currentPath().toStdString(), f.root);
    }
};

QTEST_MAIN(TestFilePanel)
#include "tst_filepanel.moc"
