#pragma once
// Work that grows with a project runs over its members in parallel: the index's readers
// and the exports made from it.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace tovrik {

/// Runs work(i) for every i below count on up to threads threads (0: one per processor).
template<typename Fn>
void parallelForEach(std::size_t count, unsigned threads, Fn &&work)
{
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;)
            work(i);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread &t : pool)
        t.join();
}

} // namespace tovrik
