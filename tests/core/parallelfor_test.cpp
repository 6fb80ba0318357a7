// Results made on worker threads come to the calling thread in order, however the workers
// finish, and a stop starts nothing more.

#include "core/index/parallelfor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace tovrik;

namespace {

struct OrderCase
{
    const char *name;
    std::size_t count;
    unsigned threads;
    std::size_t window;
    std::size_t stopAfter; ///< take says stop after this many; count: never
};

std::ostream &operator<<(std::ostream &out, const OrderCase &c)
{
    return out << c.name;
}

class Ordered : public testing::TestWithParam<OrderCase>
{
};

TEST_P(Ordered, TakesInOrderAndStopsWhenTold)
{
    const OrderCase &c = GetParam();
    std::mutex lock;
    std::multiset<std::size_t> made;
    std::vector<std::size_t> taken;
    const std::thread::id caller = std::this_thread::get_id();
    bool takenElsewhere = false;
    orderedForEach<std::size_t>(
        c.count, c.threads, c.window,
        [&](std::size_t i) {
            // Later indexes first now and then, so that results come in out of turn.
            if (i % 3 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::lock_guard<std::mutex> held(lock);
            made.insert(i);
            return i * 10;
        },
        [&](std::size_t i, std::size_t result) {
            takenElsewhere = takenElsewhere || std::this_thread::get_id() != caller;
            EXPECT_EQ(result, i * 10);
            taken.push_back(i);
            return taken.size() < c.stopAfter;
        });

    const std::size_t expected = std::min(c.count, c.stopAfter);
    ASSERT_EQ(taken.size(), expected);
    for (std::size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(taken[i], i);
    EXPECT_FALSE(takenElsewhere) << "take runs on the calling thread";
    for (const std::size_t i : made)
        EXPECT_EQ(made.count(i), 1u) << "made once: " << i;
    // Past a stop, only what was already under way (the window) was made.
    EXPECT_LE(made.size(), std::min(c.count, expected + c.window + c.threads));
    if (c.stopAfter >= c.count) {
        EXPECT_EQ(made.size(), c.count);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ordered,
    testing::Values(OrderCase{"none", 0, 4, 8, 100}, OrderCase{"one_thread", 50, 1, 8, 100},
                    OrderCase{"window_of_one", 40, 4, 1, 100},
                    OrderCase{"more_threads_than_items", 3, 8, 16, 100},
                    OrderCase{"many", 500, 4, 8, 1000},
                    OrderCase{"stop_early", 500, 4, 8, 7},
                    OrderCase{"stop_at_first", 100, 3, 4, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Ordered, AThrowFromTakeLeavesNoThreadBehind)
{
    // The workers are joined on the way out, or the throw would end the program.
    EXPECT_THROW(orderedForEach<int>(
                     100, 4, 8, [](std::size_t i) { return static_cast<int>(i); },
                     [](std::size_t i, int) {
                         if (i == 5)
                             throw std::runtime_error("device");
                         return true;
                     }),
                 std::runtime_error);
}

} // namespace
