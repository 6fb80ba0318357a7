/*
 * Tests the about box as a user meets it: its captions and their room, its title, picture and
 * place on the screen, and the button that closes it. Widgets are looked up by object name, so
 * renaming one breaks the lookup. Sizes and position are checked only after the window has been
 * exposed, since they are not settled before.
 */
#include "gui/app/fonts.h"
#include "gui/dialogs/version.h"
#include "tests/gui/centred.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using tovrik::test::isCentred;

class TestVersion : public QObject
{
    Q_OBJECT

private slots:
    // Comes before a window is built, so the captions are measured with the substituted fonts.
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
        // A label's geometry is in its parent's coordinates, so this holds for labels placed
        // directly in the window.
        QVERIFY(about.rect().contains(label->geometry()));
    }

    void aboutBoxFrameIconAndOk()
    {
        tovrik::Version about;
        QCOMPARE(about.objectName(), QString("Version"));
        QCOMPARE(about.windowTitle(), QString::fromUtf8("おいでませ"));
        auto *ok = about.findChild<QPushButton *>("Command1");
        QVERIFY(ok);
        // Full-width letters with an ideographic space between them, so a plain "OK" would not
        // match.
        QCOMPARE(ok->text(), QString::fromUtf8("Ｏ\u3000Ｋ"));
        auto *image = about.findChild<QLabel *>("Image1");
        QVERIFY(image);
        QVERIFY(!image->pixmap().isNull());
        QVERIFY(!tovrik::programIcon().isNull());

        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // A least size and not an exact one: the window may grow to fit its fonts.
        QVERIFY(about.width() >= 306 && about.height() >= 117);
        QVERIFY(about.width() >= about.minimumSizeHint().width());
        QVERIFY(about.height() >= about.minimumSizeHint().height());
        // Uses the frame, so the title bar counts in the centring.
        QVERIFY(isCentred(about.frameGeometry()));

        // The click must both hide the window and leave Accepted as its result.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestVersion)
#include "tst_version.moc"
