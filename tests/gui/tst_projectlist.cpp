/*
 * Opens Visual Basic project files in a main window and checks what the user then sees: the member
 * list with its filter and encoding menu, the data window beside it, and the HTML site export.
 * Each test builds its own Fixture, with settings and a temporary folder of its own, opens a
 * project through OpenByExtension and finds widgets by their object names. Results are read back
 * from the widgets, from the program state and from the messages the reporter collected. Fixture
 * looks windows up afresh on each call, so a window has to be open before its widgets are asked
 * for.
 */
#include "core/programstate.h"
#include "core/project/filekinds.h"
#include "core/project/projectfile.h"
#include "core/reporter.h"
#include "core/settings/encodingsettings.h"
#include "core/source/proctable.h"
#include "gui/frame/baseform.h"
#include "gui/app/fonts.h"
#include "gui/app/geometry.h"
#include "gui/app/text.h"
#include "gui/frame/children.h"
#include "gui/frame/indexwindows.h"
#include "gui/frame/opener.h"
#include "gui/frame/places.h"
#include "gui/project/projectdata.h"
#include "gui/project/projectlist.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"
#include "tests/support/guisupport.h"
#include "tests/support/testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace tovrik;

namespace {

/// A project fixture's path.
std::string project(const char *name)
{
    // The result is compared as it stands with the paths the program reports, so names passed in
    // use forward slashes and the letter case found on disk.
    return test::fixture(std::string("projects/") + name);
}

// A main window with the given settings text, plus shortcuts to the windows under test. project()
// and data() can be null once their window is closed, which some tests rely on; the shortcuts
// built on them dereference without a check, so call those only while the window is open.
struct Fixture : test::MainWindowFixture
{
    // Sections in file order.
    // The design sizes and places, as the forms were drawn.
    explicit Fixture(const std::string &ini = "[Option]\nProcSort=0\n[Windows]\nSizes=Design\n")
        : MainWindowFixture({1200, 900}, ini)
    {
    }
    std::string write(const char *name, const std::string &bytes)
    {
        // Returns the new file's path, ready to hand to OpenByExtension.
        return test::writeFile(dir.path().toStdString(), name, bytes);
    }
    ProjectList *project() const { return projectListWindow(*form); }
    QMdiSubWindow *projectSub() const
    {
        // The project window's parent is its frame in the document area. Positions and outer sizes
        // are checked on the frame, the layout of the controls on the window inside it.
        return qobject_cast<QMdiSubWindow *>(project()->parentWidget());
    }
    QTreeWidget *fileList() const { return project()->findChild<QTreeWidget *>("VBFileList"); }
    QLineEdit *filter() const { return project()->findChild<QLineEdit *>("TxtFilter"); }
    /// The headings and the members under each, as shown, members indented.
    QStringList shown() const
    {
        // One flat list lets a single comparison check grouping, order and hiding together. A
        // heading the filter has emptied is left out along with its members.
        QStringList out;
        for (int g = 0; g < fileList()->topLevelItemCount(); ++g) {
            const QTreeWidgetItem *heading = fileList()->topLevelItem(g);
            if (heading->isHidden())
                continue;
            out << heading->text(0);
            for (int i = 0; i < heading->childCount(); ++i)
                if (!heading->child(i)->isHidden())
                    out << "  " + heading->child(i)->text(0);
        }
        return out;
    }
    /// Makes the member whose entry reads entry the current one.
    void select(const QString &entry) const
    {
        // The index handed to selectMember is the place in the project record, not the row in the
        // tree, which is grouped and so ordered differently. With equal entries the first one
        // wins.
        const auto &members = project()->record().MemberEntries;
        for (std::size_t i = 0; i < members.size(); ++i)
            if (fromCp932(members[i].text) == entry) {
                // A failing QVERIFY or QFAIL returns from this helper only: the test is marked as
                // failed, but its next line still runs.
                QVERIFY(project()->selectMember(i));
                return;
            }
        QFAIL(qPrintable("no member " + entry));
    }
    QPushButton *button(const char *name) const
    {
        return project()->findChild<QPushButton *>(name);
    }
    ProjectData *data() const { return projectDataWindow(*form); }
    QMdiSubWindow *dataSub() const { return qobject_cast<QMdiSubWindow *>(data()->parentWidget()); }
    /// Makes the document area's inner width pixels wide.
    void setAreaWidth(int pixels)
    {
        // The frame and other parts of the main window take an unknown share of its width, so the
        // window is resized by the difference still missing. Events run after each step to let the
        // layout settle; at most three steps are made, and the comparison at the end fails the
        // test if that was not enough.
        QWidget *viewport = form->mdiArea()->viewport();
        for (int i = 0; i < 3 && viewport->width() != pixels; ++i) {
            form->resize(form->width() + pixels - viewport->width(), form->height());
            QCoreApplication::processEvents();
        }
        QCOMPARE(viewport->width(), pixels);
    }
};

/// Answers the site export's questions for the test's lifetime: folder for the folder, and
/// replace to whether the old site may go, counting how often that was asked.
struct SiteAnswers
{
    // Initialised before the constructor body runs, so this holds the questions as they were
    // before being replaced.
    SiteQuestions saved = siteQuestions();
    int replaceAsked = 0;
    SiteAnswers(const std::string &folder, bool replace)
    {
        // The folder is captured by value, since the caller's string may go before this object
        // does.
        siteQuestions().folder = [folder](BaseForm &) { return folder; };
        // This answer counts through the this pointer, so the object must stay where it was built
        // and must outlive any export that may still ask.
        siteQuestions().replaceOldSite = [this, replace](BaseForm &, const std::string &) {
            ++replaceAsked;
            return replace;
        };
    }
    // Putting the saved questions back also drops the answer that points to this object; without
    // it a later test would call into a dead one.
    ~SiteAnswers() { siteQuestions() = saved; }
};

} // namespace

// QtTest runs each private slot as a test of its own. A slot whose name ends in _data is not a
// test: it fills the table for its namesake, which then runs once for each row.
class TestProjectList : public QObject
{
    Q_OBJECT

private slots:
    void projectWindowListsMembersWithTwoButtons()
    {
        Fixture f;
        const std::string path = project("vb6/Sample6.vbp");
        OpenByExtension(*f.form, path, 0);
        QVERIFY(f.project());
        QVERIFY(f.reporter.messages.empty());
        QCOMPARE(f.project()->windowTitle(), fromNativePath(path));
        // By kind, each group in the file's order; references and pages are "other".
        QCOMPARE(f.shown(),
                 (QStringList{"フォーム  (2)", "  frmMain.frm", "  3d表示.frm",
                              "標準モジュール  (1)", "  ..\\COMMON\\UTIL.BAS (modUtil)",
                              "クラス モジュール  (1)", "  clsCounter.cls (clsCounter)",
                              "ユーザー コントロール  (1)", "  ctlGauge.ctl", "その他  (4)",
                              "  ..\\..\\Windows\\SysWOW64\\stdole2.tlb (OLE Automation)",
                              "  *\\A..\\Lib\\Lib.vbp",
                              "  MSCOMCTL.OCX ({831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0)",
                              "  ppgGauge.pag"}));
        // The long reference path scrolls into view sideways rather than being cut off.
        QCoreApplication::processEvents();
        QVERIFY(f.fileList()->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(f.button("CmdListShow")->text(), QStringLiteral("ﾌﾟﾛｼｰｼﾞｬﾘｽﾄ"));
        QCOMPARE(f.button("CmdProjectData")->text(), QStringLiteral("ﾌﾟﾛｼﾞｪｸﾄ情報"));

        // 3735 x 4560 twips at the document area's top-left.
        QCOMPARE(f.projectSub()->pos(), QPoint(0, 0));
        // At 15 twips to the pixel, 3735 / 15 = 249 and 4560 / 15 = 304. The button row's 21
        // pixels below come from 315 / 15.
        QCOMPARE(f.projectSub()->size(), QSize(249, 304));

        // The filter, the list, then a row of two halves, 315 twips high.
        const int w = f.project()->width();
        const int h = f.project()->height();
        const int top = f.filter()->height();
        QCOMPARE(f.filter()->geometry(), QRect(0, 0, w, top));
        QCOMPARE(f.fileList()->geometry(), QRect(0, top, w, h - 21 - top));
        QCOMPARE(f.button("CmdListShow")->geometry(), QRect(0, h - 21, w / 2, 21));
        // The right button takes w - w / 2 rather than w / 2, so an odd width leaves no gap: 241
        // pixels split into 120 and 121.
        QCOMPARE(f.button("CmdProjectData")->geometry(), QRect(w / 2, h - 21, w - w / 2, 21));
        // The layout has to follow a resize: the buttons share the new width without a gap and
        // keep their height. 320 is even because the frame rounds odd heights.
        f.projectSub()->resize(401, 320);
        QCOMPARE(f.button("CmdProjectData")->width() + f.button("CmdListShow")->width(),
                 f.project()->width());
        QCOMPARE(f.button("CmdListShow")->height(), 21);
    }

    void secondProjectReloadsTheSameWindowWhereItStands()
    {
        Fixture f;
        OpenByExtension(*f.form, project("vb6/Sample6.vbp"), 0);
        // Moved and resized away from the opening place first, so a second project that put the
        // window back to its defaults would be noticed.
        f.projectSub()->move(30, 20);
        f.projectSub()->resize(300, 350);
        OpenByExtension(*f.form, project("vb3/SAMPLE3.MAK"), 0);
        // Still one project window: the second project replaced the contents of the first one.
        QCOMPARE(test::childrenOf<ProjectList>(*f.form).size(), 1u);
        QCOMPARE(f.project()->windowTitle(), fromNativePath(project("vb3/SAMPLE3.MAK")));
        QCOMPARE(f.project()->shownMembers().size(), 6u);
        QCOMPARE(f.fileList()->topLevelItem(0)->child(0)->text(0), QStringLiteral("FORM1.FRM"));
        QCOMPARE(f.projectSub()->geometry(), QRect(30, 20, 300, 350));
    }

    void doubleClickOpensTheMembersProcedureList()
    {
        Fixture f;
        OpenByExtension(*f.form, project("vb6/Sample6.vbp"), 0);
        f.select("frmMain.frm");
        // The signal is emitted directly instead of playing mouse events on the row, so it needs
        // the current item that select has just set.
        emit f.fileList()->itemDoubleClicked(f.fileList()->currentItem(), 0);
        ListF *list = listWindow(*f.form);
        QVERIFY(list);
        QCOMPARE(list->path(), project("vb6/frmMain.frm"));
        // The state keeps the extension in capitals with its dot, although the file is named
        // frmMain.frm.
        QCOMPARE(f.state.CurrentFileExt, std::string(".FRM"));
        QCOMPARE(list->entries().size(), std::size_t{4});
        QCOMPARE(std::string(list->entries()[2].Name), std::string("Form_Load"));

        // A member written in another letter case than the file, one folder up.
        f.select("..\\COMMON\\UTIL.BAS (modUtil)");
        QTest::mouseClick(f.button("CmdListShow"), Qt::LeftButton);
        // The list pointer was fetched before this second opening, so the new member has to load
        // into the same list window. The path is the one on disk, with the folder step resolved
        // and the case corrected.
        QCOMPARE(list->path(), project("common/util.bas"));
        QVERIFY(f.reporter.messages.empty());
        QCOMPARE(f.reporter.depth, 0);
    }

    void userControlOpensWithItsObjectDefinition()
    {
        Fixture f;
        OpenByExtension(*f.form, project("vb6/Sample6.vbp"), 0);
        f.select("ctlGauge.ctl");
        QTest::mouseClick(f.button("CmdListShow"), Qt::LeftButton);
        ListF *list = listWindow(*f.form);
        QVERIFY(list);
        // The project writes ctlGauge.ctl, the disk has CTLGAUGE.CTL; the path reported is the one
        // on disk.
        QCOMPARE(list->path(), project("vb6/CTLGAUGE.CTL"));
        // For a user control the object definition comes first and the declarations second, so its
        // procedures start at index 2.
        QCOMPARE(std::string(list->entries().front().Name), std::string(kObjectDefinitionName));
        QCOMPARE(std::string(list->entries()[1].Name), std::string(kDeclareSectionName));
        QCOMPARE(list->entries().size(), std::size_t{5});
    }

    void controlsAreSkippedAndMissingMembersReported()
    {
        Fixture f;
        OpenByExtension(*f.form, project("vb6/Sample6.vbp"), 0);
        // Nothing selected: nothing happens.
        f.fileList()->setCurrentItem(nullptr);
        QTest::mouseClick(f.button("CmdListShow"), Qt::LeftButton);
        QVERIFY(!listWindow(*f.form));

        // A marker value: finding the path empty afterwards proves that the click cleared it, not
        // merely that it was never set.
        f.state.CurrentFilePath = "before";
        // A control library has no source to list, so the click opens nothing and reports nothing.
        f.select("MSCOMCTL.OCX ({831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0)");
        QTest::mouseClick(f.button("CmdListShow"), Qt::LeftButton);
        QVERIFY(!listWindow(*f.form));
        QVERIFY(f.state.CurrentFilePath.empty());
        QVERIFY(f.reporter.messages.empty());

        // The property page shares the last group with the control library but is not skipped: the
        // program tries to open it and reports that the file is missing.
        f.select("ppgGauge.pag");
        QTest::mouseClick(f.button("CmdListShow"), Qt::LeftButton);
        QCOMPARE(f.reporter.messages.size(), std::size_t{1});
        // A member that is not there is told as missing, with its path and its member line.
        QCOMPARE(f.reporter.messages[0].text, "エラー 53: ファイルが見つかりません.\r\n" +
                                                  project("vb6/ppgGauge.pag") +
                                                  "\r\nメンバー: ppgGauge.pag");
        // The path of the failed member stays in the state, unlike that of the skipped control,
        // which is cleared. The project window stays open after the error.
        QCOMPARE(f.state.CurrentFilePath, project("vb6/ppgGauge.pag"));
        QVERIFY(f.project());
    }

    void membersFallInGroupsByTheirExtension_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("group");
        // The target doubles as the row's name, so a failure says which file name was misplaced.
        // The group travels as an int and is cast back to one for the comparison.
        const auto row = [](const char *target, MemberGroup group) {
            QTest::newRow(target) << QString(target) << static_cast<int>(group);
        };
        row("Form1.frm", MemberGroup::Form);
        row("..\\FORMS\\MAIN.FRM", MemberGroup::Form);
        row("UTIL.BAS", MemberGroup::Module);
        row("clsCounter.cls", MemberGroup::Class);
        row("ctlGauge.ctl", MemberGroup::UserControl);
        // Form-like, but no form to the reader: with the rest.
        row("ppgGauge.pag", MemberGroup::Other);
        row("dsrReport.Dsr", MemberGroup::Other);
        row("MSCOMCTL.OCX", MemberGroup::Other);
        row("*\\A..\\Lib\\Lib.vbp", MemberGroup::Other);
        // Only the name's own dot counts, not a folder's.
        row("..\\Lib", MemberGroup::Other);
        row("README", MemberGroup::Other);
    }
    void membersFallInGroupsByTheirExtension()
    {
        QFETCH(QString, target);
        QFETCH(int, group);
        // Both fields get the same text, so the result rests on the target alone.
        const MemberEntry member{target.toStdString(), target.toStdString()};
        QCOMPARE(static_cast<int>(memberGroupOf(member)), group);
    }

    void filterNarrowsAsOneTypesAndOpensWhatIsLeft()
    {
        Fixture f;
        // 500 members: forms, modules and classes, as a large project has them.
        std::string vbp = "Type=Exe\r\n";
        // Of every five numbers, remainder 0 makes a form, 1 a class, and 2, 3 and 4 modules. 500
        // members thus give 100 forms, 100 classes and 300 modules, the counts in the headings
        // below.
        for (int i = 0; i < 500; ++i) {
            const std::string n = std::to_string(i);
            if (i % 5 == 0)
                vbp += "Form=frmScreen" + n + ".frm\r\n";
            else if (i % 5 == 1)
                vbp += "Class=clsItem" + n + "; clsItem" + n + ".cls\r\n";
            else
                vbp += "Module=modPart" + n + "; modPart" + n + ".bas\r\n";
        }
        // The one member that exists on disk, because it is the one opened later; the others are
        // only listed. 42 leaves remainder 2, so it is a module.
        f.write("modPart42.bas", "Attribute VB_Name = \"modPart42\"\r\nSub P()\r\nEnd Sub\r\n");
        OpenByExtension(*f.form, f.write("Big.vbp", vbp), 0);
        QCOMPARE(f.project()->shownMembers().size(), 500u);
        QCOMPARE(f.fileList()->topLevelItem(0)->text(0), QStringLiteral("フォーム  (100)"));
        QCOMPARE(f.fileList()->topLevelItem(1)->text(0), QStringLiteral("標準モジュール  (300)"));
        QCOMPARE(f.fileList()->topLevelItem(2)->text(0), QStringLiteral("クラス モジュール  (100)"));

        // This filter is only for the screenshot and is cleared again before the checks begin.
        f.filter()->setText("49");
        f.projectSub()->resize(330, 600);
        test::screenshot(*f.form, "project-window-filter");
        f.filter()->clear();

        // Letter case ignored; each key narrows further; empty groups go.
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        // The keys below are typed with the window active and the filter focused, as they would be
        // by a user.
        f.filter()->setFocus();
        QTest::keyClicks(f.filter(), "PART4");
        // One module for 4, six for 40 to 49 (42, 43, 44, 47, 48, 49) and sixty for 400 to 499: 1
        // + 6 + 60 = 67.
        QCOMPARE(f.project()->shownMembers().size(), 67u); // the modules of 4, 4x and 4xx
        QTest::keyClicks(f.filter(), "2");
        // The filter now holds PART42. It matches 42 and, of 420 to 429, the six numbers that are
        // modules, hence 7 of 300. While a filter is set the heading gives both counts; without
        // one it gives the total alone.
        QCOMPARE(f.shown(), (QStringList{"標準モジュール  (7/300)", "  modPart42.bas (modPart42)",
                                         "  modPart422.bas (modPart422)",
                                         "  modPart423.bas (modPart423)",
                                         "  modPart424.bas (modPart424)",
                                         "  modPart427.bas (modPart427)",
                                         "  modPart428.bas (modPart428)",
                                         "  modPart429.bas (modPart429)"}));
        // The current member was hidden: the first one left is current, and Enter in the
        // filter opens it.
        QCOMPARE(f.fileList()->currentItem()->text(0),
                 QStringLiteral("modPart42.bas (modPart42)"));
        QTest::keyClick(f.filter(), Qt::Key_Return);
        QVERIFY(listWindow(*f.form));
        QCOMPARE(listWindow(*f.form)->path(), f.dir.path().toStdString() + "/modPart42.bas");

        // Nothing matches PART42x, so no heading is left and there is no current member either,
        // rather than a hidden one that Enter could open.
        QTest::keyClicks(f.filter(), "x");
        QVERIFY(f.shown().isEmpty());
        QVERIFY(!f.project()->currentMember());
        f.filter()->clear();
        QCOMPARE(f.project()->shownMembers().size(), 500u);
        QCOMPARE(f.fileList()->topLevelItem(1)->text(0), QStringLiteral("標準モジュール  (300)"));
        // A reload keeps what is typed.
        f.project()->setFilter("frmScreen49");
        // Opening the same project again must apply the filter to the new list. Forms have numbers
        // divisible by 5, so the two left are frmScreen490 and frmScreen495.
        OpenByExtension(*f.form, f.dir.path().toStdString() + "/Big.vbp", 0);
        QCOMPARE(f.project()->shownMembers().size(), 2u); // 49, 495..499 are modules
    }

    void theWindowRemembersItsSize()
    {
        // These settings leave out Sizes=Design, which the default ones contain, so a stored place
        // can take effect.
        Fixture f("[Option]\nProcSort=0\n");
        const std::string path = project("vb6/Sample6.vbp");
        OpenByExtension(*f.form, path, 0);
        const QRect chosen(20, 10, 420, 640);
        f.projectSub()->setGeometry(chosen);
        // Saved while the window is still open, since its geometry is read from the live window.
        f.form->places().save();
        f.projectSub()->close();
        QCoreApplication::processEvents();
        // The window has to be gone before the project is opened again. An open one would simply
        // be reloaded where it stands and prove nothing about the stored size.
        QVERIFY(!f.project());
        OpenByExtension(*f.form, path, 0);
        QCOMPARE(f.projectSub()->geometry(), chosen);
        // The list takes what the window has beyond the filter and the buttons.
        QCOMPARE(f.fileList()->height(), f.project()->height() - 21 - f.filter()->height());
        QCOMPARE(f.fileList()->width(), f.project()->width());
    }

    void aProjectsOwnEncodingReadsItsMembers()
    {
        // Files from a Spanish machine; CP932 everywhere else, as the default says.
        Fixture f("[Option]\nProcSort=0\n[Windows]\nSizes=Design\n[Encoding]\nDefault=cp932\n");
        // \xF3 is the letter ó in CP1252. The literal is split after it because a hex escape takes
        // in every hex digit that follows, and the d of digo is one.
        const std::string vbp = "Type=Exe\r\nModule=C\xF3" "digo; C\xF3" "digo.bas\r\n";
        const std::string path = f.write("Postal.vbp", vbp);
        // The file's name is given as ordinary text while its contents are CP1252 bytes. The
        // member is found only if the project's bytes are decoded to that same name.
        f.write("Código.bas", "Attribute VB_Name = \"C\xF3" "digo\"\r\nSub Env\xEDo()\r\n"
                              "    'C\xF3" "digo Postal 1900\r\nEnd Sub\r\n");
        OpenByExtension(*f.form, path, 0);
        auto *automatic = f.project()->findChild<QAction *>("M_Encoding_auto");
        auto *spanish = f.project()->findChild<QAction *>("M_Encoding_cp1252");
        QVERIFY(automatic && spanish);
        QVERIFY(!spanish->isChecked());
        // Before any choice is made for this project, the menu shows the default from the
        // settings.
        QVERIFY(f.project()->findChild<QAction *>("M_Encoding_cp932")->isChecked());

        // Choosing an encoding reads the open project again at once: the list below shows the
        // accented name with no second opening.
        spanish->trigger();
        QVERIFY(f.reporter.messages.empty());
        QVERIFY(spanish->isChecked());
        QCOMPARE(f.shown(), (QStringList{"標準モジュール  (1)", "  Código.bas (Código)"}));
        // Kept for the project file under a key of ours; the project file as it was.
        QCOMPARE(loadProjectEncoding(f.state.SettingsPath, path),
                 std::optional<EncodingChoice>(Encoding::Cp1252));
        // The choice goes into the settings file only; the project file must stay the same byte
        // for byte.
        QCOMPARE(test::readBytes(path), vbp);

        QTest::mouseClick(f.button("CmdListShow"), Qt::LeftButton);
        QVERIFY(f.reporter.messages.empty());
        ListF *list = listWindow(*f.form);
        QVERIFY(list);
        QCOMPARE(list->path(), f.dir.path().toStdString() + "/Código.bas");
        QCOMPARE(list->entries().size(), 2u);
        // Row 1 is the procedure. The view opened from it must take over the project's encoding,
        // which shows in its name, its encoding value and its text.
        list->findChild<QListWidget *>("List1")->setCurrentRow(1);
        list->openCurrentEntry();
        const auto views = test::childrenOf<CodeSrcF>(*f.form);
        QCOMPARE(views.size(), 1u);
        QCOMPARE(views.front()->encoding(), Encoding::Cp1252);
        QCOMPARE(views.front()->findChild<QComboBox *>("CboProc")->currentText(),
                 QStringLiteral("Envío"));
        auto *text = views.front()->findChild<QPlainTextEdit *>("Text1");
        QVERIFY2(text->toPlainText().contains(QStringLiteral("'Código Postal 1900")),
                 qPrintable(text->toPlainText()));

        // Back to detection: the window says so, and the file is read afresh.
        automatic->trigger();
        QVERIFY(automatic->isChecked());
        // The optional holds a default EncodingChoice rather than being empty: going back to
        // detection is itself stored as a choice for this project.
        QCOMPARE(loadProjectEncoding(f.state.SettingsPath, path),
                 std::optional<EncodingChoice>(EncodingChoice{}));
    }

    void dataPlacementInTwips()
    {
        // The arguments are the area's width and the project window's width. The data window
        // starts where the project window ends and is 4740 wide if that fits: 9000 - 3735 = 5265
        // leaves room, 7000 - 3735 = 3265 does not and becomes the width. 8475 is the exact fit.
        // With nothing left, or less than nothing as for 2000, the width must still be positive.
        QCOMPARE(dataWindowPlacement(9000, 3735).left, 3735);
        QCOMPARE(dataWindowPlacement(9000, 3735).width, 4740);
        QCOMPARE(dataWindowPlacement(7000, 3735).width, 3265);
        QCOMPARE(dataWindowPlacement(8475, 3735).width, 4740);
        QVERIFY(dataWindowPlacement(3735, 3735).width > 0);
        QVERIFY(dataWindowPlacement(2000, 3735).width > 0);
    }

    void dataWindowOpensBesideTheProjectWindow_data()
    {
        QTest::addColumn<int>("areaTwips");
        QTest::addColumn<int>("width");
        QTest::newRow("9000 twips") << 9000 << 316;  // 4740 twips
        // 7005 is used because it divides evenly by 15, which 7000 does not. The project window
        // takes 249 of the 467 pixels and leaves 218.
        QTest::newRow("7000 twips") << 7005 << 218;  // 467 pixels: 7005 - 3735 = 3270 twips
    }
    void dataWindowOpensBesideTheProjectWindow()
    {
        QFETCH(int, areaTwips);
        QFETCH(int, width);
        Fixture f;
        // The area gets its width before the data window opens, because the space left beside the
        // project window decides that window's width.
        f.setAreaWidth(twipsToPixels(areaTwips));
        OpenByExtension(*f.form, project("vb6/Sample6.vbp"), 0);
        QTest::mouseClick(f.button("CmdProjectData"), Qt::LeftButton);
        QVERIFY(f.data());
        QCOMPARE(f.dataSub()->windowTitle(), QStringLiteral("プロジェクト"));
        // 249 pixels is the project window's width, so the two windows touch without overlapping.
        QCOMPARE(f.dataSub()->pos(), QPoint(249, 0));
        QCOMPARE(f.dataSub()->width(), width);
        // 4035 twips are 269 pixels, made even.
        QCOMPARE(f.dataSub()->height(), 270);
        auto *list = f.data()->findChild<QListWidget *>("PDataList");
        auto *close = f.data()->findChild<QPushButton *>("CmdClose");
        QCOMPARE(close->text(), QStringLiteral("閉じる"));
        QCOMPARE(list->geometry(), QRect(0, 0, f.data()->width(), f.data()->height() - 21));
        QCOMPARE(close->geometry(),
                 QRect(0, f.data()->height() - 21, f.data()->width(), 21));
    }

    void secondClickListsEachLineOnce()
    {
        Fixture f;
        OpenByExtension(*f.form, project("vb3/SAMPLE3.MAK"), 0);
        QTest::mouseClick(f.button("CmdProjectData"), Qt::LeftButton);
        f.dataSub()->move(10, 40);
        // The second click fills the window that is already open. The list has to be emptied
        // first, or each of the five lines would appear twice.
        QTest::mouseClick(f.button("CmdProjectData"), Qt::LeftButton);
        auto *list = f.data()->findChild<QListWidget *>("PDataList");
        QCOMPARE(test::itemsOf(list),
                 (QStringList{"ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳのｻｲｽﾞ:y=152,x=402,w=248,h=215",
                              "ﾌﾟﾛｼﾞｪｸﾄｳｨﾝﾄﾞｳの状態:表示（通常）",
                              "ｱﾌﾟﾘｹｰｼｮﾝｱｲｺﾝ       :\"FORM1\"",
                              "ｱﾌﾟﾘｹｰｼｮﾝﾀｲﾄﾙ       :\"在庫管理\"",
                              "EXEﾌｧｲﾙ名(16bit)    :\"ZAIKO.EXE\""}));
        // The window was moved between the clicks so that placing it anew would show here.
        QCOMPARE(f.dataSub()->pos(), QPoint(10, 40)); // an open window keeps its place

        QCOMPARE(test::childrenOf<ProjectData>(*f.form).size(), 1u);
    }

    void dataWindowLivesOnWithoutTheProjectWindow()
    {
        Fixture f;
        OpenByExtension(*f.form, project("vb3/SAMPLE3.MAK"), 0);
        QTest::mouseClick(f.button("CmdProjectData"), Qt::LeftButton);
        f.projectSub()->close();
        QCoreApplication::processEvents();
        QVERIFY(!f.project());
        QVERIFY(f.data());
        // The data window keeps its five lines after the project window has gone. From here on the
        // test goes through f.data() only, as f.button would reach through a null project window.
        QCOMPARE(f.data()->findChild<QListWidget *>("PDataList")->count(), 5);
        QTest::mouseClick(f.data()->findChild<QPushButton *>("CmdClose"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!f.data());
    }

    void notAProjectStillOpensTheWindow()
    {
        Fixture f;
        // The first line has no key and is still taken as a member; Sample=1 gives neither a
        // member nor a line in the data window. The message is a warning beside the opened window,
        // not a refusal.
        const std::string path = f.write("notes.vbp", "FORM1.FRM\r\nSample=1\r\n");
        OpenByExtension(*f.form, path, 0);
        QVERIFY(f.project());
        QCOMPARE(f.reporter.messages.size(), std::size_t{1});
        QCOMPARE(f.reporter.messages[0].text, std::string(kNotProjectText) + "\r\n" + path);
        QCOMPARE(f.project()->windowTitle(), fromNativePath(path));
        QCOMPARE(f.shown(), (QStringList{"フォーム  (1)", "  FORM1.FRM"}));
        QTest::mouseClick(f.button("CmdProjectData"), Qt::LeftButton);
        QCOMPARE(f.data()->findChild<QListWidget *>("PDataList")->count(), 0);
    }

    void outerHeightStaysEven()
    {
        Fixture f;
        OpenByExtension(*f.form, project("vb3/SAMPLE3.MAK"), 0);
        // An odd outer height is rounded up, 301 to 302, as long as there is room below.
        f.projectSub()->resize(260, 301);
        QCOMPARE(f.projectSub()->height(), 302);
        // Reaching down to the area's bottom edge, it gives the pixel up instead.
        const int areaHeight = f.form->mdiArea()->viewport()->height();
        // The largest odd height that fits: 799 in an area of 800, 801 in one of 801.
        const int odd = areaHeight % 2 ? areaHeight : areaHeight - 1;
        // The frame's lower edge lies on the area's, so one more pixel would reach past it. The
        // height is rounded down instead, 799 to 798.
        f.projectSub()->setGeometry(0, areaHeight - odd, 260, odd);
        QCOMPARE(f.projectSub()->height(), odd - 1);
        f.form->tileVertically();
        // bottom() is the last row inside the frame, so it has to be less than the area's height.
        // Tiling sets heights of its own, and the even rule must hold for those too.
        QVERIFY(f.projectSub()->geometry().bottom() < areaHeight);
        QCOMPARE(f.projectSub()->height() % 2, 0);
        f.projectSub()->showMinimized();
        QCoreApplication::processEvents();
        const int minimized = f.projectSub()->height();
        // A minimized frame is exempt: asking for the height it already has must leave it alone,
        // even if that height is odd.
        f.projectSub()->resize(f.projectSub()->width(), minimized);
        QCOMPARE(f.projectSub()->height(), minimized);
    }

    void htmlSiteIsWrittenToTheChosenFolderAndReplacesOnlyWhenAllowed()
    {
        Fixture f;
        OpenByExtension(*f.form, project("index/Index.vbp"), 0);
        const std::string folder = f.dir.path().toStdString() + "/site";
        // Each call makes its own SiteAnswers, so the count returned belongs to one export.
        // Waiting for the build keeps the answers in force until it is done and lets the caller
        // look at the finished files.
        const auto exportTo = [&](bool replace) {
            SiteAnswers answers(folder, replace);
            f.project()->findChild<QAction *>("M_HtmlSite")->trigger();
            f.form->indexKeeper().waitForBuild();
            return answers.replaceAsked;
        };
        QCOMPARE(exportTo(false), 0); // nothing there yet: no question
        QVERIFY(std::filesystem::is_regular_file(folder + "/index.html"));
        QVERIFY(f.reporter.messages.empty());

        // A page of the old site that the new one does not have shows which one stands.
        std::ofstream(folder + "/old.html") << "old";
        QVERIFY(std::filesystem::exists(folder + "/old.html"));
        // The question is asked once and answered no: the marker page survives, so the old site
        // was left as it was.
        QCOMPARE(exportTo(false), 1);
        QVERIFY(std::filesystem::exists(folder + "/old.html"));
        // With yes the old site is replaced as a whole, not written over page by page: the marker
        // page is gone and the index is there again.
        QCOMPARE(exportTo(true), 1);
        QVERIFY(!std::filesystem::exists(folder + "/old.html"));
        QVERIFY(std::filesystem::is_regular_file(folder + "/index.html"));
        QVERIFY(f.reporter.messages.empty());
    }

    void htmlSiteIsRefusedWhereSomethingElseIs()
    {
        Fixture f;
        OpenByExtension(*f.form, project("index/Index.vbp"), 0);
        // The closing loop searches the temporary folder for names that begin with "mine", other
        // than the folder itself. The rfind from position 0 is a prefix test, so a working folder
        // such as mine.new would fail it, while unrelated files pass.
        const std::string folder = f.dir.path().toStdString() + "/mine";
        std::filesystem::create_directory(folder);
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // the export looks at the folder.
        std::ofstream(folder + "/notes.txt") << "keep";
        SiteAnswers answers(folder, true);
        f.project()->findChild<QAction *>("M_HtmlSite")->trigger();
        f.form->indexKeeper().waitForBuild();
        // The answer would have been yes, but it is never asked for: a folder holding foreign
        // files is refused outright.
        QCOMPARE(answers.replaceAsked, 0);
        QVERIFY(!std::filesystem::exists(folder + "/index.html"));
        QCOMPARE(std::filesystem::directory_iterator(folder)->path().filename().string(),
                 std::string("notes.txt"));
        QCOMPARE(f.reporter.messages.size(), 1u);
        QCOMPARE(f.reporter.messages[0].text,
                 "出力先にこのプログラムの出力ではないファイルがあります。\n" + folder);
        // Nothing beside it either: the new pages were never begun.
        for (const auto &entry : std::filesystem::directory_iterator(f.dir.path().toStdString()))
            QVERIFY2(entry.path().filename() == "mine"
                         || entry.path().filename().string().rfind("mine", 0) != 0,
                     entry.path().c_str());
    }
};

// Supplies main with an application object and runs the slots. The generated moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestProjectList)
#include "tst_projectlist.moc"
