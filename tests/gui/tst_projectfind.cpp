// Find in project, go to definition, references and the unused report, from the keyboard
// and the mouse, against the hand-checked sample project.

#include "core/programstate.h"
#include "gui/app/indexkeeper.h"
#include "gui/app/text.h"
#include "gui/frame/baseform.h"
#include "gui/frame/children.h"
#include "gui/frame/indexwindows.h"
#include "gui/frame/opener.h"
#include "gui/project/projectlist.h"
#include "gui/views/codesrcf.h"
#include "gui/views/hitlist.h"
#include "gui/views/projectfind.h"
#include "gui/views/reflist.h"
#include "tests/support/guisupport.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

using namespace tovrik;

namespace {

struct Fixture : test::MainWindowFixture
{
    Fixture() : MainWindowFixture({1200, 900}) {}
    void openProject()
    {
        OpenByExtension(*form, test::fixture("projects/index/Index.vbp"), 0);
    }
    QAction *action(const char *name) { return form->findChild<QAction *>(name); }
    ProjectFind *find() { return form->childWidget<ProjectFind>(WindowKind::ProjectFind); }
    /// Runs find with text typed and Enter pressed, and waits for its end.
    HitList *search(const QString &text)
    {
        auto *edit = find()->findChild<QLineEdit *>("TxtFind");
        edit->clear();
        // Typed where the keyboard has the keys; pasted where it has not.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(edit, text);
        else
            edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        form->indexKeeper().waitForBuild();
        if (!QTest::qWaitFor([&] { return !find()->searching(); }, 5000))
            return nullptr;
        QCoreApplication::processEvents();
        QTest::qWait(20);
        return find()->results();
    }
    CodeSrcF *lastView()
    {
        const auto views = test::childrenOf<CodeSrcF>(*form);
        return views.empty() ? nullptr : views.back();
    }
    QString selected(CodeSrcF *view)
    {
        return view->findChild<QPlainTextEdit *>("Text1")->textCursor().selectedText();
    }
};

/// The main window as it stands, for README, when TOVRIK_SCREENSHOT_DIR names a folder
/// (run under Xvfb for real window frames).
void screenshot(BaseForm &form, const char *name)
{
    const QString dir = qEnvironmentVariable("TOVRIK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(200);
    form.grab().save(dir + "/" + name + ".png");
}

} // namespace

class TestProjectFind : public QObject
{
    Q_OBJECT

private slots:
    void findsWhereItIsAskedAndOpensTheHit();
    void regularExpressionAndScope();
    void currentMemberFirstEachInItsPage();
    void definitionOpensOneOrListsSeveral();
    void referencesAndCallees();
    void unusedMarksTheExposedApart();
};

void TestProjectFind::findsWhereItIsAskedAndOpensTheHit()
{
    Fixture f;
    f.openProject();
    f.action("M_ProjectFind")->trigger();
    QVERIFY(f.find());
    f.find()->findChild<QCheckBox *>("ChkWord")->setChecked(true);
    struct Case
    {
        int where; // すべて, コード, コメント, 文字列
        int hits;
    };
    // As the index's own search counts "helper" as a word.
    for (const Case c : {Case{0, 7}, Case{1, 4}, Case{2, 1}, Case{3, 2}}) {
        f.find()->findChild<QComboBox *>("CboWhere")->setCurrentIndex(c.where);
        HitList *hits = f.search("helper");
        QVERIFY(hits);
        QCOMPARE(static_cast<int>(hits->rowCount()), c.hits);
    }
    // Code only: Enter on the first hit opens Main with "Helper" selected.
    f.find()->findChild<QComboBox *>("CboWhere")->setCurrentIndex(1);
    HitList *hits = f.search("helper");
    const auto rowIn = [&](const char *procedure) {
        for (std::size_t i = 0; i < hits->rowCount(); ++i)
            if (hits->place(i).procedure == procedure)
                return static_cast<int>(i);
        return -1;
    };
    QVERIFY(rowIn("Main") >= 0);
    hits->setFocus();
    hits->setCurrentItem(hits->topLevelItem(rowIn("Main")));
    QTest::keyClick(hits, Qt::Key_Return);
    CodeSrcF *view = f.lastView();
    QVERIFY(view);
    QCOMPARE(view->currentName(), std::string("Main"));
    QCOMPARE(f.selected(view), QStringLiteral("Helper"));
    const auto cursor = view->findChild<QPlainTextEdit *>("Text1")->textCursor();
    QVERIFY(cursor.block().text().contains(QStringLiteral("total = Helper(p.X)")));
    // A double-click on the header's hit opens Helper itself.
    const int views = static_cast<int>(test::childrenOf<CodeSrcF>(*f.form).size());
    const QRect header = hits->visualItemRect(hits->topLevelItem(rowIn("Helper")));
    QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, header.center());
    QTest::mouseDClick(hits->viewport(), Qt::LeftButton, {}, header.center());
    QCOMPARE(static_cast<int>(test::childrenOf<CodeSrcF>(*f.form).size()), views + 1);
    QCOMPARE(f.lastView()->currentName(), std::string("Helper"));
    QVERIFY(f.find()->findChild<QLabel *>("LblStatus")->text().contains(QStringLiteral("4 件")));
    f.form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(f.find()->parentWidget()));
    f.find()->parentWidget()->resize(900, 360);
    screenshot(*f.form, "projectfind");
}

void TestProjectFind::regularExpressionAndScope()
{
    Fixture f;
    f.openProject();
    f.action("M_ProjectFind")->trigger();
    f.find()->findChild<QCheckBox *>("ChkRegex")->setChecked(true);
    f.find()->findChild<QComboBox *>("CboWhere")->setCurrentIndex(1);
    // "Sub Shared" in modMain and modUtil, and nothing else starts so.
    HitList *hits = f.search("^Public Sub (Shared|Hidden)");
    QVERIFY(hits);
    QCOMPARE(static_cast<int>(hits->rowCount()), 3);
    // A broken pattern is said to be broken; the list is left as it was.
    auto *edit = f.find()->findChild<QLineEdit *>("TxtFind");
    edit->setText("(");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(f.reporter.messages.size(), std::size_t(1));
    QCOMPARE(static_cast<int>(hits->rowCount()), 3);
    // The current module: the file the find window was opened from.
    f.find()->findChild<QCheckBox *>("ChkRegex")->setChecked(false);
    f.find()->setContext(test::fixture("projects/index/modUtil.bas"), "Report");
    f.find()->findChild<QComboBox *>("CboScope")->setCurrentIndex(ProjectFind::CurrentModule);
    QCOMPARE(static_cast<int>(f.search("Shared")->rowCount()), 2);
    f.find()->findChild<QComboBox *>("CboScope")->setCurrentIndex(ProjectFind::CurrentProcedure);
    QCOMPARE(static_cast<int>(f.search("Shared")->rowCount()), 1);
}

void TestProjectFind::currentMemberFirstEachInItsPage()
{
    Fixture f;
    f.openProject();
    f.action("M_ProjectFind")->trigger();
    // The whole project, from the module the window was opened in.
    f.find()->setContext(test::fixture("projects/index/modUtil.bas"), "Report");
    HitList *hits = f.search("Shared");
    QVERIFY(hits);
    QVERIFY(hits->rowCount() > 2);
    QCOMPARE(hits->place(0).path, test::fixture("projects/index/modUtil.bas"));
    QCOMPARE(hits->place(0).procedure, std::string("Shared"));
    QCOMPARE(hits->place(0).procedureLine, 4u);
    QCOMPARE(hits->place(hits->rowCount() - 1).path, test::fixture("projects/index/modMain.bas"));

    // A folder of files in other pages: each line is shown, and marked, as its page reads.
    f.form->indexKeeper().setTarget(test::fixture("encodings"));
    hits = f.search(QStringLiteral("código"));
    QVERIFY(hits);
    QVERIFY(hits->rowCount() >= 3);
    for (int i = 0; i < static_cast<int>(hits->rowCount()); ++i) {
        QTreeWidgetItem *item = hits->topLevelItem(i);
        QVERIFY2(item->text(3).contains(QStringLiteral("código"), Qt::CaseInsensitive),
                 qPrintable(item->text(3)));
        const int start = item->data(3, Qt::UserRole + 1).toInt();
        const int length = item->data(3, Qt::UserRole + 2).toInt();
        QCOMPARE(item->text(3).mid(start, length).toLower(), QStringLiteral("código"));
    }
}

void TestProjectFind::definitionOpensOneOrListsSeveral()
{
    Fixture f;
    f.openProject();
    openPlace(*f.form, CodePlace{test::fixture("projects/index/modMain.bas"), "Main", 0, 0, 0, 0, {}});
    CodeSrcF *view = f.lastView();
    QVERIFY(view);
    auto *text = view->findChild<QPlainTextEdit *>("Text1");
    // Main's text: the caret on "Helper", F12.
    const int at = text->toPlainText().indexOf(QStringLiteral("Helper(p.X)"));
    QVERIFY(at >= 0);
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(at + 2);
    text->setTextCursor(cursor);
    f.action("M_Definition")->trigger();
    f.form->indexKeeper().waitForBuild();
    QVERIFY(QTest::qWaitFor([&] { return f.lastView() != view; }, 3000));
    QCOMPARE(f.lastView()->currentName(), std::string("Helper"));
    QCOMPARE(f.selected(f.lastView()), QStringLiteral("Helper"));
    // "Shared" is defined in two modules: a list to choose from, by Ctrl+double-click.
    CodeSrcF *second = f.lastView();
    openPlace(*f.form, CodePlace{test::fixture("projects/index/modMain.bas"), "Main", 0, 0, 0, 0, {}});
    CodeSrcF *main = f.lastView();
    QVERIFY(main != second);
    auto *mainText = main->findChild<QPlainTextEdit *>("Text1");
    const int shared = mainText->toPlainText().indexOf(QStringLiteral("Call modUtil.Shared"));
    QVERIFY(shared >= 0);
    cursor = mainText->textCursor();
    // Past "Call ": on "modUtil.Shared", qualified, so one answer opens at once.
    cursor.setPosition(shared + 14);
    QTest::mouseDClick(mainText->viewport(), Qt::LeftButton, Qt::ControlModifier,
                       mainText->cursorRect(cursor).center());
    QCOMPARE(f.lastView()->path(), test::fixture("projects/index/modUtil.bas"));
    QCOMPARE(f.lastView()->currentName(), std::string("Shared"));
    // Unqualified, from another member: both, to choose with the keyboard.
    goToDefinition(*f.form, test::fixture("projects/index/frmMain.frm"), "Shared");
    RefList *choice = refListWindow(*f.form);
    QVERIFY(choice);
    QCOMPARE(choice->windowTitle(), QStringLiteral("定義の選択"));
    QCOMPARE(static_cast<int>(choice->results()->rowCount()), 2);
    choice->parentWidget()->resize(820, 260);
    screenshot(*f.form, "definition-choice");
    choice->results()->setCurrentItem(choice->results()->topLevelItem(1));
    QTest::keyClick(choice->results(), Qt::Key_Return);
    QCOMPARE(f.lastView()->currentName(), std::string("Shared"));
}

void TestProjectFind::referencesAndCallees()
{
    Fixture f;
    f.openProject();
    const std::string modMain = test::fixture("projects/index/modMain.bas");
    showReferences(*f.form, modMain, "Helper", false);
    f.form->indexKeeper().waitForBuild();
    RefList *list = refListWindow(*f.form);
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("参照元"));
    // Main's call and the handler's; not the comment, not the string, not the assignment
    // to the function's own name? It is a reference too.
    std::vector<std::string> procedures;
    for (std::size_t i = 0; i < list->results()->rowCount(); ++i)
        procedures.push_back(list->results()->place(i).procedure);
    QVERIFY(std::find(procedures.begin(), procedures.end(), "Main") != procedures.end());
    QVERIFY(std::find(procedures.begin(), procedures.end(), "m_counter_Changed")
            != procedures.end());
    list->parentWidget()->resize(820, 260);
    screenshot(*f.form, "references");
    showReferences(*f.form, modMain, "Main", true);
    QCOMPARE(list->windowTitle(), QStringLiteral("呼出先"));
    QStringList callees;
    for (int i = 0; i < list->results()->topLevelItemCount(); ++i)
        callees << list->results()->topLevelItem(i)->text(3);
    QVERIFY2(callees.join('|').contains(QStringLiteral("Helper")), qPrintable(callees.join('|')));
    QVERIFY(callees.join('|').contains(QStringLiteral("modUtil.Shared")));
    // A callee opens like a find result.
    const int views = static_cast<int>(test::childrenOf<CodeSrcF>(*f.form).size());
    list->results()->setCurrentItem(list->results()->topLevelItem(0));
    list->results()->activateCurrent();
    QVERIFY(static_cast<int>(test::childrenOf<CodeSrcF>(*f.form).size()) >= views);
}

void TestProjectFind::unusedMarksTheExposedApart()
{
    Fixture f;
    f.openProject();
    ProjectList *project = projectListWindow(*f.form);
    QVERIFY(project);
    project->findChild<QAction *>("M_Unused")->trigger();
    f.form->indexKeeper().waitForBuild();
    RefList *list = refListWindow(*f.form);
    QVERIFY(list);
    QStringList notes;
    for (int i = 0; i < list->results()->topLevelItemCount(); ++i)
        notes << list->results()->topLevelItem(i)->text(3);
    const auto at = [&](const QString &name) {
        for (int i = 0; i < notes.size(); ++i)
            if (notes[i].contains(QStringLiteral("  ") + name))
                return i;
        return -1;
    };
    QVERIFY2(at("NeverCalled") >= 0, qPrintable(notes.join('\n')));
    QVERIFY(!notes[at("NeverCalled")].contains(QStringLiteral("公開")));
    // Sub Main is where the program starts: exposed, after the surely unused ones.
    QVERIFY(at("Main") > at("NeverCalled"));
    QVERIFY(notes[at("Main")].contains(QStringLiteral("公開")));
    QVERIFY(at("Helper") < 0);
}

QTEST_MAIN(TestProjectFind)
#include "tst_projectfind.moc"
