#include "core/find/projectsearch.h"

#include "core/index/parallelfor.h"
#include "core/index/projectindex.h"
#include "core/project/filekinds.h"
#include "core/text/textfile.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tovrik {

std::vector<TextHit> searchMember(const ProjectIndex &index, std::uint32_t member,
                                  TextMatcher &matcher, int &error)
{
    error = 0;
    if (member >= index.members().size())
        return {};
    const MemberIndex &m = index.members()[member];
    const FileBytes bytes = readWholeFile(m.path);
    error = bytes.error;
    if (!bytes.ok() || !matcher.pattern().mayMatch(bytes.bytes))
        return {};
    const EncodingChoice own =
        m.project < index.projects().size() ? index.projects()[m.project].encoding : EncodingChoice{};
    matcher.setEncoding(
        resolveEncoding(own, std::string_view(bytes.bytes).substr(0, kDetectionPrefix)));
    std::vector<TextHit> hits = findInSource(bytes.bytes, hasObjectDefinition(m.kind), matcher);
    for (TextHit &h : hits)
        h.member = member;
    return hits;
}

ProjectHits searchProject(const ProjectIndex &index, const TextPattern &pattern,
                          unsigned threads)
{
    ProjectHits out;
    if (!pattern.usable())
        return out;
    const std::size_t count = index.members().size();
    std::vector<std::vector<TextHit>> perMember(count);
    std::vector<int> errors(count, 0);
    parallelForEach(count, threads, [&](std::size_t i) {
        TextMatcher matcher(pattern);
        perMember[i] =
            searchMember(index, static_cast<std::uint32_t>(i), matcher, errors[i]);
    });
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (errors[i] != 0)
            out.errors.push_back({static_cast<std::uint32_t>(i), errors[i]});
        total += perMember[i].size();
    }
    out.hits.reserve(total);
    for (auto &hits : perMember)
        std::move(hits.begin(), hits.end(), std::back_inserter(out.hits));
    return out;
}

void searchInOrder(const ProjectIndex &index, const std::vector<std::uint32_t> &members,
                   const TextPattern &pattern, unsigned threads,
                   const TakeHits &take)
{
    const std::size_t count = members.size();
    if (!pattern.usable() || count == 0)
        return;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    // How many hit lines may wait for take: past them the search sleeps until take has
    // had half of them. Members without hits (most) never hold it back.
    constexpr std::size_t kHeld = 20000;
    constexpr std::size_t kNobody = ~std::size_t{0};

    // Most members take microseconds: the threads share counters, not a lock, and the lock
    // is taken only to sleep and to wake a sleeper. take's own thread searches too while
    // the member it waits for is not done, rather than sleep and wait to be woken.
    std::vector<std::vector<TextHit>> results(count);
    std::vector<std::atomic<bool>> ready(count);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> held{0};
    std::atomic<std::size_t> awaited{kNobody}; // the member take's thread sleeps for
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable readyChanged;
    std::condition_variable roomChanged;
    const auto claim = [&](std::size_t &i) {
        std::size_t n = next;
        do {
            if (n >= count || held >= kHeld)
                return false;
        } while (!next.compare_exchange_weak(n, n + 1));
        i = n;
        return true;
    };
    const auto search = [&](TextMatcher &matcher, std::size_t i) {
        int error = 0;
        results[i] = searchMember(index, members[i], matcher, error);
        held += results[i].size();
        ready[i] = true;
        if (awaited == i) {
            const std::lock_guard lock(mutex);
            readyChanged.notify_one();
        }
    };
    const auto work = [&] {
        TextMatcher matcher(pattern);
        while (!stop) {
            std::size_t i = 0;
            if (claim(i)) {
                search(matcher, i);
                continue;
            }
            if (next >= count)
                return;
            std::unique_lock lock(mutex);
            roomChanged.wait(lock, [&] { return stop || next >= count || held < kHeld; });
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    TextMatcher own(pattern);
    for (std::size_t k = 0; k < count; ++k) {
        for (std::size_t i = 0; !ready[k] && claim(i);)
            search(own, i);
        // Not ready and not to be claimed: another thread has it. (Held hits are of members
        // from k on, so claim refuses only when those before next hold them.)
        if (!ready[k]) {
            std::unique_lock lock(mutex);
            awaited = k;
            readyChanged.wait(lock, [&] { return ready[k].load(); });
            awaited = kNobody;
        }
        std::vector<TextHit> hits = std::move(results[k]);
        const std::size_t before = held.fetch_sub(hits.size());
        if (before >= kHeld / 2 && before - hits.size() < kHeld / 2) {
            const std::lock_guard lock(mutex);
            roomChanged.notify_all();
        }
        if (!take(members[k], std::move(hits)))
            break;
    }
    {
        const std::lock_guard lock(mutex);
        stop = true;
    }
    roomChanged.notify_all();
    for (std::thread &t : pool)
        t.join();
}

} // namespace tovrik
