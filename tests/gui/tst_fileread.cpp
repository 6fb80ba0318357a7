/*
 * Drives the file-open dialog through its widgets, looked up by object name, and checks what they
 * show, which path is opened and what is reported. A typical test builds a Fixture, opens the
 * dialog on its main window, moves it to the scratch folder and then picks or types a file.
 * Opening ends in the list window, whose path is compared byte for byte with the file's real name.
 * The name conversion test needs no window and calls the conversion functions directly.
 */
#include "tests/gui/filesfixture.h"

using namespace tovrik;
using test::choose;
using test::fixtureBytes;
using test::itemsOf;
using Fixture = test::FilesFixture;

// Each private slot is a test that Qt Test runs by itself, and a slot ending in _data supplies the
// rows for its namesake. Windows and recorded messages live in a local Fixture, so they do not
// carry over between tests.
class TestFileRead : public QObject
{
    Q_OBJECT

private slots:
    void openDialogIsOneChildAtTheTopLeft()
    {
        Fixture f;
        f.action("M_Open")->trigger();
        // The second trigger must find the dialog already open; the count below stays at 1.
        f.action("M_Open")->trigger();
        QCOMPARE(f.children<FileRead>().size(), 1u);
        FileRead *dialog = f.children<FileRead>().front();
        QCOMPARE(dialog->windowTitle(), QString("ファイルのオープン"));
        QCOMPARE(dialog->parentWidget()->pos(), QPoint(0, 0));
        const QList<std::pair<const char *, const char *>> labels = {
            {"Label1", "ドライブ："}, {"Label2", "ディレクトリ："},
            {"Label3", "選択ファイル："}, {"Label4", "ファイルの種類："}};
        for (const auto &[name, text] : labels)
            QCOMPARE(dialog->findChild<QLabel *>(name)->text(), QString(text));
        QCOMPARE(dialog->findChild<QPushButton *>("Cmd_Read")->text(), QString("Ｏ　Ｋ"));
        QCOMPARE(dialog->findChild<QPushButton *>("Cmd_Cancel")->text(), QString("ｷｬﾝｾﾙ"));
        QVERIFY(dialog->findChild<QLineEdit *>("FileName")->text().isEmpty());
        QCOMPARE(dialog->folder(), QDir::currentPath().toStdString());
        QTest::mouseClick(dialog->findChild<QPushButton *>("Cmd_Cancel"), Qt::LeftButton);
        // QTRY_VERIFY keeps processing events until the condition holds, so the dialog may vanish
        // some time after the click returns.
        QTRY_VERIFY(f.children<FileRead>().empty());
    }

    void sevenTypesListTheirFilesIgnoringCase()
    {
        Fixture f;
        // Mixed upper and lower case tests the matching, README has no extension, and .hidden.frm
        // must stay out of every list below.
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
        for (const std::string &entry : fileTypeEntries())
            labels << QString::fromStdString(entry);
        QCOMPARE(labels.size(), 7);
        QCOMPARE(itemsOf(types), labels);
        QCOMPARE(types->currentIndex(), 0);
        // Row i holds the files expected for type i. The order ignores case too: in plain byte
        // order MOD1.BAS and OLD.MAK would come before c.Cls. README, having no extension, appears
        // in the last row alone.
        const QList<QStringList> listed = {
            {"c.Cls", "ctl1.ctl", "form1.frm", "MOD1.BAS", "notes.txt", "OLD.MAK", "p.vbp"},
            {"ctl1.ctl", "form1.frm"},
            {"MOD1.BAS"},
            {"c.Cls"},
            {"notes.txt"},
            {"OLD.MAK", "p.vbp"},
            {"c.Cls", "ctl1.ctl", "form1.frm", "MOD1.BAS", "notes.txt", "OLD.MAK", "p.vbp",
             "README"}};
        // The first list must already be filled by the folder change, before a type is chosen.
        QCOMPARE(itemsOf(files), listed[0]);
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
        QCOMPARE(found.size(), 1);
        // Which gesture activates an item depends on the platform's style, so the signal is
        // emitted directly.
        emit dirs->itemActivated(found.front());
        QCOMPARE(dialog->folder(), sub);
        // The name is filled in although this test writes no such file.
        QCOMPARE(dialog->findChild<QLineEdit *>("FileName")->text(),
                 QString::fromStdString(sub + "/work.cps"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("Cmd_Read"), Qt::LeftButton);
        QVERIFY(f.told(std::string(kNotSourceText) + "\r\n" + sub + "/work.cps"));
        // The refused path still becomes the current file.
        QCOMPARE(f.state.CurrentFilePath, sub + "/work.cps");
        QTRY_VERIFY(f.children<FileRead>().empty()); // closed after the refusal too
    }

    void selectedFileHasOneSeparatorWithOrWithoutATrailingSlash()
    {
        Fixture f;
        f.write("form1.frm", fixtureBytes("form1.frm"));
        // Both spellings of the folder must give the same path, so the second one must not yield
        // "//form1.frm".
        for (const std::string &folder : {f.root, f.root + "/"}) {
            FileRead *dialog = showOpenDialog(*f.form);
            QVERIFY(dialog->changeFolder(folder));
            auto *files = dialog->findChild<QListWidget *>("File1");
            QCOMPARE(files->count(), 1);
            // Item views receive mouse events on their viewport, and visualItemRect gives its
            // rectangle in viewport coordinates.
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                              files->visualItemRect(files->item(0)).center());
            QCOMPARE(dialog->findChild<QLineEdit *>("FileName")->text(),
                     QString::fromStdString(f.root + "/form1.frm"));
            // A double-click opens it in the list window and closes the dialog.
            emit files->itemDoubleClicked(files->item(0));
            // Waiting here also keeps the second pass from starting while the first dialog is
            // still around.
            QTRY_VERIFY(f.children<FileRead>().empty());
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
        // The dialog has not been moved to the scratch folder, so the absolute path must work from
        // wherever the dialog stands.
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
        // 0x83 cannot start a UTF-8 character, so these bytes must be read as cp932 pairs: 83 65,
        // 83 58 and 83 67 give the three katakana.
        QTest::newRow("cp932")   << QByteArray("\x83\x65\x83\x58\x83\x67.bas")
                                 << QString("テスト.bas");
        // Neither byte can occur in UTF-8, and each one shows as a single U+FFFD.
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
        // The original bytes must be kept beside the text. In the cp932 row the shown name turns
        // back into UTF-8 starting with E3 83 86, which is not the name on disk.
        QCOMPARE(nameData(bytes.toStdString()), bytes);
    }

    void cp932NamesShowAsInCaptionsAndOpenByTheirBytes_data()
    {
        QTest::addColumn<bool>("panel");
        QTest::newRow("open dialog") << false;
        QTest::newRow("file panel") << true;
    }

    void cp932NamesShowAsInCaptionsAndOpenByTheirBytes()
    {
        QFETCH(bool, panel);
        Fixture f;
        f.mkdir("\x83\x65\x83\x58\x83\x67"); // テスト
        const std::string name = "\x83\x65\x83\x58\x83\x67.bas";
        const std::string path = f.write(name, fixtureBytes("module1.bas"));
        // This is the text on screen; path holds the cp932 bytes. The two must not be mixed up
        // when comparing.
        const QString shownPath = QString::fromStdString(f.root) + "/テスト.bas";
        if (panel) {
            FilePanel *p = f.form->findChild<FilePanel *>("Picture1");
            // The scratch folder stands in as the second drive, so index 1 selects it.
            p->setDrives({"/", f.root});
            choose(p->findChild<QComboBox *>("Drive1"), 1);
            auto *dirs = p->findChild<QComboBox *>("cboDirList");
            QVERIFY(itemsOf(dirs).contains("└テスト"));
            auto *files = p->findChild<QComboBox *>("cboFileList");
            QCOMPARE(itemsOf(files), QStringList{"テスト.bas"});
            choose(files, 0);
            QCOMPARE(p->findChild<QLineEdit *>("FileName")->text(), shownPath);
            QCOMPARE(p->fileNamePath(), path);
            QTest::mouseClick(p->findChild<QPushButton *>("cmdFileRead"), Qt::LeftButton);
        } else {
            FileRead *dialog = showOpenDialog(*f.form);
            QVERIFY(dialog->changeFolder(f.root));
            auto *dirs = dialog->findChild<QListWidget *>("Dir1");
            QCOMPARE(dirs->findItems("テスト", Qt::MatchEndsWith).size(), 1);
            auto *files = dialog->findChild<QListWidget *>("File1");
            QCOMPARE(itemsOf(files), QStringList{"テスト.bas"});
            files->setCurrentRow(0);
            QCOMPARE(dialog->findChild<QLineEdit *>("FileName")->text(), shownPath);
            QCOMPARE(dialog->chosenPath(), path);
            dialog->openChosen();
        }
        // Checked first because the lines below dereference the result; a failed QVERIFY leaves
        // the test here.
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
        // The folder behind the second drive was never created. The dialog is declared after the
        // fixture, so it is destroyed before the form it refers to.
        FileRead dialog(*f.form, {"/", gone});
        QVERIFY(dialog.changeFolder(f.root));
        auto *dirs = dialog.findChild<QListWidget *>("Dir1");
        const QStringList before = itemsOf(dirs);
        choose(dialog.findChild<QComboBox *>("Drive1"), 1);
        QVERIFY(f.told("エラー 68: " + gone + " ドライブの準備ができていません."));
        QCOMPARE(dialog.folder(), f.root);
        QCOMPARE(itemsOf(dirs), before);
        // The drive box stays on the failed choice even though the folder and its list did not
        // move.
        QCOMPARE(dialog.findChild<QComboBox *>("Drive1")->currentIndex(), 1);
    }
};

// The class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestFileRead)
#include "tst_fileread.moc"
