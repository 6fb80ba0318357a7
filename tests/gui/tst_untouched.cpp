// The files the program shows stay as they were: every way of opening, showing, finding,
// listing and printing them leaves their bytes and times alone, and none is ever opened for
// writing (checked under strace when it is installed).

#include "core/listing/listing.h"
#include "core/programstate.h"
#include "gui/frame/baseform.h"
#include "gui/dialogs/filenameinputbox.h"
#include "gui/dialogs/fileread.h"
#include "gui/files/filepanel.h"
#include "gui/frame/guilisting.h"
#include "gui/frame/children.h"
#include "gui/frame/opener.h"
#include "gui/project/projectlist.h"
#include "gui/views/codesrcf.h"
#include "gui/views/listf.h"
#include "gui/views/strfind.h"
#include "tests/support/guisupport.h"
#include "tests/support/spawn.h"
#include "tests/support/testsupport.h"

#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

using namespace tovrik;
namespace fs = std::filesystem;

namespace {

/// What a shown file must still be afterwards.
struct Snapshot
{
    // Stays empty for anything that is not a regular file, so for a directory only the time and
    // mode tell.
    std::string bytes;
    // Kept to the nanosecond, since checkUntouched compares seconds and nanoseconds apart.
    timespec mtime{};
    mode_t mode = 0;
};

/// The tree under root: every file's bytes, time and mode.
std::map<std::string, Snapshot> snapshot(const fs::path &root)
{
    // The keys are paths beginning with root as it was given, so two snapshots can be compared
    // only when both were taken with the same root. The walk yields folders as well as files, but
    // not root itself.
    std::map<std::string, Snapshot> out;
    for (const auto &e : fs::recursive_directory_iterator(root)) {
        // lstat describes the entry itself and does not follow a symbolic link.
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        out[e.path().string()] = {e.is_regular_file() ? test::readBytes(e.path().string())
                                                      : std::string(),
                                  st.st_mtim, st.st_mode};
    }
    return out;
}

/// Answers every file-name input box with the name given last, and every question with Yes.
class Answerer : public QObject
{
public:
    // A modal box runs its own event loop inside the call that opened it, which holds up the test
    // but still delivers timer ticks. Each tick looks at the box then on top and presses its
    // button, and that lets the held-up call return.
    Answerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Null while no modal box is up; qobject_cast then gives null twice and the tick does
            // nothing.
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<FileNameInputBox *>(modal)) {
                box->findChild<QLineEdit *>("Text1")->setText(name);
                QTest::mouseClick(box->findChild<QPushButton *>("Command1"), Qt::LeftButton);
            } else if (auto *question = qobject_cast<QMessageBox *>(modal)) {
                question->button(QMessageBox::Yes)->click();
            }
        });
        m_timer.start(20);
    }
    // Must be set before the call that brings up the box, because the test gets no turn while the
    // box is open.
    QString name;

private:
    QTimer m_timer;
};

// Picks an entry as a user would. setCurrentIndex does not emit activated, which Qt keeps for the
// user's own choice, so the signal is sent by hand for the slots that listen to it.
void choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Set only for the run under strace, where it holds the path of the copies the outer run has
// already prepared. Its presence is what tells the two runs apart.
constexpr const char *kShownDirVariable = "TOVRIK_UNTOUCHED_SHOWN";

} // namespace

class TestUntouched : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::string m_shown; ///< the read-only copies of the fixtures
    std::string m_out;   ///< where listings go
    // Taken once at the end of initTestCase; checkUntouched measures against it.
    std::map<std::string, Snapshot> m_before;

    // The files to open one by one, without the .vbp and .MAK projects, which everyPath opens
    // separately. The extensions are compared with case. Directory order is unspecified, so
    // sorting keeps the numbered output names the same from run to run.
    std::vector<std::string> sources() const
    {
        std::vector<std::string> out;
        for (const auto &e : fs::recursive_directory_iterator(m_shown)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && ext != ".vbp" && ext != ".MAK")
                out.push_back(e.path().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Equal counts together with every old path found again mean that nothing was added, removed
    // or renamed. A failing check returns from this helper only: the test is marked as failed, but
    // its caller carries on.
    void checkUntouched()
    {
        const auto after = snapshot(m_shown);
        QCOMPARE(after.size(), m_before.size());
        for (const auto &[path, was] : m_before) {
            const auto it = after.find(path);
            QVERIFY2(it != after.end(), path.c_str());
            QVERIFY2(it->second.bytes == was.bytes, path.c_str());
            QVERIFY2(it->second.mtime.tv_sec == was.mtime.tv_sec &&
                         it->second.mtime.tv_nsec == was.mtime.tv_nsec,
                     path.c_str());
            QVERIFY2(it->second.mode == was.mode, path.c_str());
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Each process has its own m_dir, so the run under strace writes its listings to a folder
        // of its own, outside the shown tree.
        m_out = (m_dir.path() + "/out").toStdString();
        fs::create_directory(m_out);
        if (const char *given = std::getenv(kShownDirVariable)) {
            // Nothing is copied, dated or chmodded here: those calls would name shown files in the
            // trace, and noShownFileOpenedForWriting accepts nothing but read-only opens there.
            m_shown = given; // run under strace by the test below, on its copies
        } else {
            m_shown = (m_dir.path() + "/shown").toStdString();
            fs::copy(test::fixturesDir(), m_shown, fs::copy_options::recursive);
            // Read-only, and a day in 2001 that no write could keep.
            const timespec old[2] = {{978307200, 0}, {978307200, 0}};
            // The paths are gathered first, so the walk is over before modes and times begin to
            // change.
            std::vector<fs::path> all;
            for (const auto &e : fs::recursive_directory_iterator(m_shown))
                all.push_back(e.path());
            // Folders get 0555 rather than 0444 because they need the execute bit to be entered.
            for (const auto &p : all) {
                ::utimensat(AT_FDCWD, p.c_str(), old, 0);
                ::chmod(p.c_str(), fs::is_directory(p) ? 0555 : 0444);
            }
        }
        // Has to come after the times and modes are set, or the preparation itself would count as
        // a change.
        m_before = snapshot(m_shown);
        // Keeps a missing or nearly empty fixture folder from passing with nothing to compare.
        QVERIFY(m_before.size() > 10);
    }

    // Deleting an entry needs write permission on its folder, not on the file. So the folders
    // become writable again for QTemporaryDir to clear them away, and the files may stay at 0444.
    void cleanupTestCase()
    {
        // The copies belong to the outer run, which still compares their modes after this process
        // has ended.
        if (std::getenv(kShownDirVariable))
            return;
        for (const auto &e : fs::recursive_directory_iterator(m_shown)) {
            if (e.is_directory())
                ::chmod(e.path().c_str(), 0755);
        }
        ::chmod(m_shown.c_str(), 0755);
    }

    // Drives one main window through each way of reaching a file, then closes it and runs the
    // command-line lister over the same files. The comparison comes last, so it also covers what
    // happens while the window closes.
    void everyPath()
    {
        ProgramState state;
        test::RecordingReporter reporter;
        // Puts the settings file among the output, away from the shown tree.
        state.SettingsPath = m_out + "/TOVRIK.INI";
        auto form = test::showMainWindow(state, reporter, QSize(1000, 800));
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QString out = QString::fromStdString(m_out);
        // Lives to the end of the method, so a box that comes up while the form is being destroyed
        // is answered too.
        Answerer answers;

        int n = 0;
        for (const std::string &file : sources()) {
            // The number keeps the output of different sources apart: the first gives 1list.txt,
            // the second 2list.txt. The existence checks below can't then be met by a file left
            // from an earlier turn.
            const QString outName = out + "/" + QString::number(++n);
            // The list window, then every entry in a code view.
            OpenByExtension(*form, file, 0);
            ListF *list = listWindow(*form);
            QVERIFY(list);
            auto *rows = list->findChild<QListWidget *>("List1");
            std::vector<std::string> names;
            for (int i = 0; i < rows->count(); ++i) {
                rows->setCurrentRow(i);
                list->openCurrentEntry();
                // Relies on row i of the list box being entry i of the window.
                names.emplace_back(list->entries()[static_cast<std::size_t>(i)].Name);
            }
            // The list print, and the procedure listing, to a file and to a PDF.
            state.options.OutputDev = true;
            // Set before printListing, which asks for the file name while it runs.
            answers.name = outName + "list.txt";
            printListing(*form, {list->listPrintText()}, ModeText, {});
            answers.name = outName + "procs.txt";
            printListing(*form, names, ModeProcedures, file);
            state.options.OutputDev = false;
            // For the PDFs the path goes in as the last argument, so answers.name is not renewed.
            printListing(*form, {list->listPrintText()}, ModeText, {}, outName + "list.pdf");
            printListing(*form, names, ModeProcedures, file, outName + "procs.pdf");
            for (const char *made : {"list.txt", "list.pdf", "procs.txt", "procs.pdf"})
                QVERIFY2(fs::exists((outName + made).toStdString()), made);
            // Open in a code view of its own.
            OpenByExtension(*form, file, 1);
        }

        // Find, in the last code view.
        auto views = test::childrenOf<CodeSrcF>(*form);
        QVERIFY(!views.empty());
        auto *text = views.back()->findChild<QPlainTextEdit *>("Text1");
        // The view sits inside a QMdiSubWindow, and that parent is what the MDI area can activate.
        form->mdiArea()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow *>(views.back()->parentWidget()));
        form->activateWindow();
        text->setFocus();
        // Focus arrives through events, so this retries until the form itself reports the text
        // box, before the find dialog is opened.
        QTRY_COMPARE(form->focusedControl(), static_cast<QWidget *>(text));
        StrFind *find = showFindDialog(*form);
        QVERIFY(find);
        find->findChild<QComboBox *>("Combo1")->setEditText("End");
        QTest::mouseClick(find->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        find->done(0);

        // The project windows, and each member from them.
        for (const char *project :
             {"projects/vb3/SAMPLE3.MAK", "projects/vb4/Sample4.vbp", "projects/vb6/Sample6.vbp"}) {
            OpenByExtension(*form, m_shown + "/" + project, 0);
            ProjectList *window = projectListWindow(*form);
            QVERIFY(window);
            // Without a member the loop below would pass without clicking anything.
            QVERIFY(!window->shownMembers().empty());
            for (const std::size_t i : window->shownMembers()) {
                window->selectMember(i);
                QTest::mouseClick(window->findChild<QPushButton *>("CmdListShow"), Qt::LeftButton);
            }
        }

        // The open dialog.
        FileRead *dialog = showOpenDialog(*form);
        QVERIFY(dialog->changeFolder(m_shown));
        dialog->findChild<QLineEdit *>("FileName")
            ->setText(QString::fromStdString(m_shown + "/form1.frm"));
        dialog->openChosen();

        // The file panel.
        auto *panel = form->findChild<FilePanel *>("Picture1");
        QVERIFY(panel);
        // Two entries, so index 1 in the choice below is the shown folder and index 0 is the root.
        panel->setDrives({"/", m_shown});
        choose(panel->findChild<QComboBox *>("Drive1"), 1);
        auto *files = panel->findChild<QComboBox *>("cboFileList");
        for (int i = 0; i < files->count(); ++i) {
            choose(files, i);
            QTest::mouseClick(panel->findChild<QPushButton *>("cmdFileRead"), Qt::LeftButton);
        }

        // Drops: one file, then several.
        QTRY_VERIFY_WITH_TIMEOUT(form->acceptDrops(), 3000);
        for (const std::vector<std::string> &dropped :
             {std::vector<std::string>{m_shown + "/module1.bas"}, sources()}) {
            // May live on the stack: sendEvent returns after the event has been handled, so the
            // data outlives both the enter and the drop.
            QMimeData data;
            QList<QUrl> urls;
            for (const std::string &p : dropped)
                urls << QUrl::fromLocalFile(QString::fromStdString(p));
            data.setUrls(urls);
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(form.get(), &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(form.get(), &drop);
        }
        QCoreApplication::processEvents();
        // Destroyed before the last check, so that anything done on closing is measured as well.
        form.reset();

        // The command-line lister, every command.
        const std::string lister = test::builtProgram(TOVRIK_LIST_BINARY);
        std::vector<std::vector<std::string>> runs;
        for (const std::string &file : sources()) {
            runs.push_back({lister, "scan", file});
            runs.push_back({lister, "scan", file, "--json"});
            runs.push_back({lister, "show", file, "--index", "0"});
            runs.push_back({lister, "listing", file, "--all"});
            // The size is read before this entry is added, which makes the names unique: with five
            // runs for each file, the first writes cli4.txt and the second cli9.txt.
            runs.push_back({lister, "listing", file, "--list", "-o",
                            m_out + "/cli" + std::to_string(runs.size()) + ".txt"});
        }
        for (const char *project : {"projects/vb3/SAMPLE3.MAK", "projects/vb6/Sample6.vbp"})
            runs.push_back({lister, "project", m_shown + "/" + project});
        for (const auto &argv : runs) {
            const auto run = test::runChild(argv, "/dev/null", "/dev/null");
            // Status 1 passes as well as 0, since the files are what is judged here; another
            // status fails.
            QVERIFY(run.status == 0 || run.status == 1);
        }

        checkUntouched();
    }

    // Starts this same program again under strace with everyPath alone, hands it the prepared
    // copies through the environment, and then reads the log. This finds a file opened for writing
    // even if nothing was written to it, which a snapshot can't show.
    void noShownFileOpenedForWriting()
    {
        if (std::getenv(kShownDirVariable))
            QSKIP("already under strace");
        const QString strace = QStandardPaths::findExecutable("strace");
        QVERIFY2(!strace.isEmpty(), "strace is not installed: run scripts/install-deps.sh");
        const QString log = m_dir.path() + "/strace.log";
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kShownDirVariable, QString::fromStdString(m_shown));
        // LeakSanitizer refuses to run under ptrace; the sanitizer build's leak check is
        // made by the untraced run of the same paths.
        const QString asan = env.value("ASAN_OPTIONS");
        // The colon is added only after existing options: "a=1" becomes "a=1:detect_leaks=0", and
        // an empty value becomes "detect_leaks=0".
        env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
        child.setProcessEnvironment(env);
        // With -f the processes started by the program, such as the lister, are traced too. The
        // filter names calls that open, truncate, rename, remove, or change times or modes; -o
        // keeps the log apart from the test's own output.
        child.start(strace, {"-f", "-qq", "-o", log, "-e",
                             "trace=open,openat,openat2,creat,truncate,rename,renameat,"
                             "renameat2,unlink,unlinkat,utimensat,chmod,fchmodat",
                             QCoreApplication::applicationFilePath(), "everyPath"});
        QVERIFY(child.waitForFinished(120000));
        const std::string trace = test::readBytes(log.toStdString());
        // Skips only when the run failed and the log is nearly empty as well. A failure with a
        // real trace goes on to the exit code check and fails there.
        if (child.exitCode() != 0 && trace.find("everyPath") == std::string::npos &&
            trace.find("execve") == std::string::npos && trace.size() < 200)
            QSKIP("strace cannot trace here");
        QCOMPARE(child.exitCode(), 0);

        // Every call that names a shown file: only plain read-only opens may.
        std::istringstream lines(trace);
        int reads = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.find(m_shown) == std::string::npos)
                continue;
            // Lower-case "creat" means the system call; the O_CREAT flag is left to the pattern
            // below. A rename, unlink or chmod has no "open" in its name and so fails the check.
            const bool open =
                line.find("open") != std::string::npos && line.find("creat") == std::string::npos;
            const bool writes = std::regex_search(
                line, std::regex("O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|O_TMPFILE"));
            QVERIFY2(open && !writes, line.c_str());
            ++reads;
        }
        // A log that missed the reads would hold no bad line either, so a least number of opens is
        // asked for.
        QVERIFY2(reads > 20, "the trace shows the shown files being read");
        checkUntouched();
    }
};

QTEST_MAIN(TestUntouched)
#include "tst_untouched.moc"
