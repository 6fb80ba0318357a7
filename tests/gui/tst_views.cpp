#include "core/text/codec.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "gui/frame/baseform.h"
#include "gui/app/text.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"
#include "gui/frame/children.h"
#include "gui/frame/opener.h"
#include "tests/support/guisupport.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>

using namespace tovrik;

namespace {

using test::RecordingReporter;

using test::fixture;

std::string options(bool header, bool params, bool sort)
{
    return "[Option]\nHeader=" + std::to_string(header) + "\nParamator=" +
           std::to_string(params) + "\nProcSort=" + std::to_string(sort) +
           "\n[Windows]\nSizes=Design\n"; // the design sizes and places
}

struct Fixture : test::MainWindowFixture
{
    explicit Fixture(bool header = true, bool params = true, bool sort = false)
        : MainWindowFixture({1200, 900}, options(header, params, sort))
    {
    }
    std::string write(const char *name, const std::string &bytes)
    {
        return test::writeFile(dir.path().toStdString(), name, bytes);
    }
    ListF *list() const { return listWindow(*form); }
    QListWidget *list1() const { return list()->findChild<QListWidget *>("List1"); }
    std::vector<CodeSrcF *> codeViews() const { return test::childrenOf<CodeSrcF>(*form); }
    QStringList listLines() const { return test::itemsOf(list1()); }
    /// Opens entry row with the 詳細 button, or by a double-click on the line.
    CodeSrcF *openEntry(int row, bool doubleClick = false)
    {
        list1()->setCurrentRow(row);
        if (doubleClick)
            emit list1()->itemDoubleClicked(list1()->item(row));
        else
            QTest::mouseClick(list()->findChild<QPushButton *>("Cmd_CodeDisp"), Qt::LeftButton);
        const auto views = codeViews();
        return views.empty() ? nullptr : views.back();
    }
};

QString text1(CodeSrcF *view)
{
    return view->findChild<QPlainTextEdit *>("Text1")->toPlainText();
}
QString counts(CodeSrcF *view)
{
    return view->findChild<QLabel *>("Label3")->text();
}

} // namespace

class TestViews : public QObject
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
        QCOMPARE(f.listLines(), QStringList({"<<  Declare Section  >>",
                                             "Function MessageBox Lib \"user32\" Alias "
                                             "\"MessageBoxA\" ",
                                             "Main ", "Twice", "GetName"}));
        const std::string text = f.list()->listPrintText();
        QVERIFY(text.find("Private Function GetName(ByVal n As Integer) As String\r\n") !=
                std::string::npos);
        QVERIFY(text.rfind(" - 16 Line (Comment: 2)\r\n") != std::string::npos);
    }

    void emptyFileShowsOneEmptyLine()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("empty.bas"), 0);
        QCOMPARE(f.listLines(), QStringList({QString()}));
        QVERIFY(f.list()->windowTitle().endsWith(" - 0 Line (Comment: 0)"));
    }

    void refusalsShowTheirMessages()
    {
        Fixture f;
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
        QVERIFY(!f.list()->windowTitle().contains(QChar(0xFFFD)));
    }

    void secondFileRefillsTheOneListWindow()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        ListF *first = f.list();
        OpenByExtension(*f.form, fixture("module1.bas"), 0);
        QCOMPARE(f.list(), first);
        QCOMPARE(f.listLines().size(), 5);
        QCOMPARE(test::childrenOf<ListF>(*f.form).size(), 1u);
    }

    void doubleClickOpensCascadedCodeViews()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        CodeSrcF *a = f.openEntry(3, true);
        QVERIFY(a);
        QCOMPARE(a->windowTitle(), QString::fromStdString(fixture("form1.frm")));
        QVERIFY(text1(a).startsWith("'\n"));
        QVERIFY(text1(a).contains(QString::fromUtf8("フォームの初期化")));
        QCOMPARE(counts(a), QString(" 9( 2)"));
        QCOMPARE(a->findChild<QComboBox *>("CboProc")->currentIndex(), 3);
        QCOMPARE(a->parentWidget()->pos(), QPoint(301 / 15, 301 / 15));
        QCOMPARE(a->slot(), 1);

        CodeSrcF *b = f.openEntry(3); // the same entry again: a second window
        QVERIFY(b && b != a);
        QCOMPARE(b->slot(), 2);
        QCOMPARE(b->parentWidget()->pos(), QPoint(601 / 15, 601 / 15));
        QCOMPARE(text1(b), text1(a));

        a->parentWidget()->close();
        QCoreApplication::processEvents();
        QVERIFY(!f.form->codeWindows().isUsed(1));
        CodeSrcF *c = f.openEntry(4);
        QCOMPARE(c->slot(), 1);
        QCOMPARE(counts(c), QString(" 3( 0)"));
    }

    void enterOnAListEntryOpensIt()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        f.form->activateWindow();
        f.list1()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), f.list1());
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            f.list1()->setCurrentRow(3);
            const std::size_t before = f.codeViews().size();
            QTest::keyClick(f.list1(), key);
            QCOMPARE(f.codeViews().size(), before + 1);
            QCOMPARE(f.codeViews().back()->findChild<QComboBox *>("CboProc")->currentIndex(), 3);
            f.form->mdiArea()->setActiveSubWindow(
                qobject_cast<QMdiSubWindow *>(f.list()->parentWidget()));
            f.list1()->setFocus();
        }
    }

    void codeTextTabsStopEveryEightCharacters()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        auto *text = f.openEntry(3)->findChild<QPlainTextEdit *>("Text1");
        const QFontMetricsF fm(text->font());
        text->setPlainText("\tx");
        QTextCursor c = text->textCursor();
        c.setPosition(1);
        text->setTextCursor(c);
        const int atX = text->cursorRect().left();
        c.setPosition(0);
        text->setTextCursor(c);
        QCOMPARE(atX - text->cursorRect().left(),
                 qRound(8 * fm.horizontalAdvance(QLatin1Char(' '))));
    }

    void codeTextCannotBeTypedIntoButCopies()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        CodeSrcF *view = f.openEntry(6);
        auto *text = view->findChild<QPlainTextEdit *>("Text1");
        const QString before = text->toPlainText();
        text->setFocus();
        QTest::keyClicks(text, "xyz");
        QTest::keyClick(text, Qt::Key_Backspace);
        QTest::keyClick(text, Qt::Key_Delete);
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(text->toPlainText(), before);
        text->selectAll();
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), before);
    }

    void editMenuLeavesTheReadOnlyCodeTextAlone()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        CodeSrcF *view = f.openEntry(6);
        auto *text = view->findChild<QPlainTextEdit *>("Text1");
        QVERIFY(text->isReadOnly());
        const QString before = text->toPlainText();
        text->setFocus();
        text->selectAll();
        auto trigger = [&f](const char *name) { f.form->findChild<QAction *>(name)->trigger(); };
        trigger("M_Cut"); // copies, removes nothing
        QCOMPARE(QGuiApplication::clipboard()->text(), before);
        QCOMPARE(text->toPlainText(), before);
        QGuiApplication::clipboard()->setText("pasted");
        trigger("M_Paste");
        trigger("M_Undo");
        QCOMPARE(text->toPlainText(), before);
        trigger("M_Copy");
        QCOMPARE(QGuiApplication::clipboard()->text(), before);
    }

    void comboChoiceLoadsAnotherSection()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        CodeSrcF *view = f.openEntry(0);
        QCOMPARE(text1(view), QString("VB.Form frmMain\n   VB.CommandButton cmdOK\n"
                                      "   VB.TextBox txtName(0)\n"));
        QCOMPARE(counts(view), QString(" 3( 0)"));
        auto *combo = view->findChild<QComboBox *>("CboProc");
        combo->setCurrentIndex(8);
        emit combo->activated(8);
        QCOMPARE(text1(view), QString("Private Sub Noop(): End Sub\n"));
        combo->setEditText("typed");
        QCOMPARE(text1(view), QString("Private Sub Noop(): End Sub\n"));
    }

    void severalFilesOpenOneCodeViewEach()
    {
        Fixture f;
        for (const char *name : {"form1.frm", "module1.bas", "class1.cls"})
            OpenByExtension(*f.form, fixture(name), 1);
        const auto views = f.codeViews();
        QCOMPARE(views.size(), std::size_t{3});
        QVERIFY(!f.list());
        QVERIFY(text1(views[1]).startsWith("Attribute VB_Name = \"Module1\"\n"));
        QCOMPARE(text1(views[2]), QString("Class : MultiUse\n"));
    }

    void commandLineFilesOpenAsADropDoes()
    {
        {
            Fixture f;
            openFiles(*f.form, {fixture("form1.frm")});
            QVERIFY(f.list());
            QVERIFY(f.codeViews().empty());
        }
        {
            Fixture f;
            const QString here = QDir::currentPath();
            QDir::setCurrent(QString::fromStdString(test::fixturesDir()));
            openFiles(*f.form, {"form1.frm", "./module1.bas"});
            QDir::setCurrent(here);
            const auto views = f.codeViews();
            QCOMPARE(views.size(), std::size_t{2});
            QCOMPARE(views[0]->path(), fixture("form1.frm"));
            QCOMPARE(views[1]->path(), fixture("module1.bas"));
            QVERIFY(!f.list());
        }
    }

    void listKeepsItsOwnFileAfterAnotherIsOpened()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        OpenByExtension(*f.form, fixture("module1.bas"), 1); // a code view of another file
        QCOMPARE(f.state.CurrentFilePath, fixture("module1.bas"));
        CodeSrcF *view = f.openEntry(6);
        QCOMPARE(view->path(), fixture("form1.frm"));
        QVERIFY(text1(view).startsWith(QString::fromUtf8("' 解析")));
        f.list1()->clearSelection();
        f.list1()->item(3)->setSelected(true);
        f.list1()->item(9)->setSelected(true);
        QCOMPARE(f.list()->selectedNames(), (std::vector<std::string>{"Form_Load", "Form_Unload "}));
        QVERIFY(f.list()->listPrintText().find("Friend Function    Parse") != std::string::npos);
    }

    void sortCommandSortsTheListWindow()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("module1.bas"), 0);
        f.form->findChild<QAction *>("M_Sort")->trigger();
        QCOMPARE(f.listLines()[2], QString("Private Function GetName(ByVal n As Integer) As String"));
        QCOMPARE(f.listLines()[3], QString("Sub              Main ()"));
        QVERIFY(!f.state.options.ProcSort);
    }

    void listLayoutFollowsTheWindow()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("form1.frm"), 0);
        ListF *list = f.list();
        list->parentWidget()->resize(600, 400);
        QCoreApplication::processEvents();
        const int w = list->width();
        auto *close = list->findChild<QPushButton *>("Cmd_Close");
        QCOMPARE(close->geometry(), QRect(3 * (w / 4), list->height() - close->height(), w / 4,
                                          close->height()));
        QCOMPARE(f.list1()->height(), list->height() - close->height());
    }
};

QTEST_MAIN(TestViews)
#include "tst_views.moc"
