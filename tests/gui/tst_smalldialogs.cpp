/*
 * Qt Test cases for an about box, a file name input box and the helpers that centre windows and
 * pick Japanese fonts. Data-driven slots come in pairs: the one ending in _data fills a table and
 * its partner runs once per row. Input box cases either show the box directly and drive it with
 * typeText and closeBox, or go through prompt, which queues a callback that acts once the modal
 * loop runs. Widgets are looked up by object name, so renaming one in a dialog breaks these tests.
 */
#include "core/programstate.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/dialogs/filenameinputbox.h"
#include "gui/dialogs/version.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <functional>

using tovrik::FileNameInputBox;
using tovrik::ProgramState;

namespace {

// Ways to end the input box. Ok and EnterKey must store the typed name; the other four must leave
// an empty one.
enum class Close { Ok, EnterKey, Cancel, Reject, CloseWindow, Escape };

void closeBox(FileNameInputBox &box, Close how)
{
    switch (how) {
    case Close::Ok:
        QTest::mouseClick(box.findChild<QPushButton *>("Command1"), Qt::LeftButton);
        break;
    case Close::EnterKey:
        QTest::keyClick(box.findChild<QLineEdit *>("Text1"), Qt::Key_Return);
        break;
    case Close::Cancel:
        QTest::mouseClick(box.findChild<QPushButton *>("Command2"), Qt::LeftButton);
        break;
    case Close::Reject:
        // Bypasses the Command2 button, as close() does below, so clearing the name only in that
        // button's click handler would fail these rows.
        box.reject();
        break;
    case Close::CloseWindow:
        box.close();
        break;
    case Close::Escape:
        QTest::keyClick(&box, Qt::Key_Escape);
        break;
    }
}

/// Types text into the line edit: key clicks for ASCII, an input-method commit (as a
/// Japanese IME delivers it) otherwise.
void typeText(QLineEdit *edit, const QString &text)
{
    // A single character outside ASCII sends the whole string through the input-method branch.
    // Empty text stays on the ASCII branch, where keyClicks sends nothing.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(edit, text);
        return;
    }
    // sendEvent delivers the commit before it returns, so the field already holds the text when
    // the caller presses a button.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

/// The centre of a rectangle, kept in halves so odd sizes compare exactly.
QPoint doubledCentre(const QRect &r)
{
    // A window 201 wide at x 859 gives 1919, and a screen 1920 wide at x 0 gives 1920: the half
    // pixel between their centres shows as a difference of 1.
    return {2 * r.x() + r.width(), 2 * r.y() + r.height()};
}

// Measures against the whole primary screen, not the area that task bars leave free. In doubled
// units a limit of 1 is half a pixel: even free space must be split exactly, while odd free space
// may put the spare pixel on either side.
bool isCentred(const QRect &window)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint d = doubledCentre(window) - doubledCentre(screen);
    // Halving the free space may lose one pixel on either axis.
    return std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1;
}

} // namespace

// Lets Close be stored in a test table and fetched again by QFETCH. The macro has to stand at
// global scope, after the enum and before its first use as a column.
Q_DECLARE_METATYPE(Close)

class TestSmallDialogs : public QObject
{
    Q_OBJECT

private:
    /// Runs PromptFileName; act gets the open box once its modal loop is running.
    QString prompt(ProgramState &state, const std::function<void(FileNameInputBox &)> &act)
    {
        bool found = false;
        // Queued before PromptFileName is called, because that call blocks until the box closes.
        // The lambda may capture locals by reference since prompt is still waiting on the stack
        // when the modal loop runs it.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<FileNameInputBox *>(QApplication::activeModalWidget());
            if (!box) {
                // Do not leave the modal loop running for ever.
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    // Rejecting the box lets PromptFileName return. found stays false, which tells
                    // this outcome from a genuine empty answer.
                    if (auto *other = qobject_cast<FileNameInputBox *>(w))
                        other->reject();
                }
                return;
            }
            found = true;
            // Both texts are read before act, which closes the box, and copied so that they
            // outlast it.
            m_promptOnOpen = box->findChild<QLabel *>("Label1")->text();
            m_textOnOpen = box->findChild<QLineEdit *>("Text1")->text();
            act(*box);
        });
        const std::string result = tovrik::PromptFileName(state, "名前を入れてください。", nullptr);
        if (!found)
            qWarning("the input box was not the active modal widget");
        m_found = found;
        return QString::fromStdString(result);
    }

    // Whether the last prompt() reached its box. The two texts below are written only in that
    // case, so check this first; otherwise they still hold values from an earlier call.
    bool m_found = false;
    QString m_promptOnOpen;
    QString m_textOnOpen;

private slots:
    void initTestCase() { tovrik::registerFontSubstitutions(); }

    void aboutBoxShowsEveryCaption_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("title")    << "Label2"  << QString::fromUtf8("とぶりくＶ２");
        QTest::newRow("version")  << "Label_1" << QString("Ver. 2.50");
        QTest::newRow("date")     << "Label_2" << QString("Jun.07.1997");
        QTest::newRow("author")   << "Label_3" << QString("Didaro Devav Adur Adurov");
        QTest::newRow("platform") << "Label_4" << QString("for Windows");
        // clang-format on
    }
    void aboutBoxShowsEveryCaption()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        tovrik::Version about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto *label = about.findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        // Not clipped: the label has the room its text needs, inside the window.
        QVERIFY(label->width() >= label->sizeHint().width());
        QVERIFY(label->height() >= label->minimumSizeHint().height());
        QVERIFY(about.rect().contains(label->geometry()));
    }

    void aboutBoxFrameIconAndOk()
    {
        tovrik::Version about;
        QCOMPARE(about.objectName(), QString("Version"));
        QCOMPARE(about.windowTitle(), QString::fromUtf8("おいでませ"));
        auto *ok = about.findChild<QPushButton *>("Command1");
        QVERIFY(ok);
        QCOMPARE(ok->text(), QString::fromUtf8("Ｏ\u3000Ｋ"));
        auto *image = about.findChild<QLabel *>("Image1");
        QVERIFY(image);
        QVERIFY(!image->pixmap().isNull());
        QVERIFY(!tovrik::programIcon().isNull());

        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // Lower bounds, not exact sizes: the dialog may grow with the font's metrics but not
        // shrink below this.
        QVERIFY(about.width() >= 306 && about.height() >= 117);
        QVERIFY(about.width() >= about.minimumSizeHint().width());
        QVERIFY(about.height() >= about.minimumSizeHint().height());
        // frameGeometry includes title bar and borders, which are known only once the window is on
        // screen, so this check follows the exposure wait.
        QVERIFY(isCentred(about.frameGeometry()));

        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void inputBoxCaptions()
    {
        ProgramState state;
        FileNameInputBox box(state);
        QCOMPARE(box.objectName(), QString("FileNameInputBox"));
        QCOMPARE(box.windowTitle(), QString::fromUtf8("保存ファイル名入力"));
        QCOMPARE(box.findChild<QLabel *>("Label1")->text(),
                 QString::fromUtf8("保存ファイル名を入力してください。"));
        QCOMPARE(box.findChild<QPushButton *>("Command1")->text(), QString::fromUtf8("Ｏ\u3000Ｋ"));
        QCOMPARE(box.findChild<QPushButton *>("Command2")->text(), QString::fromUtf8("ｷｬﾝｾﾙ"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.width() >= 247 && box.height() >= 92);
        auto *label = box.findChild<QLabel *>("Label1");
        QVERIFY(label->width() >= label->sizeHint().width());
        QVERIFY(isCentred(box.frameGeometry()));
    }

    void inputBoxClosing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Close>("how");
        QTest::addColumn<QString>("expected");
        const QString japanese = QString::fromUtf8("一覧.txt");
        // clang-format off
        QTest::newRow("ok keeps spaces")  << "  list 1.txt  " << Close::Ok << "  list 1.txt  ";
        QTest::newRow("ok Japanese name") << japanese << Close::Ok          << japanese;
        // OK on an empty field gives the same empty name as a cancelled box, so the name alone
        // does not tell the two apart.
        QTest::newRow("ok empty")         << ""       << Close::Ok          << "";
        QTest::newRow("enter is ok")      << "a.txt"  << Close::EnterKey    << "a.txt";
        QTest::newRow("cancel")           << "a.txt"  << Close::Cancel      << "";
        QTest::newRow("reject")           << "a.txt"  << Close::Reject      << "";
        QTest::newRow("close button")     << "a.txt"  << Close::CloseWindow << "";
        QTest::newRow("escape")           << "a.txt"  << Close::Escape      << "";
        // clang-format on
    }
    void inputBoxClosing()
    {
        QFETCH(QString, typed);
        QFETCH(Close, how);
        QFETCH(QString, expected);
        ProgramState state;
        // Left over from an earlier prompt: only OK may replace it with a name.
        state.EnteredFileName = "earlier.txt";
        FileNameInputBox box(state);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        typeText(box.findChild<QLineEdit *>("Text1"), typed);
        closeBox(box, how);
        QVERIFY(!box.isVisible());
        // A native path: UTF-8 bytes, exactly as typed.
        QCOMPARE(QString::fromStdString(state.EnteredFileName), expected);
        // Compares the raw bytes as well, since fromStdString would replace invalid UTF-8 instead
        // of reporting it.
        QCOMPARE(state.EnteredFileName, expected.toStdString());
    }

    void inputBoxIsEmptyWhenReopened()
    {
        ProgramState state;
        FileNameInputBox box(state);
        auto *text = box.findChild<QLineEdit *>("Text1");
        // Both rounds use the same box. The first leaves old.txt typed and accepted, so a field
        // that is not cleared between showings fails at the start of the second.
        for (int round = 0; round < 2; ++round) {
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QCOMPARE(text->text(), QString());
            QTest::keyClicks(text, "old.txt");
            closeBox(box, Close::Ok);
            QCOMPARE(QString::fromStdString(state.EnteredFileName), QString("old.txt"));
        }
    }

    void promptFileNameRunsModally()
    {
        ProgramState state;
        const auto typeAndPress = [](const QString &typed, const char *button) {
            // Captures typed by value because the returned lambda runs later, inside prompt, when
            // the reference parameter is no longer valid.
            return [typed, button](FileNameInputBox &box) {
                typeText(box.findChild<QLineEdit *>("Text1"), typed);
                QTest::mouseClick(box.findChild<QPushButton *>(button), Qt::LeftButton);
            };
        };

        QCOMPARE(prompt(state, typeAndPress(" a b.txt ", "Command1")), QString(" a b.txt "));
        QVERIFY(m_found);
        // The box shows the prompt it was given, not its own.
        QCOMPARE(m_promptOnOpen, QString::fromUtf8("名前を入れてください。"));

        // A closed box answers "" even though the previous prompt left a name.
        QCOMPARE(prompt(state, [](FileNameInputBox &box) { box.close(); }), QString());
        // Needed beside the comparison: when prompt cannot find the box it rejects it, and that
        // would yield the expected empty string too.
        QVERIFY(m_found);
        QCOMPARE(m_textOnOpen, QString());

        QCOMPARE(prompt(state, typeAndPress("x.txt", "Command2")), QString());
        QVERIFY(m_found);

        QCOMPARE(prompt(state, [](FileNameInputBox &box) { box.reject(); }), QString());
        QVERIFY(m_found);
    }

    void centerOnScreen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("shown");
        // The two hidden sizes differ in parity on both axes, so whatever the screen size, exact
        // and half-pixel centring are both exercised.
        QTest::newRow("hidden even") << QSize(200, 100) << false;
        QTest::newRow("hidden odd") << QSize(201, 99) << false;
        QTest::newRow("shown") << QSize(250, 120) << true;
    }
    void centerOnScreen()
    {
        QFETCH(QSize, size);
        QFETCH(bool, shown);
        QWidget w;
        w.resize(size);
        // Starts in the corner, so a CenterOnScreen that moved nothing would be noticed.
        w.move(0, 0);
        // A widget that was never shown has no window frame yet; the shown case brings the frame's
        // size into the calculation.
        if (shown) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
        }
        tovrik::CenterOnScreen(&w);
        QVERIFY2(isCentred(w.frameGeometry()),
                 qPrintable(QString("at %1,%2").arg(w.x()).arg(w.y())));
    }

    void displayFontSizeAndFamilies_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("fixed");
        // Sizes of zero or less fall back to 9 points, while 12 and 10.5 pass through unchanged.
        // Of the three names used, only the Gothic one must ask for fixed pitch.
        QTest::newRow("gothic, no size")
            << QString::fromUtf8("ＭＳ ゴシック") << 0.0 << 9.0 << true;
        QTest::newRow("gothic, negative")
            << QString::fromUtf8("ＭＳ ゴシック") << -4.0 << 9.0 << true;
        QTest::newRow("mincho 12") << QString::fromUtf8("ＭＳ 明朝") << 12.0 << 12.0 << false;
        QTest::newRow("other 10.5") << "DejaVu Sans" << 10.5 << 10.5 << false;
    }
    void displayFontSizeAndFamilies()
    {
        QFETCH(QString, name);
        QFETCH(double, size);
        QFETCH(double, points);
        QFETCH(bool, fixed);
        const QFont font = tovrik::displayFont(name.toStdString(), size);
        QCOMPARE(font.pointSizeF(), points);
        QCOMPARE(font.fixedPitch(), fixed);
        const QStringList families = font.families();
        QVERIFY(!families.isEmpty());
        QCOMPARE(families.first(), name);
        QVERIFY(families.contains("IPAGothic"));
        // The family's own substitutes come before the general Japanese fallbacks.
        const QStringList substitutes = QFont::substitutes(name);
        // mid(1, n) skips the requested name itself: with substitutes A and B the list must begin
        // name, A, B.
        if (!substitutes.isEmpty())
            QCOMPARE(families.mid(1, substitutes.size()), substitutes);
    }

    void msFontsResolveToInstalledJapaneseFonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("installed");
        QTest::newRow("gothic") << QString::fromUtf8("ＭＳ ゴシック") << "IPAGothic";
        QTest::newRow("mincho") << QString::fromUtf8("ＭＳ 明朝") << "IPAMincho";
    }
    void msFontsResolveToInstalledJapaneseFonts()
    {
        QFETCH(QString, name);
        QFETCH(QString, installed);
        // Checked first so that a missing font is reported as the cause, not as a puzzling
        // mismatch of family names below.
        QVERIFY2(QFontDatabase::hasFamily(installed),
                 "the IPA fonts are not installed: run scripts/install-deps.sh");
        // Both a plain QFont (substitution table) and displayFont must find the IPA font.
        QCOMPARE(QFontInfo(QFont(name)).family(), installed);
        // QFontInfo reports the font actually matched, whereas QFont::family() would only repeat
        // the requested name.
        QCOMPARE(QFontInfo(tovrik::displayFont(name.toStdString(), 9)).family(), installed);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
