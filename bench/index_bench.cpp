// The project index against ctags over the same files: time and peak memory, ratios in one
// run; then tovrik-list grep against rg -n, refs in the process, and refs, calls and defs as
// whole runs against the index build. Usage: tovrik_index_bench TARGET [WORD [NAME]] (a
// project, group, folder or file; the word grep looks for, the name refs, calls and defs ask
// for). Run by hand.

#include "core/index/projectindex.h"
#include "core/reporter.h"
#include "tests/support/spawn.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class QuietReporter : public tovrik::Reporter
{
public:
    void showMessage(const tovrik::Message &m) override { std::fprintf(stderr, "%s\n", m.text.c_str()); }
    void setBusy(bool) override {}
};

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long peakKilobytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

/// ctags -R over the folder, its output thrown away: seconds, or -1 when it cannot run.
double ctagsSeconds(const std::string &folder)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("ctags", "ctags", "-R", "--languages=Basic", "--langmap=Basic:.bas.cls.frm.ctl",
               "-f", "/dev/null", folder.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds(start) : -1;
}

/// The best wall time of runs runs of argv, its output thrown away; -1 when it fails.
double bestSeconds(const std::vector<std::string> &argv, int runs, int okStatus = 0)
{
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        const tovrik::test::ChildRun run = tovrik::test::runChild(argv, "/dev/null", "/dev/null");
        if (run.status != okStatus && run.status != 1)
            return -1;
        const double s = run.ms / 1000.0;
        best = best < 0 ? s : std::min(best, s);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s TARGET [WORD [NAME]]\n", argv[0]);
        return 2;
    }
    const std::string target = argv[1];
    const std::string word = argc > 2 ? argv[2] : "gCount7";
    const std::string name = argc > 3 ? argv[3] : "Helper7";
    QuietReporter reporter;
    const auto start = std::chrono::steady_clock::now();
    // Each file's encoding detected, as the lister reads them by default.
    tovrik::ProjectIndex index(std::nullopt);
    if (!index.addTarget(target, reporter))
        return 1;
    index.build();
    const double build = seconds(start);
    std::uint64_t source = 0;
    std::size_t references = 0;
    for (const auto &m : index.members()) {
        source += m.size;
        references += m.references.size();
    }
    const long peak = peakKilobytes(RUSAGE_SELF);

    const auto again = std::chrono::steady_clock::now();
    index.build();
    const double unchanged = seconds(again);

    const std::filesystem::path folder = std::filesystem::is_directory(target)
                                             ? std::filesystem::path(target)
                                             : std::filesystem::path(target).parent_path();
    const double ctags = ctagsSeconds(folder.empty() ? "." : folder.string());
    const long ctagsPeak = peakKilobytes(RUSAGE_CHILDREN);

    std::printf("members %zu, source %.1f MB, definitions %zu, references %zu\n",
                index.members().size(), static_cast<double>(source) / 1e6,
                index.definitionCount(), references);
    std::printf("index build   %8.3f s   peak %7.1f MB   index %7.1f MB (%.2fx source)\n", build,
                peak / 1024.0, static_cast<double>(index.memoryBytes()) / 1e6,
                static_cast<double>(index.memoryBytes()) / static_cast<double>(source));
    std::printf("rebuild, none changed %8.3f s\n", unchanged);
    if (ctags < 0) {
        std::printf("ctags -R: could not run (install universal-ctags)\n");
    } else {
        std::printf("ctags -R      %8.3f s   peak %7.1f MB\n", ctags, ctagsPeak / 1024.0);
        std::printf("ratio index/ctags: time %.2f, peak memory %.2f\n", build / ctags,
                    static_cast<double>(peak) / static_cast<double>(ctagsPeak));
    }

    // A refs answer once the index is built: the best of a few.
    double refs = -1;
    std::size_t hits = 0;
    for (int i = 0; i < 20; ++i) {
        const auto t = std::chrono::steady_clock::now();
        hits = 0;
        for (const tovrik::DefId id : index.definitions(name).definitions)
            hits += index.references(id).size();
        const double s = seconds(t);
        refs = refs < 0 ? s : std::min(refs, s);
    }
    std::printf("refs %s in the process: %.2f ms (%zu references; target <= 10 ms)\n",
                name.c_str(), refs * 1000, hits);

    // Whole runs, the best of five each, cold index included.
    const std::string lister = TOVRIK_LIST_PATH;
    const double grep = bestSeconds({lister, "grep", "-w", word, target}, 5);
    const double rg = bestSeconds({"/usr/bin/rg", "-n", "-w", word, folder.empty() ? "." : folder.string()}, 5);
    const double refsRun = bestSeconds({lister, "refs", name, target}, 5);
    const double callsRun = bestSeconds({lister, "calls", name, target}, 5);
    const double defsRun = bestSeconds({lister, "defs", name, target}, 5);
    // The index build in the process, best of five, for the whole refs run to be held to.
    double bestBuild = build;
    for (int i = 0; i < 4; ++i) {
        const auto t = std::chrono::steady_clock::now();
        tovrik::ProjectIndex fresh(std::nullopt);
        fresh.addTarget(target, reporter);
        fresh.build();
        bestBuild = std::min(bestBuild, seconds(t));
    }
    if (grep > 0 && rg > 0)
        std::printf("tovrik-list grep -w %s %.3f s, rg -n -w %.3f s: ratio %.2f (target <= 1.0)\n",
                    word.c_str(), grep, rg, grep / rg);
    else
        std::printf("grep against rg: could not run (install ripgrep)\n");
    const std::pair<const char *, double> runs[] = {
        {"refs", refsRun}, {"calls", callsRun}, {"defs", defsRun}};
    for (const auto &[command, run] : runs) {
        if (run > 0)
            std::printf("tovrik-list %s %s %.3f s, index build %.3f s: ratio %.2f"
                        " (target <= 1.0)\n",
                        command, name.c_str(), run, bestBuild, run / bestBuild);
    }
    return 0;
}
