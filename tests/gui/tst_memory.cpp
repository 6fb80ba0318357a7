// Running out of memory in a window: every path that grows with its input tells error 7 and
// leaves the program usable. Each case runs in a child of this program whose address space
// is limited (as `ulimit -v` does) once its input is ready, so an abort shows as a signal.

#include "core/programstate.h"
#include "core/source/reader.h"
#include "gui/frame/baseform.h"
#include "gui/frame/children.h"
#include "gui/project/projectlist.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"
#include "gui/views/strfind.h"
#include "tests/support/guisupport.h"
#include "tests/support/memorylimit.h"
#include "tests/support/spawn.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>

using namespace tovrik;
using tovrik::test::liftMemoryLimit;
using tovrik::test::limitMemory;

namespace {

// What a child's exit status says.
constexpr int kGood = 0;
// Also covers a message text other than the expected one, and a reporter whose depth has not come
// back to 0.
constexpr int kNotTold = 10;   ///< no error 7, or more than one message
constexpr int kNotUsable = 11; ///< the same window did not work afterwards
// The case proved nothing: its name is not in the table, its setup failed, or openCodeWindow still
// returned a window under the limit.
constexpr int kUnknown = 12;

// What each case passes to limitMemory: 24 * 1,048,576 = 25,165,824 bytes. The inputs below are
// sized to outgrow this, so making one smaller may let the call succeed and the case end without
// its message.
constexpr std::size_t kRoom = std::size_t{24} << 20;

/// The window program, as the frame starts it, with a reporter that records.
struct Program
{
    ProgramState state;
    test::RecordingReporter reporter;
    // Built from state and reporter, so it stays below them: members are constructed in the order
    // they are declared and destroyed in reverse.
    BaseForm form{state, reporter};
    // Set by runCase before the case starts; write() puts its files there.
    std::string dir;

    std::string write(const std::string &name, const std::string &bytes) const
    {
        return test::writeFile(dir, name, bytes);
    }
    // Holds for exactly one message since the program began, so a message from the setup or a
    // second report of the same failure also makes it false.
    bool toldOutOfMemoryOnce() const
    {
        return reporter.messages.size() == 1 &&
               reporter.messages[0].text == "エラー 7 が発生しました." && reporter.depth == 0;
    }
};

/// A module of n procedures, scanned into the program's table.
ScanResult scanProcedures(Program &p, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "Public Function Procedure" + std::to_string(i) + "(ByVal a As Long) As Long\r\n";
    const std::string path = p.write("many.bas", text);
    // Set before the scan, because ReadProcList is handed this state along with the path.
    p.state.CurrentFileExt = "BAS";
    return ReadProcList(p.state, path, p.reporter);
}

// The procedure table is scanned before the limit, so that filling the window is what runs out.
// The window must then be empty, and must take a small table once the limit is lifted.
int listFilling(Program &p)
{
    const ScanResult scan = scanProcedures(p, 400000);
    if (!scan.ok)
        return kUnknown;
    const std::string path = p.dir + "/many.bas";
    limitMemory(kRoom);
    ListF *list = showListWindow(p.form, path, p.state.procTable, scan.lineCount, 0);
    if (!p.toldOutOfMemoryOnce())
        return kNotTold;
    auto *items = list ? list->findChild<QListWidget *>("List1") : nullptr;
    // A partly filled list fails as well: after error 7 the list has to hold no rows rather than
    // the first few thousand. A null window ends here too, since items is then null.
    if (!items || items->count() != 0)
        return kNotUsable;
    liftMemoryLimit();
    // One procedure against the 400000 before, so the expected count of 1 also shows that nothing
    // was left over from the failed fill.
    const ProcTable small{{"Sub", "A", "()"}};
    showListWindow(p.form, path, small, 1, 0);
    return items->count() == 1 ? kGood : kNotUsable;
}

// The list is filled without a limit and must do so silently; only the click on the print button
// runs short.
int listPrinting(Program &p)
{
    const ScanResult scan = scanProcedures(p, 300000);
    ListF *list = showListWindow(p.form, p.dir + "/many.bas", p.state.procTable,
                                 scan.lineCount, 0);
    if (!scan.ok || !list || !p.reporter.messages.empty())
        return kUnknown;
    limitMemory(kRoom);
    // The list's text is made whole before the listing starts.
    list->findChild<QPushButton *>("Cmd_Print")->click();
    if (!p.toldOutOfMemoryOnce())
        return kNotTold;
    // A busy flag left set after the failure counts as not usable, so the failed print has to
    // clear it.
    return p.state.ListingBusy ? kNotUsable : kGood;
}

// The source file has two lines; what is large is the list of 400000 names. Running out must yield
// no window at all, and a later call for the same path must open one.
int codeView(Program &p)
{
    std::vector<std::string> names;
    for (int i = 0; i < 400000; ++i)
        names.push_back("Procedure" + std::to_string(i));
    const std::string path = p.write("a.bas", "Sub A()\r\nEnd Sub\r\n");
    limitMemory(kRoom);
    if (openCodeWindow(p.form, path, names, 0) != nullptr)
        return kUnknown;
    if (!p.toldOutOfMemoryOnce())
        return kNotTold;
    liftMemoryLimit();
    CodeSrcF *view = openCodeWindow(p.form, path, {"A"}, 0);
    return view && view->findChild<QPlainTextEdit *>("Text1")->toPlainText().startsWith("Sub A")
               ? kGood
               : kNotUsable;
}

// The box holds 25,165,824 characters before the word. At two bytes each in a QString, one copy of
// the text takes about 50 million bytes, twice kRoom, so a search that copies it cannot succeed.
int find(Program &p)
{
    const std::string path = p.write("a.bas", "Sub A()\r\nEnd Sub\r\n");
    CodeSrcF *view = openCodeWindow(p.form, path, {"A"}, 0);
    if (!view)
        return kUnknown;
    auto *text = view->findChild<QPlainTextEdit *>("Text1");
    // A box as full as memory allows, whatever today's bound on a section.
    text->setPlainText(QString(24 << 20, QLatin1Char('x')) + "needle");
    StrFind *dialog = StrFind::create(p.form, text);
    if (!dialog)
        return kUnknown;
    // Typed before the limit, so that the click alone has to find memory.
    dialog->findChild<QComboBox *>("Combo1")->setEditText("needle");
    limitMemory(kRoom);
    dialog->findChild<QPushButton *>("Command1")->click();
    if (!p.toldOutOfMemoryOnce())
        return kNotTold;
    liftMemoryLimit();
    text->setPlainText("a needle");
    // Puts the cursor before the word, so that the search has it ahead.
    text->moveCursor(QTextCursor::Start);
    dialog = StrFind::create(p.form, text);
    dialog->findChild<QComboBox *>("Combo1")->setEditText("needle");
    dialog->findChild<QPushButton *>("Command1")->click();
    return text->textCursor().selectedText() == "needle" ? kGood : kNotUsable;
}

// The huge project fails under the limit, then the small one is shown with the limit lifted. Both
// files are written first, as building their text would not fit in the room left.
int projectWindow(Program &p)
{
    std::string vbp = "Type=Exe\r\n";
    for (int i = 0; i < 600000; ++i)
        vbp += "Module=Module" + std::to_string(i) + "; Module" + std::to_string(i) + ".bas\r\n";
    const std::string huge = p.write("Huge.vbp", vbp);
    const std::string small = p.write("Small.vbp", "Type=Exe\r\nModule=Module1; m.bas\r\n");
    p.state.CurrentFilePath = huge;
    limitMemory(kRoom);
    ProjectList *project = ShowProjectList(p.form);
    if (!p.toldOutOfMemoryOnce())
        return kNotTold;
    liftMemoryLimit();
    p.state.CurrentFilePath = small;
    // The second call has to return the very window the first one returned, and that one must not
    // be null: the failed load may not cost the project window.
    if (ShowProjectList(p.form) != project || !project)
        return kNotUsable;
    return project->shownMembers().size() == 1 ? kGood : kNotUsable;
}

// Shared by both sides: the parent makes a data row from each key, and the child looks up its case
// by the same key. A new case needs just an entry here.
const std::map<std::string, std::function<int(Program &)>> &cases()
{
    static const std::map<std::string, std::function<int(Program &)>> all = {
        {"list", listFilling},  {"listprint", listPrinting}, {"codeview", codeView},
        {"find", find},         {"project", projectWindow},
    };
    return all;
}

/// The child: one case, its status the exit code.
int runCase(int argc, char *argv[], const std::string &name, const std::string &dir)
{
    QApplication app(argc, argv);
    const auto found = cases().find(name);
    if (found == cases().end())
        return kUnknown;
    // Made after the QApplication, because it contains a widget.
    Program program;
    // Keeps the settings file in the case's own scratch folder.
    program.state.SettingsPath = dir + "/TOVRIK.INI";
    program.dir = dir;
    program.form.resize(800, 600);
    program.form.show();
    return found->second(program);
}

} // namespace

// The parent side: one data row for each entry of cases(), each run in a process of its own, so a
// limit or a crash in one does not reach the next.
class TstMemory : public QObject
{
    Q_OBJECT

private slots:
    void survivesWithError7_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto &[name, run] : cases())
            QTest::newRow(name.c_str()) << QString::fromStdString(name);
    }

    void survivesWithError7()
    {
        if (test::kAddressSanitizer)
            QSKIP("memory limits do not work under AddressSanitizer");
        QFETCH(QString, name);
        test::ScratchDir dir;
        // These arguments must match what main() tests for: with the program name they make argc
        // 4, and argv[1] is "--case".
        const test::ChildRun run =
            test::runChild({QCoreApplication::applicationFilePath().toStdString(), "--case",
                            name.toStdString(), dir.path()},
                           dir.path("out.txt"), dir.path("err.txt"));
        // -1: killed, which is how an uncaught bad_alloc ends.
        QVERIFY2(run.status == kGood,
                 qPrintable(QStringLiteral("status %1: %2")
                                .arg(run.status)
                                .arg(QString::fromStdString(test::readBytes(dir.path("err.txt"))))));
    }
};

int main(int argc, char *argv[])
{
    // Decided before the QApplication below, because runCase creates its own and a process may
    // have just one. It also keeps "--case" from reaching qExec, which would take it for a test
    // option.
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0)
        return runCase(argc, argv, argv[2], argv[3]);
    QApplication app(argc, argv);
    TstMemory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_memory.moc"
