#include "cli/lister.h"

#include <malloc.h>

#include <iostream>
#include <string>
#include <vector>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Nothing here reads stdin or mixes printf with streams, so the streams need not wait
    // for stdio.
    std::ios::sync_with_stdio(false);
    // Work over a project's members runs on several threads, each with a heap of its own
    // that grows a page at a time by default; every such step stops all the threads
    // briefly. A megabyte at a time costs address space, not memory.
    mallopt(M_TOP_PAD, 1 << 20);
    const std::vector<std::string> args(argv + 1, argv + argc);
    tovrik::ListerEnv env;
    env.outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    env.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    int status = tovrik::runLister(args, std::cout, std::cerr, env);
    // A full disk or a closed pipe must not pass for a complete listing.
    if (!std::cout.flush() && status == tovrik::exitcode::Done) {
        std::cerr << "tovrik-list: cannot write the output\n";
        status = tovrik::exitcode::Failed;
    }
    return status;
}
