// A thread's cached objects are its own and are freed when it ends, also
// when many threads end while others are still making theirs.

#include "utils/thread_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <set>
#include <thread>
#include <vector>

namespace thread_cache_test {

namespace {

std::atomic<int> made{0};
std::atomic<int> freed{0};

struct Counted
{
    Counted() { ++made; }
    ~Counted() { ++freed; }
    std::vector<int> filled;
};

} // namespace

TEST(ThreadCacheTest, EachThreadHasItsOwnObjectFreedWhenTheThreadEnds)
{
    made = 0;
    freed = 0;
    constexpr int kRounds = 20;
    constexpr int kThreads = 6;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<const Counted*> objects(kThreads);
        std::vector<std::thread> threads;
        // Every thread holds its object until all have made theirs.
        std::latch together(kThreads);
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([i, &objects, &together] {
                Counted& first = threadCache<Counted>();
                for (int k = 0; k < 2000; ++k)
                    first.filled.push_back(k);
                // The same object each time the thread asks.
                EXPECT_EQ(&threadCache<Counted>(), &first);
                objects[i] = &first;
                together.arrive_and_wait();
            });
        for (std::thread& thread : threads)
            thread.join();
        // Objects of threads alive together are apart.
        EXPECT_EQ(std::set<const Counted*>(objects.begin(), objects.end()).size(), std::size_t(kThreads));
    }
    EXPECT_EQ(made.load(), kRounds * kThreads);
    EXPECT_EQ(freed.load(), kRounds * kThreads);

    // This thread's own lives on until it ends.
    Counted& own = threadCache<Counted>();
    own.filled.push_back(1);
    EXPECT_EQ(&threadCache<Counted>(), &own);
    EXPECT_EQ(freed.load(), kRounds * kThreads);
}

} // namespace thread_cache_test
