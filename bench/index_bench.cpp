// The project index against ctags over the same files: time and peak memory, ratios in one
// run. Usage: tovrik_index_bench TARGET (a project, group, folder or file). Run by hand.

#include "core/index/projectindex.h"
#include "core/reporter.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TARGET\n", argv[0]);
        return 2;
    }
    const std::string target = argv[1];
    QuietReporter reporter;
    const auto start = std::chrono::steady_clock::now();
    tovrik::ProjectIndex index;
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
        return 0;
    }
    std::printf("ctags -R      %8.3f s   peak %7.1f MB\n", ctags, ctagsPeak / 1024.0);
    std::printf("ratio index/ctags: time %.2f, peak memory %.2f\n", build / ctags,
                static_cast<double>(peak) / static_cast<double>(ctagsPeak));
    return 0;
}
