/*
 * Checks that fonts asked for by name come out with the right size, pitch and family list, and
 * that the two Japanese MS families resolve to the IPA fonts. The substitution table is filled
 * once, before the first test, because both tests depend on it: one compares against
 * QFont::substitutes, the other asks QFontInfo which font was really picked. Each test takes its
 * rows from the _data slot of the same name.
 */
#include "gui/app/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

class TestFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { tovrik::registerFontSubstitutions(); }

    void displayFontSizeAndFamilies_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("fixed");
        // Zero and negative sizes both come out as 9 points, while 12.0 and 10.5 pass through
        // unchanged.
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
        // Entry 0 is the requested name itself, so with two substitutes the slice compared is
        // entries 1 and 2.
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
        // What a name resolves to depends on the fonts installed, so a missing one stops the row
        // here with a hint instead of a puzzling family mismatch.
        QVERIFY2(QFontDatabase::hasFamily(installed),
                 "the IPA fonts are not installed: run scripts/install-deps.sh");
        // Both a plain QFont (substitution table) and displayFont must find the IPA font.
        QCOMPARE(QFontInfo(QFont(name)).family(), installed);
        QCOMPARE(QFontInfo(tovrik::displayFont(name.toStdString(), 9)).family(), installed);
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
