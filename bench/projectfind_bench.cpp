// Find in project's first result against rg -n -m1 over the same files, in the same run: the
// milliseconds from the search's start to the first row in the list, to the last, the
// longest the event loop waited meanwhile, and the ratio first row / rg's whole run. Also
// the index build, which the first row once waited for.
// Usage: QT_QPA_PLATFORM=offscreen tovrik_projectfind_bench PROJECT.vbp [WORD...]
// (bench/gen_index_project.py DIR 500 500000 makes one). Run by hand.

#include "core/index/projectindex.h"
#include "core/programstate.h"
#include "core/reporter.h"
#include "gui/app/indexkeeper.h"
#include "gui/app/workspace.h"
#include "gui/views/hitlist.h"
#include "gui/views/projectfind.h"
#include "tests/support/spawn.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class PrintingReporter : public tovrik::Reporter
{
public:
    void showMessage(const tovrik::Message &m) override
    {
        std::fprintf(stderr, "%s\n", m.text.c_str());
    }
    void setBusy(bool) override {}
};

class BenchWorkspace : public tovrik::Workspace
{
public:
    tovrik::ProgramState &state() override { return m_state; }
    tovrik::Reporter &reporter() override { return m_reporter; }
    QWidget *frameWindow() override { return nullptr; }

private:
    tovrik::ProgramState m_state;
    PrintingReporter m_reporter;
};

struct Timing
{
    double clear = 0;  ///< ms to empty the list of the search before
    double first = -1; ///< ms to the first row
    double all = 0;    ///< ms to the search's end
    double stall = 0;  ///< the longest event-loop turn meanwhile, ms
    std::size_t rows = 0;
};

Timing timeSearch(tovrik::ProjectFind &find, const QString &word)
{
    find.findChild<QLineEdit *>("TxtFind")->setText(word);
    Timing t;
    QElapsedTimer clock;
    // Emptying the list of the search before is the list's own cost, shown apart: the search
    // is timed from its start on an empty list.
    clock.start();
    find.results()->clearRows();
    find.repaint(); // a long list's first paint once emptied takes its time too
    t.clear = clock.nsecsElapsed() / 1e6;
    clock.restart();
    find.startSearch();
    for (;;) {
        const qint64 before = clock.nsecsElapsed();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 after = clock.nsecsElapsed();
        t.stall = std::max(t.stall, (after - before) / 1e6);
        if (t.first < 0 && find.results()->rowCount() > 0)
            t.first = after / 1e6;
        if (!find.searching()) {
            // The last batch may still be on its way to the list.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            break;
        }
    }
    t.all = clock.nsecsElapsed() / 1e6;
    t.rows = find.results()->rowCount();
    return t;
}

/// rg -n -m1 -w word over the folder, best of three, ms; -1 when it cannot run.
double rgMillis(const std::string &folder, const std::string &word)
{
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        const tovrik::test::ChildRun run = tovrik::test::runChild(
            {"/usr/bin/rg", "-n", "-m1", "-w", word, folder}, "/dev/null", "/dev/null");
        if (run.status != 0 && run.status != 1)
            return -1;
        best = best < 0 ? run.ms : std::min(best, run.ms);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROJECT [WORD...]\n", argv[0]);
        return 2;
    }
    const std::string target = argv[1];
    std::vector<std::string> words;
    for (int i = 2; i < argc; ++i)
        words.emplace_back(argv[i]);
    if (words.empty())
        words = {"gCount7", "gCount499", "NoSuchWord", "Long"}; // a word and a flood
    const std::string folder = std::filesystem::path(target).parent_path().string();

    BenchWorkspace workspace;
    tovrik::IndexKeeper keeper(workspace.reporter());
    keeper.setTarget(target);
    tovrik::ProjectFind find(workspace, keeper);
    find.resize(900, 400);
    find.show();
    find.findChild<QCheckBox *>("ChkWord")->setChecked(true);

    for (const std::string &word : words) {
        const QString w = QString::fromStdString(word);
        timeSearch(find, w); // the files into the page cache, as rg's best run has them
        Timing best = timeSearch(find, w);
        for (int i = 0; i < 2; ++i) {
            const Timing t = timeSearch(find, w);
            if (t.first >= 0 && (best.first < 0 || t.first < best.first))
                best = t;
        }
        const double rg = rgMillis(folder, word);
        std::printf("%-10s first row %6.1f ms, all %zu rows %7.1f ms, longest stall %5.1f ms, "
                    "emptying the list before %5.1f ms; rg -n -m1 -w %5.1f ms",
                    word.c_str(), best.first, best.rows, best.all, best.stall, best.clear, rg);
        if (best.first >= 0 && rg > 0)
            std::printf(": ratio first row / rg %.2f (target: first row <= 100 ms)\n",
                        best.first / rg);
        else
            std::printf("\n");
    }

    // What the first row waited for before: the whole index, built.
    QElapsedTimer clock;
    clock.start();
    bool built = false;
    keeper.withIndex(&find,
                     [&](const std::shared_ptr<const tovrik::ProjectIndex> &) { built = true; });
    while (!built)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("index build, which the first row no longer waits for: %.1f ms\n",
                clock.nsecsElapsed() / 1e6);
    return 0;
}
