// The fork-join helper of the status calls: every item once, on no more
// threads than the processors the process may run on.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <set>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dos/fork_join.h"

namespace {

using platform::dos::detail::fork_join;
using platform::dos::detail::usable_processors;

TEST(ForkJoin, EveryItemOnceWhateverTheCount) {
    for (const size_t n : {0, 1, 7, 1023, 1024, 1025, 50'001}) {
        std::vector<std::atomic<int>> seen(n);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        const size_t ran_on = fork_join(n, 1024, [&](size_t begin, size_t end) {
            ASSERT_LE(begin, end);
            ASSERT_LE(end, n);
            for (size_t i = begin; i < end; ++i) ++seen[i];
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(seen[i].load(), 1) << "item " << i << " of " << n;
        EXPECT_LE(threads.size(), std::max<size_t>(1, usable_processors())) << n;
        // A caller tells by it whether its work ran on threads of their own.
        EXPECT_EQ(ran_on, std::max<size_t>(1, threads.size())) << n;
        if (n < 1024) {
            EXPECT_LE(threads.size(), 1u) << "a few items stay on the caller";
        }
    }
}

// A process pinned to one processor (taskset -c 0) gets one thread, however
// many the machine has.
TEST(ForkJoin, ThreadsFollowTheProcessorsTheProcessMayUse) {
    unsigned pinned = 0;
    std::set<std::thread::id> threads;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) return;
        pinned = usable_processors();
        std::mutex mutex;
        fork_join(100'000, 1024, [&](size_t, size_t) {
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
    }).join();
    EXPECT_EQ(pinned, 1u);
    EXPECT_EQ(threads.size(), 1u);
}

}  // namespace
