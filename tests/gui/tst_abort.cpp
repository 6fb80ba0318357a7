/*
 * Drives the progress box and checks its two jobs: raising a cancel flag when it is closed, and
 * showing a caption, an entry name and a bar. The box is built on a bool of the test or on the
 * program state, where ListingCancel plays that part. It sets the flag from outside, so the flag
 * is declared first and outlives the box.
 */
#include "core/programstate.h"
#include "gui/app/fonts.h"
#include "gui/dialogs/abort.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using tovrik::Abort;

namespace {

enum class Close { Button, Escape, CloseWindow, Reject };

} // namespace

Q_DECLARE_METATYPE(Close)

class TestAbort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { tovrik::registerFontSubstitutions(); }

    void everyWayOfClosingAsksToStop_data()
    {
        QTest::addColumn<Close>("how");
        QTest::newRow("button") << Close::Button;
        QTest::newRow("escape") << Close::Escape;
        QTest::newRow("close button") << Close::CloseWindow;
        QTest::newRow("reject") << Close::Reject;
    }
    void everyWayOfClosingAsksToStop()
    {
        QFETCH(Close, how);
        bool cancel = false;
        Abort box(cancel, 10);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Showing the box must not raise the flag by itself, or the check after closing would
        // prove nothing.
        QVERIFY(!cancel);
        switch (how) {
        case Close::Button:
            QTest::mouseClick(box.findChild<QPushButton *>("Command1"), Qt::LeftButton);
            break;
        case Close::Escape:
            QTest::keyClick(&box, Qt::Key_Escape);
            break;
        case Close::CloseWindow:
            box.close();
            break;
        case Close::Reject:
            box.reject();
            break;
        }
        QVERIFY(cancel);
        QVERIFY(!box.isVisible());
    }

    void aListingsBoxStopsTheListing()
    {
        tovrik::ProgramState state;
        // The box takes the whole state here, and the click must reach its ListingCancel.
        Abort box(state, 3);
        QTest::mouseClick(box.findChild<QPushButton *>("Command1"), Qt::LeftButton);
        QVERIFY(state.ListingCancel);
    }

    void captionAndProgress()
    {
        bool cancel = false;
        Abort box(cancel, 10);
        QCOMPARE(box.windowTitle(), QString::fromUtf8("印刷中"));
        QCOMPARE(box.findChild<QPushButton *>("Command1")->text(), QString::fromUtf8("中　断"));
        // One call changes both the window title and Label1.
        box.setCaption(QString::fromUtf8("読込中"));
        QCOMPARE(box.windowTitle(), QString::fromUtf8("読込中"));
        QCOMPARE(box.findChild<QLabel *>("Label1")->text(), QString::fromUtf8("読込中"));
        const QString entry = QStringLiteral("Form_Load");
        box.showProgress(&entry, 2);
        // A null entry moves only the bar: it goes from 2 to 5 while the label still reads
        // "Form_Load".
        box.showProgress(nullptr, 5); // the label keeps its text
        QCOMPARE(box.findChild<QLabel *>("Process")->text(), entry);
        const auto *bar = box.findChild<QProgressBar *>("Progress");
        QCOMPARE(bar->value(), 5);
        QCOMPARE(bar->maximum(), 10);
        QVERIFY(!cancel);
    }
};

QTEST_MAIN(TestAbort)
#include "tst_abort.moc"
