/*
 * Drives the main window by opening files and checks the list window that results: its rows,
 * caption, buttons, sorting, layout and keyboard handling. Each test builds its own fixture and
 * opens files through OpenByExtension, where a last argument of 0 leads to the list window and 1
 * to a code view. Rows are read back through the fixture, and refusals are read from the messages
 * its reporter has recorded.
 */
#include "tests/gui/viewfixture.h"

using namespace tovrik;
using test::counts;
using test::fixture;
using test::text1;
using Fixture = test::ViewFixture;

class TestListF : public QObject
{
    Q_OBJECT

private slots:
    void listWindowShowsTheFormsSections()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        QVERIFY(f.list());
        QCOMPARE(f.list()->windowTitle(),
                 QString::fromStdString(fixture("form1.frm")) + " - 55 Line (Comment: 8)");
        const QStringList lines = f.listLines();
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[0], QString("[[ Oblect Definition ]]"));
        QCOMPARE(lines[1], QString("<<  Declare Section  >>"));
        // Kinds are padded to one width so that the names line up: in this row and in row 9 the
        // name starts at column 19.
        QCOMPARE(lines[3], QString("Private Sub        Form_Load()")); // every kind aligned
        QCOMPARE(lines[9], QString("Sub                Form_Unload (Cancel As Integer)"));
        QCOMPARE(f.form->mdiArea()->activeSubWindow()->widget(), f.list());
        QVERIFY(f.form->findChild<QAction *>("M_Sort")->isEnabled());
        for (const char *name : {"Cmd_SelPrint", "Cmd_Print", "Cmd_CodeDisp", "Cmd_Close"})
            QVERIFY2(f.list()->findChild<QPushButton *>(name), name);
    }

    void optionsOffShowBareNamesButListPrintKeepsEverything()
    {
        Fixture f(false, false);
        OpenByExtension(*f.form, fixture("module1.bas"), 0);
        // Without the options the kind, the alignment and the argument lists of the procedures are
        // gone. "Main " keeps the space that stands before its parenthesis in the source.
        QCOMPARE(f.listLines(), QStringList({"<<  Declare Section  >>",
                                             "Function MessageBox Lib \"user32\" Alias "
                                             "\"MessageBoxA\" ",
                                             "Main ", "Twice", "GetName"}));
        // The text for printing is built apart from the rows on show, so it still carries the
        // whole declaration.
        const std::string text = f.list()->listPrintText();
        QVERIFY(text.find("Private Function GetName(ByVal n As Integer) As String\r\n") !=
                std::string::npos);
        QVERIFY(text.rfind(" - 16 Line (Comment: 2)\r\n") != std::string::npos);
    }

    void emptyFileShowsOneEmptyLine()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("empty.bas"), 0);
        // An empty file gives one blank row, not a list without rows.
        QCOMPARE(f.listLines(), QStringList({QString()}));
        QVERIFY(f.list()->windowTitle().endsWith(" - 0 Line (Comment: 0)"));
    }

    void refusalsShowTheirMessages()
    {
        Fixture f;
        // The four refusals are recorded in call order, and the indexes below rely on it: 0 is the
        // text file, 1 the empty path, 2 the missing file and 3 the missing folder.
        OpenByExtension(*f.form, f.write("notes.txt", "\tindented"), 0);
        OpenByExtension(*f.form, std::string(), 0);
        OpenByExtension(*f.form, fixture("missing.bas"), 0);
        OpenByExtension(*f.form, fixture("no/such/a.bas"), 0);
        QCOMPARE(f.reporter.messages.size(), std::size_t{4});
        QCOMPARE(QString::fromStdString(f.reporter.messages[0].title), QString("ファイルエラー"));
        QCOMPARE(QString::fromStdString(f.reporter.messages[1].text),
                 QString("ファイルを選択してください。"));
        // A missing file or folder is told as such, not as a file of the wrong kind.
        QCOMPARE(QString::fromStdString(f.reporter.messages[2].text),
                 QString::fromStdString("エラー 53: ファイルが見つかりません.\r\n" +
                                        fixture("missing.bas")));
        QCOMPARE(QString::fromStdString(f.reporter.messages[3].text),
                 QString::fromStdString("エラー 76: パスが見つかりません.\r\n" +
                                        fixture("no/such/a.bas")));
        QVERIFY(!f.list());
        QCOMPARE(f.reporter.depth, 0);
    }

    void captionsShowCp932FileNamesDecoded()
    {
        Fixture f;
        // テスト.bas as a Windows archive leaves it: CP932 bytes, no UTF-8.
        const std::string path = f.dir.path().toStdString() + "/\x83\x65\x83\x58\x83\x67.bas";
        std::ofstream(path, std::ios::binary) << "Sub A()\r\n";
        OpenByExtension(*f.form, path, 0);
        QVERIFY(f.list());
        QVERIFY2(f.list()->windowTitle().contains(QString::fromUtf8("/テスト.bas - 1 Line")),
                 qPrintable(f.list()->windowTitle()));
        // U+FFFD is what a decoder puts in place of bytes it cannot read, so finding it would mean
        // the name was decoded as the wrong encoding.
        QVERIFY(!f.list()->windowTitle().contains(QChar(0xFFFD)));
    }

    void secondFileRefillsTheOneListWindow()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        ListF *first = f.list();
        OpenByExtension(*f.form, fixture("module1.bas"), 0);
        // The same pointer shows that the window was filled again, not replaced; the count below
        // shows that no second one was added.
        QCOMPARE(f.list(), first);
        QCOMPARE(f.listLines().size(), 5);
        QCOMPARE(test::childrenOf<ListF>(*f.form).size(), 1u);
    }

    void enterOnAListEntryOpensIt()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        f.form->activateWindow();
        f.list1()->setFocus();
        // Focus arrives through the event loop, so it has to be waited for.
        QTRY_COMPARE(QApplication::focusWidget(), f.list1());
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            f.list1()->setCurrentRow(3);
            const std::size_t before = f.codeViews().size();
            QTest::keyClick(f.list1(), key);
            QCOMPARE(f.codeViews().size(), before + 1);
            // The code view's combo box must stand on the row that was opened, here 3.
            QCOMPARE(f.codeViews().back()->findChild<QComboBox *>("CboProc")->currentIndex(), 3);
            // The first key has opened a code view, so the list is brought back to the front for
            // the second one.
            f.form->mdiArea()->setActiveSubWindow(
                qobject_cast<QMdiSubWindow *>(f.list()->parentWidget()));
            f.list1()->setFocus();
        }
    }

    void listKeepsItsOwnFileAfterAnotherIsOpened()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        OpenByExtension(*f.form, fixture("module1.bas"), 1); // a code view of another file
        // The shared current path has now moved to the second file. Opening row 6 must still read
        // form1.frm, so the list has to go by the path it was filled from.
        QCOMPARE(f.state.CurrentFilePath, fixture("module1.bas"));
        CodeSrcF *view = f.openEntry(6);
        QCOMPARE(view->path(), fixture("form1.frm"));
        QVERIFY(text1(view).startsWith(QString::fromUtf8("' 解析")));
        f.list1()->clearSelection();
        f.list1()->item(3)->setSelected(true);
        f.list1()->item(9)->setSelected(true);
        // Names come back as the source spells them, including the space before the parenthesis of
        // Form_Unload.
        QCOMPARE(f.list()->selectedNames(), (std::vector<std::string>{"Form_Load", "Form_Unload "}));
        QVERIFY(f.list()->listPrintText().find("Friend Function    Parse") != std::string::npos);
    }

    void sortCommandSortsTheListWindow()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("module1.bas"), 0);
        f.form->findChild<QAction *>("M_Sort")->trigger();
        // Main comes before GetName in the file, so GetName on row 2 and Main on row 3 show the
        // sorted order. The declarations stay on top.
        QCOMPARE(f.listLines()[2], QString("Private Function GetName(ByVal n As Integer) As String"));
        QCOMPARE(f.listLines()[3], QString("Sub              Main ()"));
        // The command sorts the rows on show and leaves the saved option as it was.
        QVERIFY(!f.state.options.ProcSort);
    }

    void listLayoutFollowsTheWindow()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        ListF *list = f.list();
        list->parentWidget()->resize(600, 400);
        // The resize reaches the list and its buttons through events, which must run before the
        // sizes are read.
        QCoreApplication::processEvents();
        const int w = list->width();
        auto *close = list->findChild<QPushButton *>("Cmd_Close");
        // The close button takes the last of four quarters, in whole pixels: a width of 598 gives
        // quarters of 149 and an x of 447, which leaves 2 pixels free at the right.
        QCOMPARE(close->geometry(), QRect(3 * (w / 4), list->height() - close->height(), w / 4,
                                          close->height()));
        QCOMPARE(f.list1()->height(), list->height() - close->height());
    }
};

QTEST_MAIN(TestListF)
#include "tst_listf.moc"
