#include "analysis/programstate.h"
#include "app/baseform.h"

#include <QMdiArea>
#include <QtTest>

class TestBaseForm : public QObject
{
    Q_OBJECT

private slots:
    void startsWithCaptionAndMdiArea()
    {
        tovrik::ProgramState state;
        tovrik::BaseForm form(state);
        QCOMPARE(form.objectName(), QString("BaseForm"));
        QCOMPARE(form.windowTitle(), QString::fromUtf8("RA Vuvu Zezu とぶりくV2"));
        QVERIFY(qobject_cast<QMdiArea *>(form.centralWidget()) != nullptr);
    }
};

QTEST_MAIN(TestBaseForm)
#include "tst_baseform.moc"
