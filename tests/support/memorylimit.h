#pragma once
// Limits on the test process's own address space, as `ulimit -v` sets them: what runs out of
// memory under them must say error 7, never abort. Run the limited part in a child.

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace tovrik::test {

/// The process's address space now, in bytes.
inline std::size_t addressSpace()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

/// Leaves room for only a little more memory than the process already has.
inline void limitMemory(std::size_t extra)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = addressSpace() + extra;
    ::setrlimit(RLIMIT_AS, &limit);
}

/// Back to what the process was started with.
inline void liftMemoryLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_AS, &limit);
}

} // namespace tovrik::test
