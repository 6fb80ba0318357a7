/*
 * Drives a modeless find dialog against code windows of the main form and checks what gets
 * selected, which messages appear and when the dialog is destroyed. init builds a fresh form,
 * state and recording reporter for each test and data row and opens one code window as the target;
 * cleanup takes them down again. A test calls open, setSwitches and search in that order, with the
 * text box focused first, because the dialog takes its target from the form's focused control.
 * Without the repeat switch a hit or a miss closes the dialog, so tests that look at it afterwards
 * hold it in a QPointer.
 */
#include "core/programstate.h"
#include "core/reporter.h"
#include "gui/frame/baseform.h"
#include "gui/frame/children.h"
#include "gui/views/strfind.h"
#include "tests/support/testsupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using tovrik::StrFind;

namespace {

using tovrik::test::RecordingReporter;

// Two occurrences of "Dim", at 5 and 11, after a Japanese comment line.
const QString kTwoDims = QStringLiteral("' 宣言\nDim a\nDim b\n");
// Means "nothing selected" from selectionStart and "expect a message" in the tables. It cannot be
// 0, which is a valid match position.
constexpr int kNotFound = -1;

template <class T> T *child(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning("no %s named %s", T::staticMetaObject.className(), name);
    return w;
}

QStringList comboItems(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

class TestStrFind : public QObject
{
    Q_OBJECT

private:
    // These four are declared in order of dependence: the state names a file in the directory, and
    // the form is built from state and reporter. Reverse destruction therefore takes the form down
    // first.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<tovrik::ProgramState> m_state;
    std::unique_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<tovrik::BaseForm> m_form;
    // Not owned: the edit goes away with its sub-window, so a test that deletes that window must
    // also reset this pointer.
    QPlainTextEdit *m_text = nullptr;

    /// A code view window holding text, with its text box focused.
    QPlainTextEdit *addCodeWindow(const QString &text)
    {
        auto *edit = new QPlainTextEdit;
        edit->setObjectName("Text1");
        edit->setReadOnly(true);
        edit->setPlainText(text);
        QMdiSubWindow *sub = m_form->addChildWindow(edit, tovrik::WindowKind::CodeSrcF);
        sub->show();
        m_form->mdiArea()->setActiveSubWindow(sub);
        focus(edit);
        return edit;
    }

    // Waits until the form itself reports w as focused, since activation may arrive late. On a
    // timeout the macro marks the test as failed but returns only from this helper; the calling
    // test runs on.
    void focus(QWidget *w)
    {
        m_form->activateWindow();
        w->setFocus();
        QTRY_COMPARE(m_form->focusedControl(), w);
    }

    void setCaret(int position)
    {
        // textCursor() returns a copy, so the moved cursor has to be set back to take effect.
        // Moving it this way also drops any selection.
        QTextCursor cursor = m_text->textCursor();
        cursor.setPosition(position);
        m_text->setTextCursor(cursor);
    }

    int selectionStart() const
    {
        const QTextCursor cursor = m_text->textCursor();
        return cursor.hasSelection() ? cursor.selectionStart() : kNotFound;
    }

    StrFind *open()
    {
        StrFind *dialog = showFindDialog(*m_form);
        // Only a warning, because QVERIFY fails with a bare return and cannot be used in a
        // function that returns a value.
        if (dialog && !QTest::qWaitForWindowActive(dialog))
            qWarning("find dialog not active");
        return dialog;
    }

    /// Types s into the dialog's combo box and clicks the search button.
    static void search(StrFind *dialog, const QString &s)
    {
        auto *combo = child<QComboBox>(dialog, "Combo1");
        // Without clearing, the new text would be added to the old: a second search for Dim would
        // look for DimDim.
        combo->setEditText(QString());
        // As an input method commits it: keyClicks takes ASCII only.
        QTest::sendKeyEvent(QTest::Click, combo->lineEdit(), Qt::Key_unknown, s, Qt::NoModifier);
        QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    }

    static void setSwitches(StrFind *dialog, bool fromTop, bool matchCase, bool repeat)
    {
        child<QCheckBox>(dialog, "Check1")->setChecked(fromTop);
        child<QCheckBox>(dialog, "Check2")->setChecked(matchCase);
        child<QCheckBox>(dialog, "Check4")->setChecked(repeat);
    }

    /// Lets a closed dialog be deleted and checks that it was.
    void expectDeleted(QPointer<StrFind> dialog)
    {
        // The deletion is left to the event loop; QTRY_VERIFY keeps that loop running until the
        // QPointer turns null.
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(m_form->findDialog(), nullptr);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_state = std::make_unique<tovrik::ProgramState>();
        // Points the settings at a temporary directory, so tests neither read nor change a user's
        // own file.
        m_state->SettingsPath = m_dir->filePath("TOVRIK.INI").toStdString();
        m_reporter = std::make_unique<RecordingReporter>();
        m_form = std::make_unique<tovrik::BaseForm>(*m_state, *m_reporter);
        m_form->move(40, 30);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        m_text = addCodeWindow(kTwoDims);
    }

    void cleanup()
    {
        // Fetched before the form goes, since the form cannot be asked afterwards. The dialog is
        // closed first, then the form is destroyed, and qWait(0) lets pending deletions run; the
        // check that follows catches a dialog that outlives its form.
        const QPointer<StrFind> dialog = m_form->findDialog();
        if (dialog)
            dialog->close();
        m_form.reset();
        QTest::qWait(0);
        QVERIFY(dialog.isNull());
        // Released only after the form, which was built from the reporter and the state.
        m_reporter.reset();
        m_state.reset();
        m_dir.reset();
    }

    void showsCaptionsAndStartState()
    {
        StrFind *dialog = open();
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QString("StrFind"));
        QCOMPARE(dialog->windowTitle(), QString("検索"));
        QVERIFY(!dialog->isModal());
        QVERIFY(dialog->isWindow());

        const struct
        {
            const char *name;
            const char *caption;
        } captions[] = {{"Label1", "検索文字列"},
                        {"Label2", "検索方向"},
                        {"Label3", "検索方法"},
                        {"Option1", "↓方向"},
                        {"Option2", "↑方向"},
                        {"Check1", "先頭から検索"},
                        {"Check2", "大文字・小文字を区別"},
                        {"Check4", "連続検索"},
                        {"Command1", "検索開始"},
                        {"Command2", "中断"}};
        for (const auto &c : captions) {
            auto *w = child<QWidget>(dialog, c.name);
            QVERIFY2(w, c.name);
            QString text;
            // Labels and buttons share no text() in a common base, so each is cast in turn. A
            // widget of any other kind leaves text empty and fails the comparison.
            if (auto *label = qobject_cast<QLabel *>(w))
                text = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                text = button->text();
            QCOMPARE(text, QString::fromUtf8(c.caption));
            QCOMPARE(w->font().family(), QString("ＭＳ ゴシック"));
            // Nothing may be cut off, whatever the Japanese font's metrics.
            QVERIFY2(w->width() >= w->sizeHint().width(), c.name);
            QVERIFY2(w->isVisible(), c.name);
        }

        QVERIFY(child<QRadioButton>(dialog, "Option1")->isChecked());
        QVERIFY(!child<QRadioButton>(dialog, "Option2")->isChecked());
        for (const char *name : {"Check1", "Check2", "Check4"})
            QVERIFY2(!child<QCheckBox>(dialog, name)->isChecked(), name);
        auto *combo = child<QComboBox>(dialog, "Combo1");
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->count(), 0);
        QCOMPARE(combo->currentText(), QString());
        // As the default button it also answers Return, which returnKeySearches relies on.
        QVERIFY(child<QPushButton>(dialog, "Command1")->isDefault());
        QVERIFY(dialog->width() >= 335);
        QVERIFY(dialog->height() >= 139);
    }

    void sitsBesideTheMainWindowOnTop()
    {
        QPointer<StrFind> dialog = open();
        QVERIFY(dialog);
        // Measured from the form's actual frame, because a window manager need not honour the
        // position asked for in init. A form at (40, 30) puts the dialog at (140, 130).
        QCOMPARE(dialog->frameGeometry().topLeft(),
                 m_form->frameGeometry().topLeft() + QPoint(100, 100));
        QVERIFY(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));

        QTest::mouseClick(child<QPushButton>(dialog, "Command2"), Qt::LeftButton);
        // Closing hides the dialog at once but destroys it only when the event loop runs, so its
        // flags can still be read here. The form must have let go of it already.
        QVERIFY(!dialog.isNull());
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(m_form->findDialog(), nullptr);
        expectDeleted(dialog);
    }

    void switches_data()
    {
        QTest::addColumn<bool>("fromTop");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QList<int>>("selections"); // per click; kNotFound: a message

        // From the caret, inclusive: the match just selected is found again.
        QTest::newRow("caret, once") << false << false << 0 << QList<int>{5, 5, 5};
        // Caret 8 is just past the first Dim, which covers 5 to 7, so the second one is found.
        // Caret 14 in the next row is just past the second, and without wrapping both clicks miss.
        QTest::newRow("caret, once, between") << false << false << 8 << QList<int>{11, 11, 11};
        QTest::newRow("caret, once, after both") << false << false << 14 << QList<int>{-1, -1};
        // Repeat passes over the selection and does not wrap round.
        QTest::newRow("caret, repeat") << false << true << 0 << QList<int>{5, 11, -1, -1};
        // A fresh dialog starts at the top wherever the caret is.
        QTest::newRow("top, once") << true << false << 8 << QList<int>{5, 5, 5};
        // On after the previous match; after a miss the top again.
        QTest::newRow("top, repeat") << true << true << 14 << QList<int>{5, 11, -1, 5};
    }

    void switches()
    {
        QFETCH(bool, fromTop);
        QFETCH(bool, repeat);
        QFETCH(int, caret);
        QFETCH(QList<int>, selections);

        // Set once only: every later click starts from the caret or selection that the one before
        // it left.
        setCaret(caret);
        QPointer<StrFind> dialog;
        int lastSelection = kNotFound;
        for (int i = 0; i < selections.size(); ++i) {
            const QByteArray click = "click " + QByteArray::number(i + 1);
            if (!dialog) {
                // Only the repeating dialog stays open; the next click needs a new one.
                QVERIFY2(!repeat || i == 0, click);
                dialog = open();
                QVERIFY2(dialog, click);
                // Matching case is on for every row here; matchesCaseOnlyWhenAsked covers both
                // settings.
                setSwitches(dialog, fromTop, true, repeat);
            }
            // Cleared before each click so that the size check counts the messages of this click
            // alone.
            m_reporter->messages.clear();
            search(dialog, "Dim");
            const int expected = selections[i];
            if (expected == kNotFound) {
                QCOMPARE(m_reporter->messages.size(), std::size_t(1));
                QCOMPARE(m_reporter->messages[0].text, std::string("文字列が見つかりません。"));
                QCOMPARE(m_reporter->messages[0].title, std::string("検索結果"));
                QCOMPARE(m_reporter->messages[0].icon, tovrik::MessageIcon::Exclamation);
                // A miss leaves the selection as it was.
                QCOMPARE(selectionStart(), lastSelection);
            } else {
                QVERIFY2(m_reporter->messages.empty(), click);
                QCOMPARE(selectionStart(), expected);
                QCOMPARE(m_text->textCursor().selectedText(), QString("Dim"));
                lastSelection = expected;
            }
            // Checked after hits and misses alike, so a path that raises depth without bringing it
            // back to 0 fails here.
            QCOMPARE(m_reporter->depth, 0);
            QVERIFY(m_reporter->maxDepth > 0);
            // A closed dialog may still be waiting for its deletion, so it counts as open only if
            // it is visible too.
            QCOMPARE(!dialog.isNull() && dialog->isVisible(), repeat);
            // The selection shows only in the focused text box.
            QTRY_COMPARE(QApplication::focusWidget(), m_text);
            if (!repeat)
                expectDeleted(dialog);
        }
    }

    void matchesCaseOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("s");
        QTest::addColumn<int>("selection");

        // Each line of the text takes six characters with its newline, so the three words start at
        // 0, 6 and 12.
        QTest::newRow("ignored") << false << "Dim" << 0;
        QTest::newRow("kept") << true << "Dim" << 6;
        QTest::newRow("kept, lower case") << true << "dim" << 0;
        // Ignoring case covers full-width letters as well but does not equate them with ASCII
        // ones: the match is at 12, not at 0.
        QTest::newRow("full-width ignored") << false << "ＤＩＭ" << 12;
        QTest::newRow("full-width kept") << true << "ＤＩＭ" << kNotFound;
    }

    void matchesCaseOnlyWhenAsked()
    {
        QFETCH(bool, matchCase);
        QFETCH(QString, s);
        QFETCH(int, selection);

        m_text->setPlainText(QStringLiteral("dim a\nDim b\nｄｉｍ c\n"));
        setCaret(0);
        StrFind *dialog = open();
        QVERIFY(dialog);
        setSwitches(dialog, false, matchCase, false);
        search(dialog, s);
        QCOMPARE(selectionStart(), selection);
        if (selection != kNotFound)
            QCOMPARE(m_text->textCursor().selectedText().size(), s.size());
        QCOMPARE(m_reporter->messages.size(), std::size_t(selection == kNotFound ? 1 : 0));
    }

    void keepsHistoryInOrderOfFirstUse()
    {
        QPointer<StrFind> dialog = open();
        QVERIFY(dialog);
        // Repeat keeps the dialog open, so one combo box can be followed through three searches.
        setSwitches(dialog, false, true, true);
        auto *combo = child<QComboBox>(dialog, "Combo1");

        search(dialog, "Dim");
        QCOMPARE(m_state->FindHistory, std::vector<std::string>{"Dim"});
        QCOMPARE(comboItems(combo), QStringList{"Dim"});

        // This string stands at 2, before the Dim already selected at 5, and a repeating search
        // does not wrap, so it is not found. It must enter the history all the same.
        search(dialog, "宣言");
        search(dialog, "Dim");
        // "宣言" in CP932; a repeated string is not moved.
        const std::vector<std::string> history{"Dim", "\x90\xe9\x8c\xbe"};
        QCOMPARE(m_state->FindHistory, history);
        QCOMPARE(comboItems(combo), (QStringList{"Dim", "宣言"}));

        QTest::mouseClick(child<QPushButton>(dialog, "Command2"), Qt::LeftButton);
        expectDeleted(dialog);
        QCOMPARE(m_state->FindHistory, history);

        // Opening needs a text box as the form's focused control, so the focus is put back first.
        focus(m_text);
        dialog = open();
        QVERIFY(dialog);
        combo = child<QComboBox>(dialog, "Combo1");
        // A new dialog lists the stored history in reverse, latest addition first, while
        // FindHistory itself keeps the order of first use.
        QCOMPARE(comboItems(combo), (QStringList{"宣言", "Dim"}));
        QCOMPARE(combo->currentText(), QString());
        // A new dialog forgets the switches of the last one.
        QVERIFY(!child<QCheckBox>(dialog, "Check4")->isChecked());
    }

    void refusesAnEmptyString()
    {
        setCaret(2);
        QPointer<StrFind> dialog = open();
        QVERIFY(dialog);
        QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        QCOMPARE(m_reporter->messages.size(), std::size_t(1));
        QCOMPARE(m_reporter->messages[0].text, std::string("検索文字列を指定してください。"));
        QCOMPARE(m_reporter->messages[0].title, std::string("エラーメッセージ"));
        QCOMPARE(m_reporter->messages[0].icon, tovrik::MessageIcon::Exclamation);
        // Although refused as a search, the empty string is still recorded in the history. The
        // dialog also stays open with repeat off, unlike after a hit or a miss.
        QCOMPARE(m_state->FindHistory, std::vector<std::string>{std::string()});
        QCOMPARE(m_text->textCursor().position(), 2);
        QVERIFY(dialog && dialog->isVisible());
    }

    void returnKeySearches()
    {
        StrFind *dialog = open();
        QVERIFY(dialog);
        // With repeat on, a Return that searched twice would move on to the second Dim at 11, so
        // the 5 below also shows that it searched just once.
        child<QCheckBox>(dialog, "Check4")->setChecked(true);
        auto *combo = child<QComboBox>(dialog, "Combo1");
        QTest::keyClicks(combo, "Dim");
        QTest::keyClick(combo, Qt::Key_Return);
        QCOMPARE(selectionStart(), 5);
        // Listed once: the combo box does not add what is typed on its own.
        QCOMPARE(comboItems(combo), QStringList{"Dim"});
        QCOMPARE(m_state->FindHistory, std::vector<std::string>{"Dim"});
    }

    void refusesWhatIsNoTextBox()
    {
        auto *list = new QListWidget;
        list->addItem("Form1");
        m_form->mdiArea()->setActiveSubWindow(
            m_form->addChildWindow(list, tovrik::WindowKind::ListF));
        focus(list);

        QCOMPARE(showFindDialog(*m_form), nullptr);
        QCOMPARE(m_form->findDialog(), nullptr);
        QCOMPARE(m_reporter->messages.size(), std::size_t(1));
        QCOMPARE(m_reporter->messages[0].text, std::string("指定されたコントロールは対象外です。"));
        QCOMPARE(m_reporter->messages[0].title, std::string("エラーメッセージ"));
        QCOMPARE(m_reporter->messages[0].icon, tovrik::MessageIcon::Exclamation);
        // Looks for a dialog object left behind under the form, which the two null results above
        // would not reveal.
        QVERIFY(m_form->findChildren<StrFind *>().isEmpty());
    }

    void secondRequestOnlyRaises()
    {
        StrFind *dialog = open();
        QVERIFY(dialog);
        QCOMPARE(dialog->findTarget(), m_text);
        child<QCheckBox>(dialog, "Check4")->setChecked(true);

        // The new window takes the focus, so a second request that picked its target afresh would
        // switch to this edit. The open dialog must keep both m_text and its switches.
        QPlainTextEdit *other = addCodeWindow("Sub Main()\n");
        QCOMPARE(open(), dialog);
        QCOMPARE(dialog->findTarget(), m_text);
        QVERIFY(child<QCheckBox>(dialog, "Check4")->isChecked());
        QCOMPARE(m_form->findChildren<StrFind *>().size(), 1);

        search(dialog, "Dim");
        QCOMPARE(selectionStart(), 5);
        QVERIFY(!other->textCursor().hasSelection());
    }

    void closesWhenTheTargetIsGone()
    {
        QPointer<StrFind> dialog = open();
        QVERIFY(dialog);
        // The first sub-window is the one init added, and its edit is deleted with it. The dialog
        // is still open at this point and has to notice the loss itself.
        delete m_form->mdiArea()->subWindowList().constFirst();
        QVERIFY(dialog->findTarget() == nullptr);
        m_text = nullptr;

        // A click with no target ends quietly: no message, depth back at 0 and the dialog closed.
        search(dialog, "Dim");
        QVERIFY(m_reporter->messages.empty());
        QCOMPARE(m_reporter->depth, 0);
        expectDeleted(dialog);
    }

    void hitScrollsIntoTheMiddle()
    {
        QStringList lines;
        // Lines count from 1 and blocks from 0, so v300 stands in block 299. With numbers up to
        // 400 it occurs only once.
        for (int i = 1; i <= 400; ++i)
            lines << QStringLiteral("Dim v%1").arg(i);
        m_text = addCodeWindow(lines.join('\n'));
        QWidget *sub = m_text->parentWidget();
        while (sub && !qobject_cast<QMdiSubWindow *>(sub))
            sub = sub->parentWidget();
        QVERIFY(sub);
        sub->resize(500, 300);
        // The viewport may get its new height later than the sub-window; searching before that
        // would centre the hit for the old size.
        QTRY_VERIFY(m_text->viewport()->height() < 300);
        StrFind *dialog = open();
        QVERIFY(dialog);
        search(dialog, QStringLiteral("v300"));
        QCOMPARE(m_text->textCursor().blockNumber(), 299);
        // Maps the point halfway down the viewport back to a line. One line either way is
        // accepted, since the middle can fall near the border between two.
        const int middle =
            m_text->cursorForPosition(QPoint(10, m_text->viewport()->height() / 2)).blockNumber();
        QVERIFY2(std::abs(middle - 299) <= 1, qPrintable(QString::number(middle)));
    }
};

QTEST_MAIN(TestStrFind)
#include "tst_strfind.moc"
