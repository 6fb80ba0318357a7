/*
 * Drives the options dialog through its controls and checks what it leaves behind. A test prepares
 * a settings file or leaves it out, loads options into a ProgramState, builds the dialog on that
 * state and works its controls by object name. Results are read from the state, the bytes of the
 * file, a second load and the recorded messages. Order matters: the file is normally written
 * before the load and the state filled before the dialog is built. Tests that type wait for an
 * active window first, because focus decides where keys act.
 */
#include "core/text/errors.h"
#include "core/programstate.h"
#include "gui/dialogs/optset.h"
#include "core/settings/optionrules.h"
#include "core/settings/settingsfile.h"
#include "core/listing/listingstyle.h"
#include "gui/app/codeoptions.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "tests/support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using tovrik::OptSet;

// Lets a ListingStyle travel through a test data column, since addColumn and QFETCH need a
// metatype. The macro specialises a Qt template and so has to stand at global scope, outside the
// namespace below.
Q_DECLARE_METATYPE(tovrik::ListingStyle)

namespace {

/// A dialog on a settings file in a temporary folder, with options as LoadSettings left them.
struct Setup
{
    // Declared first and so destroyed last: the folder and the settings file in it outlive the
    // other members.
    QTemporaryDir dir;
    tovrik::ProgramState state;
    tovrik::test::RecordingReporter reporter;

    /// file: what TOVRIK.INI holds before the dialog opens; nothing: there is none.
    explicit Setup(const std::optional<QByteArray> &file = std::nullopt)
    {
        // Fixed names instead of the machine's fonts, so that indexes 0 to 2 mean the same
        // wherever the tests run.
        state.FontNames = {"Font A", "Font B", "Font C"};
        // The path is kept as bytes in the file system's encoding; settingsPath() turns it back
        // with the matching decodeName.
        state.SettingsPath = QFile::encodeName(dir.filePath("TOVRIK.INI")).toStdString();
        // An empty array still creates a file of no bytes; only nullopt leaves the path without
        // one.
        if (file) {
            QFile f(settingsPath());
            if (f.open(QIODevice::WriteOnly))
                f.write(*file);
        }
        // Comes after the file is written, since this is the load that reads it. Its messages land
        // in the same reporter the dialog uses, so a test that expects none covers the load as
        // well.
        state.options =
            tovrik::LoadSettings(state.SettingsPath, state.FontNames, state.printer, reporter);
    }
    QString settingsPath() const { return QFile::decodeName(state.SettingsPath.c_str()); }
    QByteArray fileText() const
    {
        QFile f(settingsPath());
        // The marker keeps a missing file apart from an empty one in a comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
};

// Finds a control at whatever depth it sits. A wrong name or type stops the whole run through
// qFatal, so callers use the result without checking for null.
template <typename T> T *child(const QWidget &dialog, const char *name)
{
    T *w = dialog.findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return w;
}

/// Selects everything in a box and types over it, as a user would.
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus(); // completion, for one, acts only in the focused box
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Clearing is a step of its own so that an empty text also works: keyClicks then sends nothing
    // and the box stays empty, as the "empty" row of sampleFollowsTheControls needs.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// QVERIFY returns from this helper, not from the test that called it: a window that does not
// become active marks the test as failed, but its remaining lines still run.
void showAndWait(QWidget &w)
{
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

// Each test builds its own folder, state and dialog, so none depends on what another saved. The
// controls are reached by object name, which makes those names part of what the dialog must keep.
class TestOptSet : public QObject
{
    Q_OBJECT

private slots:
    // With no file the six boxes are on, the margins are 0, the first font is chosen and the size
    // is 9. The sample label must already show that font before a control is touched.
    void startsFromDefaultsWithoutAFile()
    {
        Setup s;
        OptSet dlg(s.state, s.reporter);
        for (const char *box : {"Check1", "Check2", "Check3", "Check4", "Check5", "Check6"})
            QVERIFY2(child<QCheckBox>(dlg, box)->isChecked(), box);
        QCOMPARE(child<QLineEdit>(dlg, "Text1")->text(), QString("0"));
        QCOMPARE(child<QLineEdit>(dlg, "Text2")->text(), QString("0"));
        QCOMPARE(child<QComboBox>(dlg, "cmbFontName")->currentIndex(), 0);
        QCOMPARE(child<QComboBox>(dlg, "cmbFontSize")->currentText(), QString("9"));
        QCOMPARE(child<QLabel>(dlg, "lblSample")->font().pointSizeF(), 9.0);
        QCOMPARE(child<QLabel>(dlg, "lblSample")->font().family(), QString("Font A"));
        QCOMPARE(s.reporter.depth, 0);
        // With the depth at 0 above, this shows that the load and the dialog's construction
        // entered the reporter's nesting without overlapping, and left it again.
        QCOMPARE(s.reporter.maxDepth, 1);
        QVERIFY(s.reporter.messages.empty());
    }

    // Mixes stored and absent keys, and checks the sample label as well as the controls, since
    // both have to start from the stored font.
    void showsTheStoredOptions()
    {
        Setup s("[Option]\nHeader=0\nProcPage=0\nTMargin=15\nLMargin=3\nUseFontName=2\n"
                "UseFontSize=13\n");
        OptSet dlg(s.state, s.reporter);
        QVERIFY(!child<QCheckBox>(dlg, "Check1")->isChecked());
        // The file has no Paramator key, so the default of on applies beside the stored zeros.
        QVERIFY(child<QCheckBox>(dlg, "Check2")->isChecked());
        QVERIFY(!child<QCheckBox>(dlg, "Check5")->isChecked());
        QCOMPARE(child<QLineEdit>(dlg, "Text1")->text(), QString("15"));
        QCOMPARE(child<QLineEdit>(dlg, "Text2")->text(), QString("3"));
        // UseFontName counts from 0, so 2 is the third name.
        QCOMPARE(child<QComboBox>(dlg, "cmbFontName")->currentText(), QString("Font C"));
        // 13 is not among the listed sizes; it can appear because the box is editable and shows
        // text that matches no item.
        QCOMPARE(child<QComboBox>(dlg, "cmbFontSize")->currentText(), QString("13"));
        QCOMPARE(child<QLabel>(dlg, "lblSample")->font().family(), QString("Font C"));
        QCOMPARE(child<QLabel>(dlg, "lblSample")->font().pointSizeF(), 13.0);
    }

    // Two forms of a margin are kept: the whole number the program works with and the text the
    // user typed. "12mm" becomes 12 in the state but stays "12mm" in the file.
    void okStoresRoundedValuesAndSavesTheTextsAsTyped()
    {
        Setup s;
        OptSet dlg(s.state, s.reporter);
        showAndWait(dlg);
        retype(child<QLineEdit>(dlg, "Text1"), "12mm");
        retype(child<QLineEdit>(dlg, "Text2"), "10.5");
        QTest::mouseClick(child<QPushButton>(dlg, "Cmd_OK"), Qt::LeftButton);

        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(s.state.options.TMargin, std::int16_t(12));
        // The half goes to the even neighbour: 10.5 gives 10. It is not cut off, as 28.6 counts as
        // 29 in the refusal test further down.
        QCOMPARE(s.state.options.LMargin, std::int16_t(10));
        // Compares the whole file, so the order of the keys and the line ends count too. The font
        // is stored twice, by index and by family name.
        QCOMPARE(s.fileText(), QByteArray("[Option]\nHeader=1\nParamator=1\nProcSort=1\n"
                                          "ListNo=1\nProcPage=1\nOutputDev=1\nTMargin=12mm\n"
                                          "LMargin=10.5\nUseFontName=0\nUseFontSize=9\n"
                                          "UseFontFamily=Font A\n"));
        QVERIFY(s.reporter.messages.empty());

        // A second state reads the file as a new start would. The typed texts must turn into the
        // same 12 and 10 there, or the margins would change between sessions.
        tovrik::ProgramState fresh;
        fresh.FontNames = s.state.FontNames;
        fresh.SettingsPath = s.state.SettingsPath;
        fresh.options =
            tovrik::LoadSettings(fresh.SettingsPath, fresh.FontNames, fresh.printer, s.reporter);
        QCOMPARE(fresh.options.TMargin, std::int16_t(12));
        QCOMPARE(fresh.options.LMargin, std::int16_t(10));
    }

    // Saves Font B as index 1, then loads the file against a longer font list. The first dialog
    // sits in a block of its own so that it is gone before the second one opens.
    void theChosenFontStaysChosenWhenFontsAreAdded()
    {
        Setup s;
        {
            OptSet dlg(s.state, s.reporter);
            showAndWait(dlg);
            child<QComboBox>(dlg, "cmbFontName")->setCurrentIndex(1);
            QTest::mouseClick(child<QPushButton>(dlg, "Cmd_OK"), Qt::LeftButton);
        }
        // A font installed since sorts before the chosen one and shifts its index.
        tovrik::ProgramState later;
        later.FontNames = {"Added", "Font A", "Font B", "Font C"};
        later.SettingsPath = s.state.SettingsPath;
        later.options =
            tovrik::LoadSettings(later.SettingsPath, later.FontNames, later.printer, s.reporter);
        OptSet dlg(later, s.reporter);
        // In the later list index 1 is Font A and Font B stands at 2, so the stored family name
        // has to win over the stored index.
        QCOMPARE(child<QComboBox>(dlg, "cmbFontName")->currentText(), QString("Font B"));
        QVERIFY(s.reporter.messages.empty());
    }

    // Pairs each check box with the key it must control; the keys are spelled as in the settings
    // file.
    void eachControlSetsItsOption_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("key");
        QTest::newRow("Check1") << "Check1"
                                << "Header";
        QTest::newRow("Check2") << "Check2"
                                << "Paramator";
        QTest::newRow("Check3") << "Check3"
                                << "ProcSort";
        QTest::newRow("Check4") << "Check4"
                                << "ListNo";
        QTest::newRow("Check5") << "Check5"
                                << "ProcPage";
        QTest::newRow("Check6") << "Check6"
                                << "OutputDev";
    }
    // All six options start on, so one click turns exactly one off. Checking the other five as
    // well catches a box wired to two options or to the wrong one.
    void eachControlSetsItsOption()
    {
        QFETCH(QString, box);
        QFETCH(QString, key);
        Setup s;
        OptSet dlg(s.state, s.reporter);
        showAndWait(dlg);
        QTest::mouseClick(child<QCheckBox>(dlg, box.toLatin1().constData()), Qt::LeftButton);
        child<QComboBox>(dlg, "cmbFontName")->setCurrentIndex(2);
        retype(child<QComboBox>(dlg, "cmbFontSize")->lineEdit(), "14");
        QTest::mouseClick(child<QPushButton>(dlg, "Cmd_OK"), Qt::LeftButton);

        const tovrik::OptionSettings &o = s.state.options;
        const std::vector<std::pair<QString, bool>> flags{
            {"Header", o.Header}, {"Paramator", o.Paramator}, {"ProcSort", o.ProcSort},
            {"ListNo", o.ListNo}, {"ProcPage", o.ProcPage},   {"OutputDev", o.OutputDev}};
        for (const auto &[name, on] : flags) {
            // In the Check3 row, for example, ProcSort must be false and stored as "ProcSort=0",
            // while the other five are true and stored as "=1".
            QCOMPARE(on, name != key);
            const QByteArray line = (name + (name == key ? "=0\n" : "=1\n")).toLatin1();
            // The line break in front pins the match to the start of a line, so a longer key with
            // the same ending cannot satisfy it.
            QVERIFY2(s.fileText().contains("\n" + line), line.constData());
        }
        QCOMPARE(o.UseFontName, std::int16_t(2));
        QCOMPARE(o.UseFontSize, std::int16_t(14));
        // Both keys are matched in one piece, which also fixes their order and that they are
        // neighbours.
        QVERIFY(s.fileText().contains("\nUseFontName=2\nUseFontSize=14\n"));
    }

    void eachListingControlSetsItsStyle_data()
    {
        using tovrik::ListingStyle;
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("choice"); // a list's index; -1 clicks a check box
        QTest::addColumn<ListingStyle>("expected");
        // Starts from a default style and changes one field, so the comparison later also fails if
        // the control touches another field. The parameter is auto because each row passes a
        // lambda of its own type.
        const auto row = [](const char *control, int choice, auto change) {
            ListingStyle expected;
            change(expected);
            QTest::newRow(control) << QString(control) << choice << expected;
        };
        row("ChkPageHeader", -1, [](ListingStyle &s) { s.pageHeader = false; });
        row("ChkContinueShort", -1, [](ListingStyle &s) { s.continueShort = true; });
        // The choice is a position in the list, so reordering the items of a combo box means
        // changing these numbers.
        row("cmbNumbers", 1, [](ListingStyle &s) { s.numbers = tovrik::ListingNumbers::Section; });
        row("cmbPaper", 4, [](ListingStyle &s) { s.paper = tovrik::PaperSize::Legal; });
        row("ChkLandscape", -1, [](ListingStyle &s) { s.landscape = true; });
        row("ChkTwoUp", -1, [](ListingStyle &s) { s.twoUp = true; });
        // The click that turns colouring off gives Never, so this box starts checked; the next row
        // gets Mono by clicking a box that starts unchecked.
        row("ChkPrintColour", -1, [](ListingStyle &s) { s.colour = tovrik::ListingColour::Never; });
        row("ChkPrintMono", -1, [](ListingStyle &s) { s.colour = tovrik::ListingColour::Mono; });
        // From the source's own encoding, the default, to each of the others.
        QTest::newRow("cmbTextEncoding cp932")
            << QString("cmbTextEncoding") << 1 << [] {
                   ListingStyle e;
                   e.textEncoding = tovrik::Encoding::Cp932;
                   return e;
               }();
        // Written out instead of using row(), which names the row after its control: the two
        // encoding rows share one control and need names of their own.
        QTest::newRow("cmbTextEncoding utf-8")
            << QString("cmbTextEncoding") << 2 << [] {
                   ListingStyle e;
                   e.textEncoding = tovrik::Encoding::Utf8;
                   return e;
               }();
    }
    void eachListingControlSetsItsStyle()
    {
        QFETCH(QString, control);
        QFETCH(int, choice);
        QFETCH(tovrik::ListingStyle, expected);
        Setup s;
        OptSet dlg(s.state, s.reporter);
        showAndWait(dlg);
        const QByteArray name = control.toLatin1();
        // A negative choice marks a check box, which is toggled once from its default; otherwise
        // the value is an index to select.
        if (choice < 0)
            child<QCheckBox>(dlg, name.constData())->click();
        else
            child<QComboBox>(dlg, name.constData())->setCurrentIndex(choice);
        QTest::mouseClick(child<QPushButton>(dlg, "Cmd_OK"), Qt::LeftButton);
        // Setup loads the options but not the listing style, so the state starts with a default
        // one and must end as that default plus the one change.
        QVERIFY(s.state.listingStyle == expected);
        // Saved, and read back the same at the next start.
        QVERIFY(tovrik::loadListingStyle(s.state.SettingsPath) == expected);
        QVERIFY(s.reporter.messages.empty());
    }

    // Covers two further sections of the file, [Listing] and [View], first as shown on opening and
    // then as saved after changes.
    void showsTheStoredListingStyleAndReferenceCounts()
    {
        Setup s("[Listing]\n"
                "Header=0\n"
                "Numbers=section\n"
                "Paper=b5\n"
                "Landscape=1\n"
                "Colour=mono\n"
                "TextEncoding=utf-8\n"
                "[View]\n"
                "ReferenceCounts=1\n");
        // Setup fills just the options, so the listing style is loaded here, before the dialog is
        // built from the state.
        s.state.listingStyle = tovrik::loadListingStyle(s.state.SettingsPath);
        QVERIFY(s.state.listingStyle.paper == tovrik::PaperSize::B5);
        OptSet dlg(s.state, s.reporter);
        QVERIFY(!child<QCheckBox>(dlg, "ChkPageHeader")->isChecked());
        QCOMPARE(child<QComboBox>(dlg, "cmbNumbers")->currentText(), QString("プロシージャ内の行"));
        QCOMPARE(child<QComboBox>(dlg, "cmbPaper")->currentText(), QString("B5"));
        QVERIFY(child<QCheckBox>(dlg, "ChkLandscape")->isChecked());
        // Mono is stored as one value but shown in two boxes: colouring on, and black and white
        // on.
        QVERIFY(child<QCheckBox>(dlg, "ChkPrintColour")->isChecked());
        QVERIFY(child<QCheckBox>(dlg, "ChkPrintMono")->isChecked());
        QCOMPARE(child<QComboBox>(dlg, "cmbTextEncoding")->currentText(), QString("UTF-8 (LF)"));
        QVERIFY(child<QCheckBox>(dlg, "ChkReferenceCounts")->isChecked());

        // Mono is a kind of colouring: without colour it cannot be chosen.
        child<QCheckBox>(dlg, "ChkPrintColour")->click();
        QVERIFY(!child<QCheckBox>(dlg, "ChkPrintMono")->isEnabled());
        child<QCheckBox>(dlg, "ChkReferenceCounts")->click();
        child<QPushButton>(dlg, "Cmd_OK")->click();
        // Mono was chosen when colouring was switched off, and the result is Never: the disabled
        // box no longer counts.
        QVERIFY(s.state.listingStyle.colour == tovrik::ListingColour::Never);
        // Asked after OK has closed the dialog, so codeViewOptions() must keep its answer; the
        // next line checks the same choice in the file.
        QVERIFY(!dlg.codeViewOptions().referenceCounts);
        QVERIFY(!tovrik::loadCodeViewOptions(s.state.SettingsPath).referenceCounts);
    }

    // The number selects the way out in the test body: 0 clicks the button, 1 closes the window, 2
    // presses Escape.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Cmd_Cancel") << 0;
        QTest::newRow("close button") << 1;
        QTest::newRow("Escape") << 2;
    }
    // Changes the boxes, margins and font first, so that a value applied before OK would show up
    // in the state or the file.
    void cancelChangesNothing()
    {
        QFETCH(int, way);
        // A comment line and a single key: a save would add the other keys, so even one that
        // stored the old values would change these bytes.
        const QByteArray before("; mine\n[Option]\nTMargin=3\n");
        Setup s(before);
        // A copy, not a reference, since it has to keep the values from before the dialog.
        const tovrik::OptionSettings options = s.state.options;
        OptSet dlg(s.state, s.reporter);
        showAndWait(dlg);
        for (const char *box : {"Check1", "Check2", "Check3", "Check4", "Check5", "Check6"})
            QTest::mouseClick(child<QCheckBox>(dlg, box), Qt::LeftButton);
        retype(child<QLineEdit>(dlg, "Text1"), "25");
        retype(child<QLineEdit>(dlg, "Text2"), "7.5");
        child<QComboBox>(dlg, "cmbFontName")->setCurrentIndex(1);
        retype(child<QComboBox>(dlg, "cmbFontSize")->lineEdit(), "20");

        if (way == 0)
            QTest::mouseClick(child<QPushButton>(dlg, "Cmd_Cancel"), Qt::LeftButton);
        else if (way == 1)
            dlg.close();
        else
            QTest::keyClick(&dlg, Qt::Key_Escape);

        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(s.state.options == options);
        QCOMPARE(s.fileText(), before);
        QVERIFY(s.reporter.messages.empty());
    }

    // Both keys are tried in both boxes, because the main Return key and the keypad's Enter have
    // different key codes.
    void enterInAMarginBoxIsSwallowed_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::newRow("Text1 Return") << "Text1" << int(Qt::Key_Return);
        QTest::newRow("Text1 Enter") << "Text1" << int(Qt::Key_Enter);
        QTest::newRow("Text2 Return") << "Text2" << int(Qt::Key_Return);
        QTest::newRow("Text2 Enter") << "Text2" << int(Qt::Key_Enter);
    }
    // OK is the default button, so an Enter that got past the margin box would accept the dialog,
    // close it and write the file.
    void enterInAMarginBoxIsSwallowed()
    {
        QFETCH(QString, box);
        QFETCH(int, key);
        Setup s;
        OptSet dlg(s.state, s.reporter);
        showAndWait(dlg);
        QLineEdit *edit = child<QLineEdit>(dlg, box.toLatin1().constData());
        edit->setFocus();
        retype(edit, "5");
        QTest::keyClick(edit, Qt::Key(key));
        // Typing goes on after Enter: "56" shows that the caret stayed at the end and that the 5
        // was not selected, which would have left "6".
        QTest::keyClicks(edit, "6");

        QCOMPARE(edit->text(), QString("56"));
        QVERIFY(dlg.isVisible());
        QCOMPARE(s.state.options, tovrik::OptionSettings{});
        // Setup wrote no file, so one that exists now could only come from a save.
        QVERIFY(!QFile::exists(s.settingsPath()));
    }

    // The sample keeps a fraction, 10.5, but falls back to 9 when the size is empty, negative or
    // rounds to 0, as 0.4 does. Large sizes stop at 400.
    void sampleFollowsTheControls_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<double>("points");
        QTest::newRow("fraction") << "10.5" << 10.5;
        QTest::newRow("zero") << "0" << 9.0;
        QTest::newRow("empty") << "" << 9.0;
        QTest::newRow("rounds to zero") << "0.4" << 9.0;
        QTest::newRow("with unit") << "12pt" << 12.0;
        // A completing box would turn a typed "2" into the listed "20"; the sample has to follow
        // what was typed.
        QTest::newRow("prefix of a listed size") << "2" << 2.0;
        QTest::newRow("negative") << "-5" << 9.0;
        QTest::newRow("huge") << "1000" << 400.0;
    }
    void sampleFollowsTheControls()
    {
        QFETCH(QString, size);
        QFETCH(double, points);
        Setup s;
        OptSet dlg(s.state, s.reporter);
        showAndWait(dlg);
        QLabel *sample = child<QLabel>(dlg, "lblSample");
        // Taken once the window is shown, so that the later comparison sees only the effect of the
        // sample's font.
        const QSize before = dlg.size();

        retype(child<QComboBox>(dlg, "cmbFontSize")->lineEdit(), size);
        QCOMPARE(sample->font().pointSizeF(), points);
        QCOMPARE(sample->text(), QString::fromUtf8("abcABCあいうえお"));
        QCOMPARE(dlg.size(), before); // a large sample must not stretch the dialog

        child<QComboBox>(dlg, "cmbFontName")->setCurrentIndex(1);
        QCOMPARE(sample->font().family(), QString("Font B"));
        // Changing the family must not reset the size: the row's points still hold with Font B.
        QCOMPARE(sample->font().pointSizeF(), points);
    }

    // Picks from the list instead of typing, the other way a size can change. "20" is item 7, and
    // the sample must follow without a keystroke.
    void choosingAListedSizeUpdatesTheSample()
    {
        Setup s;
        OptSet dlg(s.state, s.reporter);
        QComboBox *size = child<QComboBox>(dlg, "cmbFontSize");
        size->setCurrentIndex(size->findText("20"));
        QCOMPARE(child<QLabel>(dlg, "lblSample")->font().pointSizeF(), 20.0);
    }

    // One row for each named control: its class, the group box that holds it and its caption. An
    // empty frame skips the group check; an empty caption is what line edits and combo boxes are
    // expected to give.
    void controlsAndCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("caption");
        auto row = [](const char *name, const char *kind, const char *frame, const char *caption) {
            QTest::newRow(name) << QString(name) << QString(kind) << QString(frame)
                                << QString::fromUtf8(caption);
        };
        row("OptSet", "tovrik::OptSet", "", "動作環境設定");
        row("Frame1", "QGroupBox", "", " 表　示 ");
        row("Check1", "QCheckBox", "Frame1", "Sub/Functionの表示");
        row("Check2", "QCheckBox", "Frame1", "ﾊﾟﾗﾒｰﾀの表示");
        row("Check3", "QCheckBox", "Frame1", "ﾌﾟﾛｼｰｼﾞｬ一覧をｿｰﾄ");
        row("Check6", "QCheckBox", "Frame1", "ﾌｧｲﾙに出力");
        row("Frame2", "QGroupBox", "", " 印　刷 ");
        row("Check4", "QCheckBox", "Frame2", "ﾘｽﾄに行番号を付加");
        row("Check5", "QCheckBox", "Frame2", "ﾌﾟﾛｼｰｼﾞｬ毎に改ページ");
        row("Label2", "QLabel", "Frame2", "マージン");
        row("Label4", "QLabel", "Frame2", "上");
        row("Text1", "QLineEdit", "Frame2", "");
        row("Label6", "QLabel", "Frame2", "mm");
        row("Label5", "QLabel", "Frame2", "左");
        row("Text2", "QLineEdit", "Frame2", "");
        row("Label7", "QLabel", "Frame2", "mm");
        row("Frame3", "QGroupBox", "", " フォント ");
        row("Label1", "QLabel", "Frame3", "フォント名");
        row("cmbFontName", "QComboBox", "Frame3", "");
        row("Label3", "QLabel", "Frame3", "サイズ");
        row("cmbFontSize", "QComboBox", "Frame3", "");
        row("Label10", "QLabel", "Frame3", "サンプル");
        row("lblSample", "QLabel", "Frame3", "abcABCあいうえお");
        row("Frame4", "QGroupBox", "", " コード表示 ");
        row("ChkReferenceCounts", "QCheckBox", "Frame4", "参照数を表示");
        row("Frame5", "QGroupBox", "", " リスト印刷 ");
        row("ChkPageHeader", "QCheckBox", "Frame5", "ヘッダを印刷する");
        row("ChkContinueShort", "QCheckBox", "Frame5", "短いプロシージャは続けて印刷");
        row("LblNumbers", "QLabel", "Frame5", "行番号");
        row("cmbNumbers", "QComboBox", "Frame5", "");
        row("LblPaper", "QLabel", "Frame5", "用紙");
        row("cmbPaper", "QComboBox", "Frame5", "");
        row("ChkPrintColour", "QCheckBox", "Frame5", "色分けして印刷");
        row("ChkPrintMono", "QCheckBox", "Frame5", "白黒 (太字・斜体)");
        row("ChkLandscape", "QCheckBox", "Frame5", "横向き");
        row("ChkTwoUp", "QCheckBox", "Frame5", "2ページを1枚に");
        row("LblTextEncoding", "QLabel", "Frame5", "ﾌｧｲﾙ出力の文字コード");
        row("cmbTextEncoding", "QComboBox", "Frame5", "");
        row("Cmd_OK", "QPushButton", "", "Ｏ　Ｋ");
        row("Cmd_Cancel", "QPushButton", "", "ｷｬﾝｾﾙ");
    }
    // Compares the exact class name, so replacing a control by a subclass with its own meta-object
    // also fails here.
    void controlsAndCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, frame);
        QFETCH(QString, caption);
        Setup s;
        OptSet dlg(s.state, s.reporter);
        // findChild searches below the dialog and does not return the dialog itself, so its own
        // row is handled apart.
        QWidget *w = name == dlg.objectName() ? &dlg : dlg.findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(QString(w->metaObject()->className()), kind);
        // Asks for an ancestor, not the direct parent, so a layout may put containers in between.
        if (!frame.isEmpty())
            QVERIFY(child<QGroupBox>(dlg, frame.toLatin1().constData())->isAncestorOf(w));

        // Stays empty for a control of another kind, such as a line edit, and then equals the
        // empty caption in its row.
        QString shown;
        if (w == &dlg)
            shown = dlg.windowTitle();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            shown = g->title();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            shown = b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            shown = l->text();
        QCOMPARE(shown, caption);
    }

    // The font names come from the state in their given order and cannot be typed over, while the
    // sizes are a fixed list that accepts other values.
    void listsAndButtons()
    {
        Setup s;
        OptSet dlg(s.state, s.reporter);
        QComboBox *names = child<QComboBox>(dlg, "cmbFontName");
        QComboBox *sizes = child<QComboBox>(dlg, "cmbFontSize");
        QVERIFY(!names->isEditable());
        QVERIFY(sizes->isEditable());
        QStringList nameItems, sizeItems;
        for (int i = 0; i < names->count(); ++i)
            nameItems << names->itemText(i);
        for (int i = 0; i < sizes->count(); ++i)
            sizeItems << sizes->itemText(i);
        QCOMPARE(nameItems, QStringList({"Font A", "Font B", "Font C"}));
        QCOMPARE(sizeItems,
                 QStringList({"8", "9", "10", "11", "12", "14", "16", "20", "24", "32"}));
        QVERIFY(child<QPushButton>(dlg, "Cmd_OK")->isDefault());
        QVERIFY(!child<QPushButton>(dlg, "Cmd_Cancel")->isDefault());
    }

    // Compares each visible caption's real size with the size Qt says it needs, so the test holds
    // for whatever font and style the machine uses.
    void nothingIsClipped()
    {
        Setup s;
        OptSet dlg(s.state, s.reporter);
        showAndWait(dlg);
        QVERIFY(dlg.width() >= 463 && dlg.height() >= 298);
        QVERIFY(dlg.minimumWidth() >= 463 && dlg.minimumHeight() >= 298);
        const auto widgets = dlg.findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            // The sample is left out because its font may grow far beyond its label, up to 400
            // points, without stretching the dialog. Widgets other than labels, buttons and group
            // boxes are passed over.
            if (w->objectName() == "lblSample" || !w->isVisible() ||
                !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                  qobject_cast<QGroupBox *>(w)))
                continue;
            // Labels and buttons must get their full sizeHint. For a group box the invalid
            // QSize(), which is -1 by -1, leaves just the minimum hint to be met.
            const QSize need = w->minimumSizeHint().expandedTo(
                qobject_cast<QGroupBox *>(w) ? QSize() : w->sizeHint());
            QVERIFY2(w->width() >= need.width() && w->height() >= need.height(),
                     qPrintable(w->objectName()));
        }
    }

    // Uses "-32768", the lowest value of the 16-bit margins and, with six characters, their
    // longest.
    void marginBoxesShowTheirWholeValue()
    {
        Setup s;
        OptSet dlg(s.state, s.reporter);
        showAndWait(dlg);
        for (const char *name : {"Text1", "Text2"}) {
            auto *box = child<QLineEdit>(dlg, name);
            retype(box, "-32768");
            QCOMPARE(box->text(), QString("-32768"));
            box->setCursorPosition(0);
            // The caret's x at the start of the text is the reference point. If the box scrolled
            // by 10 pixels to show the end, the distance measured below would come out 10 short of
            // the text's width.
            const int start = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            box->setCursorPosition(int(box->text().size()));
            // A box too narrow scrolls to show the caret at the end, and the start goes left.
            QCOMPARE(box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - start,
                     box->fontMetrics().horizontalAdvance(box->text()));
        }
    }

    // The limits belong to the printer metrics set in the test body; other metrics would move them
    // and change the numbers in the two messages.
    void aMarginThePageCannotTakeIsRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        // 30 columns and 11 counted lines: 20 and 5 are left at 29 mm and 28 mm.
        const QString top = QStringLiteral("上マージンは 0～28 mm の範囲で指定してください。");
        const QString left = QStringLiteral("左マージンは 0～29 mm の範囲で指定してください。");
        QTest::newRow("top_largest") << "Text1"
                                     << "28" << QString();
        QTest::newRow("top_past") << "Text1"
                                  << "29" << top;
        // The check works on the rounded value: 28.6 becomes 29 and is past the limit of 28.
        QTest::newRow("top_rounds_past") << "Text1"
                                         << "28.6mm" << top;
        QTest::newRow("top_huge") << "Text1"
                                  << "32767" << top;
        QTest::newRow("top_negative") << "Text1"
                                      << "-1" << top;
        QTest::newRow("left_largest") << "Text2"
                                      << "29" << QString();
        QTest::newRow("left_past") << "Text2"
                                   << "30" << left;
        // Larger than a 16-bit margin can hold; it has to be refused, not wrapped round into a
        // value that fits.
        QTest::newRow("left_clipped") << "Text2"
                                      << "99999" << left;
        QTest::newRow("left_negative") << "Text2"
                                       << "-5" << left;
        // Text without a number counts as 0, which is in range, so it is accepted without a
        // message.
        QTest::newRow("not_a_number_is_0") << "Text2"
                                           << "abc" << QString();
    }

    // A refusal must keep the dialog open, tell the user once, lead back to the box at fault and
    // leave the state and the file as they were.
    void aMarginThePageCannotTakeIsRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QByteArray before("[Option]\nTMargin=3\n");
        Setup s(before);
        // Set before the dialog is built. The width of 4500 over 150 gives the 30 columns the rows
        // count on.
        s.state.printer = tovrik::PrinterMetrics{4500, 3000, 150, 200};
        OptSet dlg(s.state, s.reporter);
        showAndWait(dlg);
        auto *edit = child<QLineEdit>(dlg, qPrintable(box));
        retype(edit, text);
        // Moves focus away from the margin box first, so that finding it there again proves the
        // refusal put it back.
        child<QPushButton>(dlg, "Cmd_OK")->setFocus();
        QTest::mouseClick(child<QPushButton>(dlg, "Cmd_OK"), Qt::LeftButton);

        if (message.isEmpty()) {
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(s.reporter.messages.empty());
            return;
        }
        QVERIFY(dlg.isVisible());
        QCOMPARE(s.reporter.messages.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(s.reporter.messages[0].text), message);
        QCOMPARE(s.reporter.messages[0].title, std::string(tovrik::kErrorMessageTitle));
        QVERIFY(s.reporter.messages[0].icon == tovrik::MessageIcon::Exclamation);
        QCOMPARE(QApplication::focusWidget(), edit);
        // The refused text is kept and selected, so the next keystroke replaces it.
        QCOMPARE(edit->selectedText(), text);
        QCOMPARE(s.state.options.TMargin, std::int16_t(3));
        // The file has no LMargin, so 0 is the loaded value; a refused left margin must not
        // replace it, nor the 3 stored for the top.
        QCOMPARE(s.state.options.LMargin, std::int16_t(0));
        QCOMPARE(s.fileText(), before);
    }

    // Setup is not used because the file has to be grown before the first load. One message is
    // expected from that load and another from OK, while the new margin still applies to the
    // running program.
    void aHugeSettingsFileIsNeitherReadNorRewritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("TOVRIK.INI");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Option]\nHeader=0\n");
            // 1 << 30 is 1,073,741,824 bytes. The valid section stays at the front, so reading
            // even the start of the file would show up as Header=0.
            QVERIFY(f.resize(qint64(1) << 30)); // sparse
        }
        tovrik::ProgramState state;
        state.FontNames = {"Font A"};
        state.SettingsPath = QFile::encodeName(path).toStdString();
        tovrik::test::RecordingReporter reporter;
        state.options =
            tovrik::LoadSettings(state.SettingsPath, state.FontNames, state.printer, reporter);
        QCOMPARE(reporter.messages.size(), std::size_t(1));
        OptSet dlg(state, reporter);
        QVERIFY(child<QCheckBox>(dlg, "Check1")->isChecked()); // the default
        showAndWait(dlg);
        retype(child<QLineEdit>(dlg, "Text1"), "8");
        QTest::mouseClick(child<QPushButton>(dlg, "Cmd_OK"), Qt::LeftButton);

        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(state.options.TMargin, std::int16_t(8));
        QCOMPARE(reporter.messages.size(), std::size_t(2));
        // The second message comes from the save that OK attempts; the dialog is accepted all the
        // same.
        QCOMPARE(reporter.messages[1].text,
                 tovrik::settingsTooLargeText(state.SettingsPath, true));
        // A rewrite would have replaced the file with a few lines, so the unchanged size shows
        // that it was left alone.
        QCOMPARE(QFileInfo(path).size(), qint64(1) << 30);
    }

    // A failed save does not undo OK: the dialog closes as accepted, the margin of 8 is in the
    // state and the user gets one message.
    void anUnwritableFileIsReportedAndTheValuesStillApply()
    {
        Setup s;
        // Made after Setup has loaded, so the load found nothing at the path and the one message
        // counted below comes from the save. A folder cannot be opened as a file for writing,
        // whatever rights the tests run with.
        QVERIFY(QDir(s.dir.path()).mkdir("TOVRIK.INI")); // a folder where the file belongs
        OptSet dlg(s.state, s.reporter);
        showAndWait(dlg);
        retype(child<QLineEdit>(dlg, "Text1"), "8");
        QTest::mouseClick(child<QPushButton>(dlg, "Cmd_OK"), Qt::LeftButton);

        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(s.state.options.TMargin, std::int16_t(8));
        QCOMPARE(s.reporter.messages.size(), std::size_t(1));
        QCOMPARE(s.reporter.messages[0].text,
                 tovrik::genericErrorText(tovrik::err::PathFileAccess));
        QCOMPARE(s.reporter.messages[0].title, std::string("TovriV2"));
        // Unlike a refused margin, which shows the exclamation icon, this message carries none.
        QVERIFY(s.reporter.messages[0].icon == tovrik::MessageIcon::None);
    }
};

// Supplies main() with a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestOptSet)
#include "tst_optset.moc"
