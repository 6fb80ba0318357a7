/*
 * Runs whole listings through the main window and checks what comes out: PDF pages, saved text
 * files, the preview, and the messages and flags left behind. A test sets the options, opens a
 * file, then calls printListing or clicks a button. With OutputDev false the output goes to the
 * PDF path given; with it true a text file is saved under a name asked for in a modal box. Such a
 * box blocks the call that opened it, so its answer must be scheduled beforehand and runs from a
 * timer inside the box's own event loop. ListingBusy is set while a run is going on, and several
 * answers watch it to know when to give up.
 */
#include "core/listing/pagelayout.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "core/text/sjistext.h"
#include "gui/frame/baseform.h"
#include "gui/app/fonts.h"
#include "gui/app/printermetrics.h"
#include "gui/dialogs/abort.h"
#include "gui/dialogs/filenameinputbox.h"
#include "gui/frame/guilisting.h"
#include "gui/frame/children.h"
#include "gui/frame/opener.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"
#include "tests/support/guisupport.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <fstream>
#include <memory>

using namespace tovrik;

namespace {

using tovrik::test::RecordingReporter;

// Reads in binary so that line ends and CP932 bytes are compared exactly as saved. A file that
// cannot be opened gives an empty string.
std::string slurp(const QString &path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int pdfPages(const QString &pdf)
{
    const QString info = test::programOutput("pdfinfo", {pdf});
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    // An output line such as "Pages:   3" gives 3. When there is no such line the result is -1,
    // which cannot be taken for a real page count.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString &pdf)
{
    // The final "-" sends the text to standard output, and -layout keeps a line number and its
    // source text on one line.
    return test::programOutput("pdftotext", {"-layout", pdf, "-"});
}

// A 1000 by 800 main window with line numbers on, a page per procedure and no margins. Tests
// change these options after construction, before the listing starts.
struct Fixture : test::MainWindowFixture
{
    Fixture() : MainWindowFixture({1000, 800})
    {
        state.options.ListNo = true;
        state.options.ProcPage = true;
        state.options.TMargin = 0;
        state.options.LMargin = 0;
    }
    QString path(const QString &name) const { return dir.path() + "/" + name; }
    std::string write(const char *name, const std::string &bytes)
    {
        const std::string p = path(name).toStdString();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    ListF *open(const std::string &file)
    {
        OpenByExtension(*form, file, 0);
        return listWindow(*form);
    }
};

// Opens as two rows: the declare section at row 0 and Alpha at row 1.
const std::string kTwoEntries = "Sub Alpha()\r\n    Beep\r\nEnd Sub\r\n";

/// Both halves of an #If, an Event beside a Sub of its name, lines between the sections.
const std::string kTwins = "Option Explicit\r\n"
                           "#If Release Then\r\n"
                           "Sub Report()\r\n    quiet\r\nEnd Sub\r\n"
                           "#Else\r\n"
                           "Sub Report()\r\n    loud\r\nEnd Sub\r\n"
                           "#End If\r\n"
                           "Public Event Changed()\r\n"
                           "\r\n' a banner\r\n\r\n"
                           "Friend Sub Changed()\r\n    beside\r\nEnd Sub\r\n"
                           "' trailing\r\n";

/// The row of the occurrence-th entry called name.
int rowOf(const ListF &list, std::string_view name, int occurrence)
{
    const ProcTable &entries = list.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The countdown happens only on a matching name, because && stops at the first false
        // operand. For "Report" and 1, the first match lowers occurrence to 0 and the second is
        // returned. Names are trimmed because they can keep the space before a parenthesis.
        if (Trim(entries[i].Name) == name && occurrence-- == 0)
            return static_cast<int>(i);
    }
    return -1;
}

/// Answers the modal windows a listing opens to save, in order, once each is up.
void answerLater(QObject *context, const std::function<bool()> &answer)
{
    // Looks every 20 ms and schedules itself again until the answer returns true. The timer
    // belongs to context and dies with it, so whatever the answer captures by reference must
    // outlive context.
    QTimer::singleShot(20, context, [context, answer] {
        if (!answer())
            answerLater(context, answer);
    });
}

/// Types name into the file-name input box once it is open, then presses OK.
void typeNameLater(QObject *context, const QString &name)
{
    // The name is captured by value, since the timer runs after this function has returned.
    answerLater(context, [name] {
        auto *box = qobject_cast<FileNameInputBox *>(QApplication::activeModalWidget());
        // No modal window yet, or another kind of one, means trying again later.
        if (!box)
            return false;
        box->findChild<QLineEdit *>("Text1")->setText(name);
        QTest::mouseClick(box->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        return true;
    });
}

} // namespace

class TestListing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerFontSubstitutions(); }

    void listPrintToPdfGivesThreeNumberedLines()
    {
        Fixture f;
        f.state.options.OutputDev = false;
        ListF *list = f.open(f.write("two.bas", kTwoEntries));
        f.state.listingStyle.pageHeader = false; // the page as it was before headers
        QVERIFY(list);
        const QString pdf = f.path("list.pdf");
        // ModeText prints the strings as they are given, whereas ModeProcedures takes them as
        // entry names to look up in the source file.
        const auto out = printListing(*f.form, {list->listPrintText()}, ModeText, {}, pdf);
        QCOMPARE(out.status, ListingStatus::Done);
        QCOMPARE(pdfPages(pdf), 1);
        const QStringList lines = pdfText(pdf).split('\n', Qt::SkipEmptyParts);
        QStringList numbered;
        for (const QString &l : lines) {
            // pdftotext ends a page with a form feed, which would otherwise be counted as a line
            // of the listing.
            if (!l.trimmed().isEmpty() && !l.startsWith('\f'))
                numbered << l.trimmed();
        }
        // The three lines are the list's title, the declare section and Alpha.
        QCOMPARE(numbered.size(), 3);
        QVERIFY(numbered[0].startsWith("000001 : ") && numbered[0].contains("two.bas -"));
        // pdftotext gives runs of spaces back as one where a word gap is that wide.
        QCOMPARE(numbered[1].simplified(), QString("000002 : << Declare Section >>"));
        QCOMPARE(numbered[2], QString("000003 : Sub Alpha()"));
        QVERIFY(!f.state.ListingBusy);
    }

    void procedurePrintPagesPerProcedure_data()
    {
        QTest::addColumn<bool>("procPage");
        QTest::addColumn<int>("pages");
        // Three procedures give three pages when each starts its own, and fit on one when they
        // follow each other.
        QTest::newRow("page per procedure") << true << 3;
        QTest::newRow("one after another") << false << 1;
    }
    void procedurePrintPagesPerProcedure()
    {
        QFETCH(bool, procPage);
        QFETCH(int, pages);
        Fixture f;
        f.state.options.OutputDev = false;
        f.state.options.ProcPage = procPage;
        f.state.options.TMargin = 15;
        f.state.options.LMargin = 20;
        // The four escaped bytes are 日本 in CP932; the PDF must show them decoded.
        const std::string file = f.write(
            "m.bas", "Sub A()\r\nEnd Sub\r\nSub B()\r\n    ' \x93\xfa\x96\x7b\r\nEnd Sub\r\n"
                     "Function C()\r\nEnd Function\r\n");
        QVERIFY(f.open(file));
        const QString pdf = f.path("procs.pdf");
        const auto out = printListing(*f.form, {"A", "B", "C"}, ModeProcedures, file, pdf);
        QCOMPARE(out.status, ListingStatus::Done);
        QCOMPARE(pdfPages(pdf), pages);
        const QString text = pdfText(pdf);
        // The file's own line numbers.
        QVERIFY2(text.contains("000004 :     ' 日本"), qPrintable(text));
        QVERIFY(text.contains("000006 : Function C()"));
    }

    void listPrintButtonSavesToTheNamedFile()
    {
        Fixture f;
        f.state.options.OutputDev = true;
        ListF *list = f.open(f.write("two.bas", kTwoEntries));
        f.state.listingStyle.pageHeader = false; // the page as it was before headers
        const QString saved = f.path("saved.txt");
        // Scheduled before the click, because the click does not return until the name box has
        // been answered.
        typeNameLater(this, saved);
        QTest::mouseClick(list->findChild<QPushButton *>("Cmd_Print"), Qt::LeftButton);
        const std::string text = slurp(saved);
        QVERIFY2(text.find("000002 : <<  Declare Section  >>\r\n000003 : Sub Alpha()\r\n") !=
                     std::string::npos,
                 text.c_str());
        // The prefix is nine characters long: six digits, a space, a colon and a space.
        QCOMPARE(text.substr(0, 9), std::string("000001 : "));
        QVERIFY(f.reporter.messages.empty());
    }

    void overwriteQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void overwriteQuestion()
    {
        QFETCH(bool, yes);
        Fixture f;
        QObject guard; // its timers, which see f, go before f does
        f.state.options.OutputDev = true;
        f.state.options.ListNo = false;
        const std::string file = f.write("two.bas", kTwoEntries);
        f.state.listingStyle.pageHeader = false; // the page as it was before headers
        f.open(file);
        const std::string saved = f.write("old.txt", "old");
        typeNameLater(this, QString::fromStdString(saved));
        QString question;
        // Starts polling together with the name answer. While the name box is up the cast gives
        // null, so this one waits until the question follows it.
        answerLater(&guard, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return false;
            // Caption and text are joined so that one comparison below covers both.
            question = box->windowTitle() + "|" + box->text();
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            return true;
        });
        QTest::mouseClick(f.form->findChild<ListF *>()->findChild<QPushButton *>("Cmd_SelPrint"),
                          Qt::LeftButton); // nothing selected: nothing happens
        // Had the button opened a name box, the two pending answers would have been spent on it
        // and the question would no longer be empty. They are still waiting for the run below.
        QVERIFY(question.isEmpty());
        printListing(*f.form, {"Alpha"}, ModeProcedures, file);
        QCOMPARE(question, QString::fromStdString("上書き確認|" + saved +
                                                  " はすでに存在しています．\r\n上書きしますか？"));
        // With numbers and header off, the saved file is just the procedure's own lines. Yes
        // replaces the old content completely, and No leaves it untouched.
        QCOMPARE(slurp(QString::fromStdString(saved)),
                 yes ? std::string("Sub Alpha()\r\n    Beep\r\nEnd Sub\r\n") : std::string("old"));
    }

    void cancelledOrEmptyNameSavesNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("empty name") << false;
    }
    void cancelledOrEmptyNameSavesNothing()
    {
        QFETCH(bool, cancel);
        Fixture f;
        f.state.options.OutputDev = true;
        const std::string file = f.write("two.bas", kTwoEntries);
        f.open(file);
        answerLater(this, [cancel] {
            auto *box = qobject_cast<FileNameInputBox *>(QApplication::activeModalWidget());
            if (!box)
                return false;
            // Command2 cancels the box, while Command1 accepts it with nothing typed.
            QTest::mouseClick(box->findChild<QPushButton *>(cancel ? "Command2" : "Command1"),
                              Qt::LeftButton);
            return true;
        });
        const auto out = printListing(*f.form, {"Alpha"}, ModeProcedures, file);
        // Declining to name a file ends the run as Done, not as Cancelled, which is the status for
        // stopping it from the progress box.
        QCOMPARE(out.status, ListingStatus::Done);
        // Hidden files are listed too, so a leftover temporary file would show up here as well.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"two.bas"}));
        QVERIFY(f.reporter.messages.empty());
    }

    void sourceRemovedDuringTheRunSavesNothing()
    {
        Fixture f;
        QObject guard; // its timers, which see f, go before f does
        f.state.options.OutputDev = true;
        const std::string file =
            f.write("three.bas", "Sub A()\r\nEnd Sub\r\nSub B()\r\nEnd Sub\r\nSub C()\r\nEnd Sub\r\n");
        f.open(file);
        const std::string saved = f.write("old.txt", "old");
        // The run lets events through as it starts: the file goes before its first section.
        QTimer::singleShot(0, &guard, [file] { std::remove(file.c_str()); });
        bool asked = false;
        // Ends in one of two ways: the name box appears, which is noted and dismissed so that the
        // test cannot hang, or the run is over and ListingBusy is false again.
        answerLater(&guard, [&] {
            if (auto *box = qobject_cast<FileNameInputBox *>(QApplication::activeModalWidget())) {
                asked = true;
                box->reject();
                return true;
            }
            return !f.state.ListingBusy;
        });
        const auto out = printListing(*f.form, {"A", "B", "C"}, ModeProcedures, file);
        QCOMPARE(out.status, ListingStatus::Failed);
        // The failure comes before any name is asked for, so the user is not made to choose a file
        // for a listing that cannot be made.
        QVERIFY(!asked);
        // One message for three unreadable sections: the run stops at the first, and the text ends
        // with that section's name, A.
        QCOMPARE(f.reporter.messages.size(), std::size_t{1});
        QCOMPARE(f.reporter.messages[0].text,
                 "エラー 53: ファイルが見つかりません.\r\n" + file + "\r\nA");
        QCOMPARE(slurp(QString::fromStdString(saved)), std::string("old"));
        // The source was removed by the timer, so old.txt is all that may remain; a partly written
        // listing would appear beside it.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"old.txt"}));
    }

    void outputThatIsTheSourceIsRefusedBeforeTheOverwriteQuestion()
    {
        Fixture f;
        // Declared after f and therefore destroyed first, which stops its timers before the state
        // they read is gone.
        QObject guard;
        f.state.options.OutputDev = true;
        const std::string file = f.write("two.bas", kTwoEntries);
        f.open(file);
        // The name typed is the path of the source itself.
        typeNameLater(this, QString::fromStdString(file));
        bool questioned = false;
        answerLater(&guard, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                questioned = true;
                // Answering Yes lets a wrongly asked question do its damage, which the comparison
                // of the source's content below would then reveal as well.
                box->button(QMessageBox::Yes)->click();
                return true;
            }
            // Both conditions are needed: the run must be over and no modal window may be left
            // waiting for an answer.
            return !f.state.ListingBusy && !QApplication::activeModalWidget();
        });
        printListing(*f.form, {"Alpha"}, ModeProcedures, file);
        QVERIFY(!questioned);
        QCOMPARE(f.reporter.messages.size(), std::size_t{1});
        QCOMPARE(f.reporter.messages[0].text, "出力先が読み込むファイルと同じです.\r\n" + file);
        QCOMPARE(f.reporter.messages[0].title, std::string("エラーメッセージ"));
        QCOMPARE(slurp(QString::fromStdString(file)), kTwoEntries);
    }

    void cancelBoxStopsTheRun()
    {
        Fixture f;
        QObject guard; // its timers, which see f, go before f does
        f.state.options.OutputDev = true;
        const std::string file = f.write("two.bas", kTwoEntries);
        f.open(file);
        QString caption, button;
        bool asked = false;
        // Fires when the run first lets events through, at which point the progress box should be
        // up.
        QTimer::singleShot(0, &guard, [&] {
            auto *box = QApplication::activeWindow()
                            ? QApplication::activeWindow()->findChild<Abort *>()
                            : nullptr;
            // The box may be a top-level window instead of a child of the active one, so all
            // top-level widgets are searched and a visible one takes precedence.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *a = qobject_cast<Abort *>(w); a && a->isVisible())
                    box = a;
            }
            // Without a box nothing is clicked and caption stays empty, so the comparison below
            // fails instead of a null pointer being used.
            if (!box)
                return;
            caption = box->windowTitle() + "|" + box->findChild<QLabel *>("Label1")->text();
            auto *cancel = box->findChild<QPushButton *>("Command1");
            button = cancel->text();
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        // Ends when the run does; a name box turning up after the cancel would be recorded and
        // closed.
        answerLater(&guard, [&] {
            if (auto *box = qobject_cast<FileNameInputBox *>(QApplication::activeModalWidget())) {
                asked = true;
                box->reject();
                return true;
            }
            return !f.state.ListingBusy;
        });
        const auto out = printListing(*f.form, {"Alpha", "Alpha"}, ModeProcedures, file);
        QCOMPARE(out.status, ListingStatus::Cancelled);
        QCOMPARE(caption, QString("印刷中|印刷中"));
        QCOMPARE(button, QString("中　断"));
        QVERIFY(!asked);
        // Both flags must be clear after a cancelled run. A busy flag left set would make the
        // print buttons refuse, as printButtonsRefusedWhileBusy shows.
        QVERIFY(!f.state.ListingBusy);
        QVERIFY(!f.state.ListingCancel);
    }

    void printButtonsRefusedWhileBusy()
    {
        Fixture f;
        QObject guard; // its timers, which see f, go before f does
        f.state.options.OutputDev = true;
        const std::string file = f.write("two.bas", kTwoEntries);
        ListF *list = f.open(file);
        // Cmd_SelPrint does nothing without a selection, so a row is selected to make the busy
        // flag the only reason for it to do nothing here.
        list->findChild<QListWidget *>("List1")->item(1)->setSelected(true);
        f.state.ListingBusy = true;
        bool opened = false;
        answerLater(&guard, [&] {
            if (auto *box = qobject_cast<FileNameInputBox *>(QApplication::activeModalWidget())) {
                opened = true;
                box->reject();
            }
            // One look is enough, whether or not a box was found, so the timer is not scheduled
            // again.
            return true;
        });
        QTest::mouseClick(list->findChild<QPushButton *>("Cmd_Print"), Qt::LeftButton);
        QTest::mouseClick(list->findChild<QPushButton *>("Cmd_SelPrint"), Qt::LeftButton);
        // Longer than the 20 ms of the timer, so the look takes place even though neither click
        // enters a modal loop.
        QTest::qWait(60);
        QVERIFY(!opened);
        // The flag was set by hand with no run behind it, so it is put back before the fixture
        // closes its window.
        f.state.ListingBusy = false;
    }

    void previewPaintsThePagesOfThePrint_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("pages");
        // A page per procedure: the three selected entries on three pages.
        QTest::newRow("list window's button") << "Cmd_SelPrint" << 3;
        QTest::newRow("File menu, list window") << "M_PrintPreview" << 3;
        // The list's own print is one running text, so the page per procedure does not split it.
        QTest::newRow("list itself") << "Cmd_Print" << 1;
        QTest::newRow("code view") << "CodeSrcF" << 1;
        QTest::newRow("File menu, code view") << "M_PrintPreview CodeSrcF" << 1;
    }
    void previewPaintsThePagesOfThePrint()
    {
        QFETCH(QString, from);
        QFETCH(int, pages);
        Fixture f;
        QObject guard; // its timers, which see f, go before f does
        // Not the text file: the preview shows the pages the printer would get.
        f.state.options.OutputDev = true;
        const std::string file = f.write(
            "m.bas", "Sub A()\r\nEnd Sub\r\nSub B()\r\nEnd Sub\r\nSub C()\r\nEnd Sub\r\n");
        ListF *list = f.open(file);
        QVERIFY(list);
        auto *entries = list->findChild<QListWidget *>("List1");
        // Starts at row 1 to leave out the declare section, which selects A, B and C: three
        // entries, three pages.
        for (int row = 1; row < entries->count(); ++row)
            entries->item(row)->setSelected(true);
        QWidget *window = list;
        if (from.contains("CodeSrcF")) {
            // Row 2 is B, so the code view holds a single procedure and its preview a single page.
            entries->setCurrentRow(2);
            list->openCurrentEntry();
            window = f.form->findChild<CodeSrcF *>();
            QVERIFY(window);
        }
        int shown = -1;
        QString title;
        // Runs while the preview is open. Title and page count are copied out here, because the
        // dialog may be gone once the call that opened it returns.
        answerLater(&guard, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return false;
            title = dialog->windowTitle();
            shown = dialog->findChild<QPrintPreviewWidget *>()->pageCount();
            dialog->reject();
            return true;
        });
        if (from.startsWith("M_PrintPreview")) {
            // The menu previews the active window's print.
            QMdiArea *area = f.form->mdiArea();
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(window->parentWidget()));
            // Activation settles through events, and the menu goes by the active window, so the
            // item must not be triggered before the right one is active.
            QTRY_VERIFY(area->activeSubWindow() && area->activeSubWindow()->widget() == window);
            auto *item = f.form->findChild<QAction *>("M_PrintPreview");
            QVERIFY(item->isEnabled());
            item->trigger();
        } else {
            // For the button cases the row's name is the button's object name; the code view has
            // its own Cmd_Print instead.
            auto *button = window->findChild<QPushButton *>(
                from == "CodeSrcF" ? QString("Cmd_Print") : from);
            button->findChild<QAction *>("Act_Preview")->trigger();
        }
        QCOMPARE(title, QString("印刷プレビュー"));
        QCOMPARE(shown, pages);
        QVERIFY(!f.state.ListingBusy);
        QVERIFY(f.reporter.messages.empty());
        // Nothing saved, nothing asked: the preview is no print.
        QStringList files = QDir(f.dir.path()).entryList(QDir::Files);
        // The program's settings file may lie in the same folder and is no output of the preview.
        files.removeAll("TOVRIK.INI");
        QCOMPARE(files, QStringList({"m.bas"}));
    }

    void startUpReadsTheListingStyle()
    {
        // The second argument is the settings text that the window starts with. The paper name is
        // accepted in lower case and Header=0 switches the page header off.
        test::MainWindowFixture f({800, 600}, "[Listing]\r\nPaper=a3\r\nHeader=0\r\n");
        QVERIFY(f.state.listingStyle.paper == PaperSize::A3);
        QVERIFY(!f.state.listingStyle.pageHeader);
        // The settings give no value for this one, so it shows the default.
        QVERIFY(f.state.listingStyle.numbers == ListingNumbers::File);
    }

    void textFileListingIsInTheChosenEncoding_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("saved");
        // Both rows start from the same CP932 source with CRLF ends. The CP932 listing keeps bytes
        // and line ends, while the UTF-8 one converts the text and ends its lines with a bare LF.
        QTest::newRow("cp932") << int(Encoding::Cp932)
                               << QByteArray("Sub Alpha()\r\n    ' \x93\xfa\x96\x7b\r\nEnd Sub\r\n");
        QTest::newRow("utf-8") << int(Encoding::Utf8)
                               << QByteArray("Sub Alpha()\n    ' 日本\nEnd Sub\n");
    }
    void textFileListingIsInTheChosenEncoding()
    {
        // The enum travels through the table as an int and is cast back below.
        QFETCH(int, encoding);
        QFETCH(QByteArray, saved);
        Fixture f;
        f.state.options.OutputDev = true;
        f.state.options.ListNo = false;
        f.state.listingStyle.pageHeader = false;
        f.state.listingStyle.textEncoding = static_cast<Encoding>(encoding);
        const std::string file =
            f.write("jp.bas", "Sub Alpha()\r\n    ' \x93\xfa\x96\x7b\r\nEnd Sub\r\n");
        f.open(file);
        const QString out = f.path("out.txt");
        typeNameLater(this, out);
        QCOMPARE(printListing(*f.form, {"Alpha"}, ModeProcedures, file).status,
                 ListingStatus::Done);
        QCOMPARE(QByteArray::fromStdString(slurp(out)), saved);
    }

    void sameNamedEntriesShowAndPrintTheirOwnSection_data()
    {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<QString>("text"); ///< the code view's and the print's
        // The same four cases run in file order and in sorted order. Entries of one name must keep
        // their relative order when sorted, since the first Report is expected to be the quiet
        // half both times.
        for (const bool sorted : {false, true}) {
            const char *order = sorted ? "sorted, " : "";
            QTest::addRow("%sfirst half", order)
                << sorted << "Report" << 0 << "Sub Report()\n    quiet\nEnd Sub\n";
            QTest::addRow("%ssecond half", order)
                << sorted << "Report" << 1 << "Sub Report()\n    loud\nEnd Sub\n";
            // An Event is a single declaration without a body, so its code view is empty.
            QTest::addRow("%sevent", order) << sorted << "Changed" << 0 << "";
            QTest::addRow("%ssub beside the event", order)
                << sorted << "Changed" << 1 << "Friend Sub Changed()\n    beside\nEnd Sub\n";
        }
    }

    void sameNamedEntriesShowAndPrintTheirOwnSection()
    {
        QFETCH(bool, sorted);
        QFETCH(QString, name);
        QFETCH(int, occurrence);
        QFETCH(QString, text);
        Fixture f;
        f.state.options.OutputDev = true;
        f.state.options.ListNo = false;
        f.state.listingStyle.pageHeader = false;
        // Set before the file is opened, so that the list is filled in the order under test.
        f.state.options.ProcSort = sorted;
        ListF *list = f.open(f.write("twins.bas", kTwins));
        QVERIFY(list);
        // Sorting moves the rows, so the row is looked up by name and occurrence instead of being
        // fixed.
        const int row = rowOf(*list, name.toStdString(), occurrence);
        QVERIFY(row >= 0);
        list->findChild<QListWidget *>("List1")->setCurrentRow(row);
        list->openCurrentEntry();
        auto *view = f.form->findChild<CodeSrcF *>();
        QVERIFY(view);
        // The entry must be opened by its row. A lookup by name alone would show the first Report,
        // or the Event, for both entries of a pair.
        QCOMPARE(view->findChild<QPlainTextEdit *>("Text1")->toPlainText(), text);
        if (text.isEmpty())
            return; // nothing to print
        const QString saved = f.path("code.txt");
        typeNameLater(this, saved);
        QTest::mouseClick(view->findChild<QPushButton *>("Cmd_Print"), Qt::LeftButton);
        // The text box hands out bare LF line ends while the saved CP932 file has CRLF, so the
        // expected text is converted before comparing.
        QCOMPARE(QString::fromStdString(slurp(saved)), QString(text).replace("\n", "\r\n"));
    }

    void everyEntryPrintedIsTheWholeFile()
    {
        Fixture f;
        f.state.options.OutputDev = true;
        f.state.options.ListNo = false;
        f.state.listingStyle.pageHeader = false;
        // Page breaks and sorting are off so that the sections follow each other exactly as they
        // do in the file.
        f.state.options.ProcPage = false;
        f.state.options.ProcSort = false;
        ListF *list = f.open(f.write("twins.bas", kTwins));
        QVERIFY(list);
        // This takes in the declare section too, without which the opening Option Explicit would
        // be missing from the output.
        list->findChild<QListWidget *>("List1")->selectAll();
        const QString saved = f.path("all.txt");
        typeNameLater(this, saved);
        QTest::mouseClick(list->findChild<QPushButton *>("Cmd_SelPrint"), Qt::LeftButton);
        // Each line once, in file order: the lines between sections with the one before.
        QCOMPARE(slurp(saved), kTwins);
    }

    void codeViewPrintsItsEntry()
    {
        Fixture f;
        f.state.options.OutputDev = true;
        f.state.options.ListNo = false;
        f.state.listingStyle.pageHeader = false; // the page as it was before headers
        const std::string file = f.write("two.bas", kTwoEntries);
        ListF *list = f.open(file);
        // Row 0 is the declare section, so row 1 is Alpha.
        list->findChild<QListWidget *>("List1")->setCurrentRow(1);
        list->openCurrentEntry();
        auto *view = f.form->findChild<CodeSrcF *>();
        QVERIFY(view);
        const QString saved = f.path("code.txt");
        typeNameLater(this, saved);
        QTest::mouseClick(view->findChild<QPushButton *>("Cmd_Print"), Qt::LeftButton);
        // Alpha fills the whole source file, so the print of its entry equals the file's text,
        // free of numbers and header.
        QCOMPARE(slurp(saved), std::string("Sub Alpha()\r\n    Beep\r\nEnd Sub\r\n"));
    }
};

QTEST_MAIN(TestListing)
#include "tst_listing.moc"
