/*
 * Checks that a window is centred on the screen whether it is hidden or shown, and whether its
 * size is even or odd, judging by its frame rectangle.
 */
#include "gui/app/geometry.h"
#include "tests/gui/centred.h"

#include <QWidget>
#include <QtTest>

using tovrik::test::isCentred;

class TestGeometry : public QObject
{
    Q_OBJECT

private slots:
    void centerOnScreen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("shown");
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
        // Starting in the corner keeps a widget from passing just because it was placed centrally
        // beforehand.
        w.move(0, 0);
        if (shown) {
            w.show();
            // The frame belongs to the window system, so its size is dependable only after the
            // window has appeared.
            QVERIFY(QTest::qWaitForWindowExposed(&w));
        }
        tovrik::CenterOnScreen(&w);
        QVERIFY2(isCentred(w.frameGeometry()),
                 qPrintable(QString("at %1,%2").arg(w.x()).arg(w.y())));
    }
};

QTEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
