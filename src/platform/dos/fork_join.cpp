#include "platform/dos/fork_join.h"

#include <sched.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace platform::dos::detail {

namespace {

// More threads than this only queue for the same disk.
constexpr unsigned kMostThreads = 8;

}  // namespace

unsigned usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

size_t fork_join(size_t n, size_t serial_below, const std::function<void(size_t, size_t)>& work) {
    const size_t threads = n < serial_below ? 1 : std::min<size_t>({usable_processors(), kMostThreads, n});
    if (threads <= 1) {
        if (n > 0) work(0, n);
        return 1;
    }
    const size_t slice = (n + threads - 1) / threads;
    std::vector<std::thread> pool;
    for (size_t begin = slice; begin < n; begin += slice) {
        pool.emplace_back([&work, begin, end = std::min(n, begin + slice)] { work(begin, end); });
    }
    work(0, slice);
    for (std::thread& t : pool) t.join();
    return pool.size() + 1;
}

}  // namespace platform::dos::detail
