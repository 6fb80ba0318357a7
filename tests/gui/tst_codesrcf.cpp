/*
 * Opens source files through the main form and checks what the code view shows: section text,
 * counts, window slots, line numbers, colours and text encoding. A typical test makes a Fixture,
 * opens a file with OpenByExtension, takes a view with openEntry and reads its child widgets by
 * object name, so renaming a child breaks the lookups. The helpers at the top build numbered
 * source text, look up colours and press the cancel box from a timer while a long read is running.
 * Clipboard and current directory belong to the whole process, so what one test leaves there is
 * seen by the next.
 */
#include "gui/dialogs/abort.h"
#include "tests/gui/viewfixture.h"

#include "gui/views/codetext.h"
#include "tests/gui/colourat.h"
#include "gui/views/vbhighlighter.h"

#include <QInputDialog>
#include <QProgressBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <unistd.h>

using namespace tovrik;
using test::counts;
using test::fixture;
using test::text1;
using Fixture = test::ViewFixture;

namespace {

/// Presses 中　断 on a read's cancel box as soon as it shows, noting how far the read was
/// (in the box's own units).
struct CancelPresser
{
    // The timer fires only while events are being processed, so the press comes from inside the
    // read under test; a read that processed no events could not be cancelled this way.
    CancelPresser()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<Abort *>(w);
                if (!box || !box->isVisible())
                    continue;
                const auto *bar = box->findChild<QProgressBar *>("Progress");
                // Read before the click, because the click may end the read and take the box with
                // it.
                done = bar->value();
                total = bar->maximum();
                ++presses;
                QTest::mouseClick(box->findChild<QPushButton *>("Command1"), Qt::LeftButton);
                // One press per tick. A box still visible at the next tick, 10 ms later, would be
                // pressed again and push presses above 1.
                return;
            }
        });
        timer.start(10);
    }
    QTimer timer;
    int presses = 0;
    // With no press at all both stay -1, so a check that done < total fails instead of passing by
    // accident.
    int done = -1;
    int total = -1;
};

// Finds hidden boxes too, unlike CancelPresser: after a read the box must be gone, not merely out
// of sight.
bool anyCancelBox()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<Abort *>(w))
            return true;
    }
    return false;
}

/// A module of n numbered declaration lines, then a procedure with a comment above it.
std::string numberedModule(int n)
{
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "Dim v" + std::to_string(i) + " As Long\r\n";
    s += "\r\n' about P\r\nSub P()\r\n  x = 1 ' set\r\nEnd Sub\r\n";
    return s;
}

CodeText *codeText(CodeSrcF *view)
{
    return view->findChild<CodeText *>("Text1");
}

QColor colourAt(CodeSrcF *view, int line, int position)
{
    return test::colourAt(*codeText(view)->document(), line, position);
}

/// The block at the middle of the text box's view.
int middleBlock(CodeText *text)
{
    return text->cursorForPosition(QPoint(10, text->viewport()->height() / 2)).blockNumber();
}

} // namespace

class TestCodeSrcF : public QObject
{
    Q_OBJECT

private slots:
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
        // Integer division: slot 1 lands at 301 / 15 = 20 and slot 2 at 601 / 15 = 40, a step of
        // 20 pixels right and down.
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
        // b still holds slot 2, so getting 1 here shows that a freed slot is handed out again
        // before a new number, 3, is used.
        QCOMPARE(c->slot(), 1);
        QCOMPARE(counts(c), QString(" 3( 0)"));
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
        // cursorRect gives whole pixels while the font metrics may be fractional, hence the
        // rounding: a space 7.2 wide gives 8 * 7.2 = 57.6, compared as 58.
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
        // Different text on the clipboard makes a paste that got through visible, and keeps the
        // last check from passing on what M_Cut left there.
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
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal
        // is sent by hand to stand for a click.
        emit combo->activated(8);
        QCOMPARE(text1(view), QString("Private Sub Noop(): End Sub\n"));
        combo->setEditText("typed");
        QCOMPARE(text1(view), QString("Private Sub Noop(): End Sub\n"));
    }

    void severalFilesOpenOneCodeViewEach()
    {
        Fixture f;
        // The last argument 1 gives each file a code view straight away; with 0 the file gets a
        // list window whose entries are opened one by one.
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
            // Put back before the checks, since a failing check returns at once and would leave
            // later tests in the wrong directory.
            QDir::setCurrent(here);
            const auto views = f.codeViews();
            QCOMPARE(views.size(), std::size_t{2});
            QCOMPARE(views[0]->path(), fixture("form1.frm"));
            QCOMPARE(views[1]->path(), fixture("module1.bas"));
            QVERIFY(!f.list());
        }
    }

    void longReadRunsWithACancelBox()
    {
        Fixture f;
        // A small procedure, then most of a gigabyte in one line of nothing (a hole in the
        // file: no disk), then the last procedure.
        const std::string path = f.write("huge.bas", "Sub First()\r\n  a\r\nEnd Sub\r\n");
        // Extends the file to 768 << 20 = 805306368 bytes, the added part reading as zeros. This
        // has to come before the append below, which puts the last procedure after the hole.
        QCOMPARE(::truncate(path.c_str(), off_t{768} << 20), 0);
        std::ofstream(path, std::ios::binary | std::ios::app) << "\r\nSub Last()\r\nEnd Sub\r\n";
        const std::vector<std::string> names = {"First", "Last"};

        CodeSrcF *view = openCodeWindow(*f.form, path, names, 0);
        QVERIFY(view);
        QCOMPARE(text1(view), QString("Sub First()\n  a\nEnd Sub\n"));
        auto *combo = view->findChild<QComboBox *>("CboProc");
        {
            // The presser lives only for this block, so its timer cannot cancel a read made
            // further down.
            CancelPresser press;
            QCOMPARE(view->selectEntry(1), SourceStatus::Cancelled);
            QCOMPARE(press.presses, 1);
            QVERIFY2(press.done < press.total, "stopped before the end");
        }
        // The window as it was, and not a word.
        QCOMPARE(text1(view), QString("Sub First()\n  a\nEnd Sub\n"));
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(counts(view), QString(" 3( 0)"));
        QVERIFY(f.reporter.messages.empty());
        QVERIFY(!anyCancelBox());
        {
            CancelPresser press;
            // This time the cancel hits the opening of a window: no view comes back, and the slot
            // meant for it must not stay taken.
            QVERIFY(!openCodeWindow(*f.form, path, names, 1));
            QCOMPARE(press.presses, 1);
            QVERIFY(press.done < press.total);
        }
        QCOMPARE(f.codeViews().size(), std::size_t{1});
        QVERIFY(!f.form->codeWindows().isUsed(2));
        QVERIFY(f.reporter.messages.empty());
        QCOMPARE(f.reporter.depth, 0);
        // Still usable.
        QCOMPARE(view->selectEntry(0), SourceStatus::Ok);
        CodeSrcF *again = openCodeWindow(*f.form, path, names, 0);
        QVERIFY(again);
        // view still holds slot 1, so the new window gets 2 only if the cancelled one left that
        // number free.
        QCOMPARE(again->slot(), 2);
    }

    void procedureIsColouredAndNumberedAsTheFile()
    {
        Fixture f;
        OpenByExtension(*f.form, f.write("m.bas", numberedModule(3)), 0);
        CodeSrcF *view = f.openEntry(1);
        QVERIFY(view);
        QCOMPARE(text1(view), QString("' about P\nSub P()\n  x = 1 ' set\nEnd Sub\n"));
        const CodeText *text = codeText(view);
        QCOMPARE(text->firstLine(), 5);
        QCOMPARE(text->fileLineOf(1), 6);
        QVERIFY(text->gutterWidth() > 0);
        const CodeColours &c = codeColours(false);
        QCOMPARE(colourAt(view, 0, 2), c.comment);
        QCOMPARE(colourAt(view, 1, 0), c.keyword);
        // In "  x = 1 ' set" the 1 stands at position 6 and the apostrophe at 8, so position 9 is
        // already inside the comment.
        QCOMPARE(colourAt(view, 2, 6), c.number);
        QCOMPARE(colourAt(view, 2, 9), c.comment);
        // 自動: a module of ASCII alone reads as ASCII.
        QVERIFY(view->findChild<QLabel *>("LblStatus")->text().contains("ASCII"));
    }

    void optionsOffShowPlainUnnumberedText()
    {
        Fixture f;
        std::ofstream(f.state.SettingsPath, std::ios::app) << "[View]\nColour=0\nLineNumbers=0\n";
        OpenByExtension(*f.form, f.write("m.bas", numberedModule(3)), 0);
        CodeSrcF *view = f.openEntry(1);
        QVERIFY(view);
        const QTextBlock block = codeText(view)->document()->findBlockByNumber(1);
        // Highlighting is kept as formats in the block's layout. Block 1 starts with the keyword
        // Sub, so an empty list means that no colouring was done.
        QVERIFY(block.layout()->formats().isEmpty());
        QCOMPARE(codeText(view)->gutterWidth(), 0);
        // Turned on again, as the options dialog does for open views.
        view->applyOptions(CodeViewOptions{});
        // A default CodeViewOptions has both options on, and a view that is already open must take
        // them without being reopened.
        QCOMPARE(colourAt(view, 1, 0), codeColours(false).keyword);
        QVERIFY(codeText(view)->gutterWidth() > 0);
    }

    void darkTextBoxTakesTheDarkColours()
    {
        Fixture f;
        OpenByExtension(*f.form, f.write("m.bas", numberedModule(3)), 0);
        CodeSrcF *view = f.openEntry(1);
        QVERIFY(view);
        // Only two roles are changed, and the palette is set on the view, not on the text box,
        // which has to inherit it and colour its text again.
        QPalette dark = codeText(view)->palette();
        dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
        dark.setColor(QPalette::Text, QColor(0xD0, 0xD0, 0xD0));
        view->setPalette(dark);
        QCOMPARE(colourAt(view, 1, 0), codeColours(true).keyword);
    }

    void ctrlGMovesToTheFilesLine()
    {
        Fixture f;
        OpenByExtension(*f.form, f.write("m.bas", numberedModule(400)), 0);
        CodeSrcF *view = f.openEntry(0); // the declarations
        QVERIFY(view);
        CodeText *text = codeText(view);
        QCOMPARE(text->firstLine(), 1);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_G, Qt::ControlModifier);
        // keyClick returns with the dialog still open. A dialog run in a loop of its own would
        // hang the test here, with nobody to answer it.
        auto *ask = view->findChild<QInputDialog *>("GoToLine");
        QVERIFY(ask);
        auto *spin = ask->findChild<QSpinBox *>();
        QVERIFY(spin);
        QCOMPARE(spin->maximum(), text->lastFileLine());
        spin->setValue(300);
        ask->accept();
        QCOMPARE(text->textCursor().blockNumber(), 299);
        QCOMPARE(text->currentFileLine(), 300);
        // The line must come to the middle of the view, not just into sight; one line of leeway
        // allows for uneven viewport heights.
        QVERIFY(std::abs(middleBlock(text) - 299) <= 1);
        QVERIFY(view->findChild<QLabel *>("LblStatus")->text().contains("300"));
        QVERIFY(!text->goToFileLine(100000)); // not in this section: nothing moves
        QCOMPARE(text->currentFileLine(), 300);
    }

    void aSpanishFileReadsAsWrittenAndColoured()
    {
        Fixture f;
        OpenByExtension(*f.form, fixture("encodings/spanish1252.bas"), 0);
        CodeSrcF *view = f.openEntry(0);
        QVERIFY(view);
        const QStringList lines = text1(view).split('\n');
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines[2], QString::fromUtf8("'Código Postal 1900"));
        QVERIFY(view->findChild<QLabel *>("LblStatus")->text().contains("1252"));
        // The comment's colour reaches past the accent to the line's end.
        QCOMPARE(colourAt(view, 2, 17), codeColours(false).comment);
    }

    // The sample text is split into two literals after \xF3 because a hex escape takes every hex
    // digit that follows, and the d of "digo" is one.
    void reopenReadsTheFileInAnotherPage()
    {
        Fixture f;
        // 'Código in Windows-1252: as CP932, 0xF3 would take the "d" with it.
        OpenByExtension(*f.form, f.write("m.bas", "' C\xF3" "digo Postal 1900\r\nDim a\r\n"), 0);
        CodeSrcF *view = f.openEntry(0);
        QVERIFY(view);
        QCOMPARE(view->reopenWithEncoding(Encoding::Cp932), SourceStatus::Ok);
        QVERIFY(!text1(view).contains(QString::fromUtf8("Código")));
        QVERIFY(view->findChild<QLabel *>("LblStatus")->text().contains("Shift_JIS"));
        // The accent must come back whole after the misreading, so nothing of the first page's
        // result may carry over into the second.
        QCOMPARE(view->reopenWithEncoding(Encoding::Cp1252), SourceStatus::Ok);
        QVERIFY(text1(view).startsWith(QString::fromUtf8("' Código Postal 1900")));
        QVERIFY(view->findChild<QLabel *>("LblStatus")->text().contains("1252"));
    }
};

QTEST_MAIN(TestCodeSrcF)
#include "tst_codesrcf.moc"
