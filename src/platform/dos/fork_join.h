// Work spread over the processors this process may run on.
#pragma once

#include <cstddef>
#include <functional>

namespace platform::dos::detail {

// The processors this process may run on (its affinity mask, not the
// machine's count), at least 1.
unsigned usable_processors();

// Runs work(begin, end) over slices that cover [0, n), on up to one thread
// per usable processor, the calling thread among them, and returns when
// every slice is done. Below `serial_below` items it all runs on the caller.
// Returns how many threads it ran on, the caller's among them.
size_t fork_join(size_t n, size_t serial_below, const std::function<void(size_t begin, size_t end)>& work);

}  // namespace platform::dos::detail
