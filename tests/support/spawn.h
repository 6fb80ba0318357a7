#pragma once
// Starting a program and waiting for it: shared by the command-line tests and the benchmark,
// which also wants the time it took and the most memory it held.

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace tovrik::test {

struct ChildRun
{
    int status = -1;      ///< exit status; -1 when it could not start or was killed
    double ms = 0;        ///< wall time from start to exit
    long peakKb = 0;      ///< the child's largest resident set, in KiB
};

/// Starts argv[0] with argv and the current environment, stdout and stderr going to the
/// named files (created or emptied; "/dev/null" to drop them). The process id, or -1.
inline pid_t startChild(const std::vector<std::string> &argv, const std::string &outPath,
                        const std::string &errPath)
{
    std::vector<std::string> owned = argv;
    std::vector<char *> cargv;
    for (auto &a : owned)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, owned[0].c_str(), &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

/// Runs argv as startChild does and waits for it.
inline ChildRun runChild(const std::vector<std::string> &argv, const std::string &outPath,
                         const std::string &errPath)
{
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = startChild(argv, outPath, errPath);
    if (pid < 0)
        return run;
    int wstatus = 0;
    rusage usage{};
    while (::wait4(pid, &wstatus, 0, &usage) < 0) {
        if (errno != EINTR)
            return run;
    }
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                 .count();
    run.peakKb = usage.ru_maxrss;
    if (WIFEXITED(wstatus))
        run.status = WEXITSTATUS(wstatus);
    return run;
}

} // namespace tovrik::test
