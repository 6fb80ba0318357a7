#pragma once
// Work that grows with a project runs over its members in parallel: the index's readers
// and the exports made from it.

#include <algorithm>
#include <atomic>
#include <new>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <system_error>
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
    try {
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(run);
    } catch (const std::system_error &) {
        // No room for another thread (a memory limit): the ones there are do it all.
    } catch (const std::bad_alloc &) {
    }
    run();
    for (std::thread &t : pool)
        t.join();
}

/// make(i) for every i below count on worker threads, at most window results ahead of
/// take(i, result), which runs on the calling thread in the order of i. take returning false
/// stops the run: what is still being made is finished and dropped, nothing more is started.
/// For output that must come in order but costs most to make, such as a listing's members.
/// make must not throw: it runs on a thread of its own.
template<typename Result, typename Make, typename Take>
void orderedForEach(std::size_t count, unsigned threads, std::size_t window, Make &&make,
                    Take &&take)
{
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    window = std::max<std::size_t>(window, 1);
    threads = static_cast<unsigned>(std::min<std::size_t>({threads, count, window}));
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!take(i, make(i)))
                return;
        }
        return;
    }
    std::mutex lock;
    std::condition_variable space; // a worker may start the next index, or stop
    std::condition_variable ready; // the result take waits for is in
    std::vector<std::optional<Result>> slots(window);
    std::size_t next = 0;  // the next index a worker starts
    std::size_t taken = 0; // results handed to take so far
    bool stop = false;
    const auto work = [&] {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            space.wait(held, [&] { return stop || next >= count || next < taken + window; });
            if (stop || next >= count)
                return;
            const std::size_t i = next++;
            held.unlock();
            Result made = make(i);
            held.lock();
            slots[i % window].emplace(std::move(made));
            if (i == taken)
                ready.notify_one();
        }
    };
    std::vector<std::thread> pool;
    // However the loop below ends (a throw from take too), the workers are told and joined.
    struct Joiner
    {
        std::mutex &lock;
        std::condition_variable &space;
        bool &stop;
        std::vector<std::thread> &pool;
        ~Joiner()
        {
            {
                std::lock_guard<std::mutex> held(lock);
                stop = true;
            }
            space.notify_all();
            for (std::thread &t : pool)
                t.join();
        }
    } joiner{lock, space, stop, pool};
    try {
        pool.reserve(threads);
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back(work);
    } catch (const std::system_error &) {
        // No room for another thread (a memory limit): the ones there are do it all.
    } catch (const std::bad_alloc &) {
    }
    if (pool.empty()) {
        for (; taken < count; ++taken) {
            if (!take(taken, make(taken)))
                break;
        }
        return;
    }
    while (true) {
        std::unique_lock<std::mutex> held(lock);
        if (taken >= count)
            break;
        const std::size_t i = taken;
        std::optional<Result> &slot = slots[i % window];
        ready.wait(held, [&] { return slot.has_value(); });
        Result result = std::move(*slot);
        slot.reset();
        held.unlock();
        const bool more = take(i, std::move(result));
        held.lock();
        ++taken;
        stop = !more;
        if (stop)
            break;
        space.notify_one();
    }
}

} // namespace tovrik
