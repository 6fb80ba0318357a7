/*
 * Checks the box that asks for a file name, both as a widget and through PromptFileName. The
 * answer travels through ProgramState: the box writes EnteredFileName when it closes, and
 * PromptFileName returns a name, or "" when the box was left without OK. Tests on the bare box
 * show it, type with typeText and end it with closeBox. Tests of the modal call go through
 * prompt(), which queues the user's actions beforehand and records in members what the box showed
 * when it opened.
 */
#include "core/programstate.h"
#include "gui/app/fonts.h"
#include "gui/dialogs/filenameinputbox.h"
#include "tests/gui/centred.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using tovrik::FileNameInputBox;
using tovrik::ProgramState;
using tovrik::test::isCentred;

namespace {

enum class Close { Ok, EnterKey, Cancel, Reject, CloseWindow, Escape };

// Ok and EnterKey must hand over the typed name; the other four ways must leave an empty one.
// Return is sent to the line edit and Escape to the box itself.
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
    // A single character outside ASCII sends the whole text as one commit: "一覧.txt" is not split
    // into a commit and four key clicks. Empty text counts as ASCII and types nothing.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(edit, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

} // namespace

// Lets Close be a column type in the data table, so it has to stand before the addColumn and
// QFETCH calls that use it.
Q_DECLARE_METATYPE(Close)

class TestFileNameInputBox : public QObject
{
    Q_OBJECT

private:
    /// Runs PromptFileName; act gets the open box once its modal loop is running.
    QString prompt(ProgramState &state, const std::function<void(FileNameInputBox &)> &act)
    {
        bool found = false;
        // Queued before PromptFileName is called, because that call blocks. The timer fires inside
        // the box's modal loop, and act must then close the box or prompt() does not return.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<FileNameInputBox *>(QApplication::activeModalWidget());
            if (!box) {
                // Do not leave the modal loop running for ever.
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (auto *other = qobject_cast<FileNameInputBox *>(w))
                        other->reject();
                }
                return;
            }
            found = true;
            // Caption and text are copied before act runs, since act closes the box and the tests
            // look at them only after prompt() has returned.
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

    bool m_found = false;
    QString m_promptOnOpen;
    QString m_textOnOpen;

private slots:
    // Runs once before the first test, so the substitutions are in place before a box measures its
    // texts.
    void initTestCase() { tovrik::registerFontSubstitutions(); }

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
        // A label narrower than its size hint would cut off the prompt, whatever font is in use.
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
        // Compares the bytes as well, since the comparison above decodes them first and decoding
        // can hide a malformed byte behind a replacement character.
        QCOMPARE(state.EnteredFileName, expected.toStdString());
    }

    void inputBoxIsEmptyWhenReopened()
    {
        ProgramState state;
        FileNameInputBox box(state);
        auto *text = box.findChild<QLineEdit *>("Text1");
        // The second round is the one that matters: the same box, closed with "old.txt" in it,
        // must show an empty field again, though the state still holds that name.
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
            // Captures copies, because the returned function is called later, from the timer in
            // prompt(), when the typed argument may be gone.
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
        // An expected "" proves little alone: had the box not been the active modal widget,
        // prompt() would have rejected it and returned "" as well.
        QVERIFY(m_found);
        // The name left in the state by the first prompt must not be offered as a starting text.
        QCOMPARE(m_textOnOpen, QString());

        QCOMPARE(prompt(state, typeAndPress("x.txt", "Command2")), QString());
        QVERIFY(m_found);

        QCOMPARE(prompt(state, [](FileNameInputBox &box) { box.reject(); }), QString());
        QVERIFY(m_found);
    }
};

QTEST_MAIN(TestFileNameInputBox)
#include "tst_filenameinputbox.moc"
