// Find in project, go to definition, references and the unused report, from the keyboard
// and the mouse, against the hand-checked sample project.

#include "core/programstate.h"
#include "core/settings/settingsfile.h"
#include "core/source/proctable.h"
#include "core/text/sjistext.h"
#include "gui/app/indexkeeper.h"
#include "gui/app/text.h"
#include "gui/frame/baseform.h"
#include "gui/frame/children.h"
#include "gui/frame/indexwindows.h"
#include "gui/frame/opener.h"
#include "gui/project/projectlist.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"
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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

using namespace tovrik;

namespace {

struct Fixture : test::MainWindowFixture
{
    explicit Fixture(const std::string &ini = {}) : MainWindowFixture({1200, 900}, ini) {}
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
    void definitionFollowsTheReferenceUnderTheCaret_data();
    void definitionFollowsTheReferenceUnderTheCaret();
    void aChangedFileFallsBackToTheName();
    void listShowsReferenceCounts();
};

namespace {

/// A project of our own: a local that hides a module variable, a control reached by "Me."
/// and by "Form.Control", a procedure named like nothing else.
struct ShadowProject
{
    std::string folder;
    std::string module;
    std::string form;
    explicit ShadowProject(const QTemporaryDir &dir) : folder(dir.path().toStdString())
    {
        test::writeFile(folder, "Shadow.vbp",
                        "Type=Exe\r\nForm=frmShadow.frm\r\nModule=modShadow; modShadow.bas\r\n");
        module = test::writeFile(folder, "modShadow.bas",
                                 "Attribute VB_Name = \"modShadow\"\r\n"
                                 "Public Count As Long\r\n"
                                 "\r\n"
                                 "Public Sub Bump()\r\n"
                                 "    Dim Count As Long\r\n"
                                 "    Count = Count + 1\r\n"
                                 "    frmShadow.txtName.Text = \"x\"\r\n"
                                 "End Sub\r\n"
                                 "\r\n"
                                 "Public Sub Tally()\r\n"
                                 "    Count = 2\r\n"
                                 "End Sub\r\n"
                                 "\r\n"
                                 "Public Sub Show(ByVal n As Long)\r\n"
                                 "    \x95\x5C\x8E\xA6 n\r\n" // 表示 n: 4 bytes, 2 characters
                                 "End Sub\r\n"
                                 "\r\n"
                                 "Public Sub \x95\x5C\x8E\xA6(ByVal x As Long)\r\n"
                                 "End Sub\r\n");
        form = test::writeFile(folder, "frmShadow.frm",
                               "VERSION 5.00\r\n"
                               "Begin VB.Form frmShadow\r\n"
                               "   Begin VB.TextBox txtName\r\n"
                               "   End\r\n"
                               "End\r\n"
                               "Attribute VB_Name = \"frmShadow\"\r\n"
                               "Private Sub Form_Load()\r\n"
                               "    Me.txtName.Text = \"\"\r\n"
                               "    Bump\r\n"
                               "End Sub\r\n");
    }
    std::string project() const { return folder + "/Shadow.vbp"; }
};

/// Puts view's caret offset characters into the first line (of its text) holding line.
bool putCaret(CodeSrcF *view, const QString &line, int offset)
{
    auto *text = view->findChild<QPlainTextEdit *>("Text1");
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
        const int at = b.text().indexOf(line);
        if (at < 0)
            continue;
        QTextCursor cursor(b);
        cursor.setPosition(b.position() + at + offset);
        text->setTextCursor(cursor);
        return true;
    }
    return false;
}

} // namespace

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
    test::screenshot(*f.form, "projectfind");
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
    test::screenshot(*f.form, "definition-choice");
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
    test::screenshot(*f.form, "references");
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


void TestProjectFind::definitionFollowsTheReferenceUnderTheCaret_data()
{
    QTest::addColumn<bool>("inForm");
    QTest::addColumn<QString>("procedure"); // where the caret is
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("opened"); // the section opened
    QTest::addColumn<QString>("declared"); // the line the caret lands on there
    const QString kObjectSummary =
        QString::fromUtf8(kObjectDefinitionName.data(), kObjectDefinitionName.size());
    // By the name alone, "Count" is the module's variable: the index knows better.
    QTest::newRow("local hides the module's") << false << "Bump" << "Count = Count + 1" << 9
                                              << "Bump" << "    Dim Count As Long";
    QTest::newRow("the module's where none hides it")
        << false << "Tally" << "Count = 2" << 1 << QString::fromUtf8(kDeclareSectionName.data(), kDeclareSectionName.size())
        << "Public Count As Long";
    QTest::newRow("Form.Control") << false << "Bump" << "frmShadow.txtName" << 12
                                  << kObjectSummary << "   VB.TextBox txtName";
    QTest::newRow("Me.Control") << true << "Form_Load" << "Me.txtName" << 5
                                << kObjectSummary << "   VB.TextBox txtName";
    QTest::newRow("a call from the form") << true << "Form_Load" << "    Bump" << 6 << "Bump"
                                          << "Public Sub Bump()";
    // The caret's column counted in the file's bytes, not in characters.
    QTest::newRow("after CP932 text") << false << "Show" << "表示 n" << 3 << "Show"
                                      << "Public Sub Show(ByVal n As Long)";
    // On the declaration itself: that declaration, though no reference stands there.
    QTest::newRow("the local's own Dim") << false << "Bump" << "Dim Count" << 6 << "Bump"
                                         << "    Dim Count As Long";
}

void TestProjectFind::definitionFollowsTheReferenceUnderTheCaret()
{
    QFETCH(bool, inForm);
    QFETCH(QString, procedure);
    QFETCH(QString, line);
    QFETCH(int, offset);
    QFETCH(QString, opened);
    QFETCH(QString, declared);
    Fixture f;
    const ShadowProject p(f.dir);
    OpenByExtension(*f.form, p.project(), 0);
    openPlace(*f.form, CodePlace{inForm ? p.form : p.module, procedure.toStdString(), 0, 0, 0, 0, {}});
    CodeSrcF *view = f.lastView();
    QVERIFY(view);
    QVERIFY(putCaret(view, line, offset));
    view->requestDefinition();
    f.form->indexKeeper().waitForBuild();
    QVERIFY(QTest::qWaitFor([&] { return f.lastView() != view; }, 3000));
    QVERIFY(f.reporter.messages.empty());
    QCOMPARE(QString::fromStdString(f.lastView()->currentName()), opened);
    const auto cursor = f.lastView()->findChild<QPlainTextEdit *>("Text1")->textCursor();
    QCOMPARE(cursor.block().text(), declared);
}

void TestProjectFind::aChangedFileFallsBackToTheName()
{
    Fixture f;
    const ShadowProject p(f.dir);
    OpenByExtension(*f.form, p.project(), 0);
    openPlace(*f.form, CodePlace{p.module, "Bump", 0, 0, 0, 0, {}});
    CodeSrcF *view = f.lastView();
    // Lines put before the view's: where the caret is, the file as the index reads it now
    // holds no reference.
    const std::string before = test::readBytes(p.module);
    const auto body = before.find("Public Count");
    test::writeFile(p.folder, "modShadow.bas",
                    before.substr(0, body) + "Public Other As Long\r\n\r\n\r\n"
                        + before.substr(body));
    QVERIFY(putCaret(view, "Count = Count + 1", 9));
    view->requestDefinition();
    f.form->indexKeeper().waitForBuild();
    QVERIFY(QTest::qWaitFor([&] { return f.lastView() != view; }, 3000));
    // By the name: the one "Count" a name can reach.
    QCOMPARE(f.lastView()->currentName(), std::string(kDeclareSectionName));
    QCOMPARE(f.lastView()->findChild<QPlainTextEdit *>("Text1")->textCursor().block().text(),
             QStringLiteral("Public Count As Long"));
}

void TestProjectFind::listShowsReferenceCounts()
{
    Fixture f("[Option]\nProcSort=0\n[View]\nReferenceCounts=1\n");
    f.openProject();
    OpenByExtension(*f.form, test::fixture("projects/index/modMain.bas"), 0);
    ListF *list = listWindow(*f.form);
    QVERIFY(list);
    // Blank until the project's index is there, built in the background.
    QCOMPARE(list->referenceCount(3), QString());
    QVERIFY(QTest::qWaitFor([&] { return !list->referenceCount(3).isEmpty(); }, 5000));
    const auto countOf = [&](std::string_view name) {
        for (std::size_t i = 0; i < list->entries().size(); ++i)
            if (Trim(list->entries()[i].Name) == name)
                return list->referenceCount(static_cast<int>(i));
        return QStringLiteral("(no entry)");
    };
    // Hand-counted in the sample: comments and strings are no references; frmMain's bare
    // "Shared" may mean either module's, so both are marked; "Call modUtil.Shared" is
    // modUtil's alone.
    QCOMPARE(countOf(kDeclareSectionName), QString());
    // Both "#If" twins of the Declare: the one call, which means either.
    QCOMPARE(list->referenceCount(1), QStringLiteral("1"));
    QCOMPARE(list->referenceCount(2), QStringLiteral("1"));
    QCOMPARE(countOf("Main"), QStringLiteral("0"));
    QCOMPARE(countOf("Helper"), QStringLiteral("3"));
    QCOMPARE(countOf("NeverCalled"), QStringLiteral("0"));
    QCOMPARE(countOf("Log"), QStringLiteral("2"));
    QCOMPARE(countOf("Shared"), QStringLiteral("0+"));
    OpenByExtension(*f.form, test::fixture("projects/index/modUtil.bas"), 0);
    QCOMPARE(countOf("Shared"), QStringLiteral("2+"));
    QCOMPARE(countOf("Hidden"), QStringLiteral("0"));
    f.form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(list->parentWidget()));
    list->parentWidget()->setGeometry(310, 0, 560, 300);
    test::screenshot(*f.form, "reference-counts");

    // The option off: no column.
    QVERIFY(writeOwnSetting(f.state.SettingsPath, "View", "ReferenceCounts", "0") == 0);
    list->refreshReferenceCounts();
    QCOMPARE(countOf("Shared"), QString());

    // A file of no open project gets no index built for it, and no column.
    QVERIFY(writeOwnSetting(f.state.SettingsPath, "View", "ReferenceCounts", "1") == 0);
    const std::string lone = test::writeFile(f.dir.path().toStdString(), "lone.bas",
                                             "Sub A()\r\n    A\r\nEnd Sub\r\n");
    OpenByExtension(*f.form, lone, 0);
    QCoreApplication::processEvents();
    QVERIFY(!f.form->indexKeeper().building());
    QCOMPARE(countOf("A"), QString());
}

QTEST_MAIN(TestProjectFind)
#include "tst_projectfind.moc"
