// What one reading of a directory costs inside the DOS layer, without a
// terminal or a process start: the time of each reading, the bytes the
// listing holds, and the peak memory of the process, beside the floor (the
// directory read in parts with getdents64, then one sort of 8-byte keys).
//
//   listing_bench DIRECTORY [rounds, default 7]
//
// The readings alternate with the floor, so that the machine's load falls on
// both alike. Prints one Markdown row; no figure is judged here.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/floor.h"
#include "platform/dos/listing.h"
#include "platform/fd.h"
#include "platform/runtime.h"
#include "process_figures.h"

namespace dd = platform::dos::detail;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: listing_bench DIRECTORY [rounds]\n");
        return 2;
    }
    platform::set_allocator_policy();  // the program's, for its figures
    const std::string dir = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const long base_kb = figures::status_field("/proc/self/status", "VmHWM");
    std::vector<double> reads, floors;
    size_t entries = 0;
    size_t bytes = 0;
    long peak_kb = 0;
    for (int round = 0; round < rounds; ++round) {
        const platform::Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0) {
            std::perror(dir.c_str());
            return 1;
        }
        std::shared_ptr<dd::Listing> listing;
        const auto t0 = std::chrono::steady_clock::now();
        if (const int e = dd::read_listing(fd.get(), dir, listing)) {
            std::fprintf(stderr, "listing_bench: cannot read %s (errno %d)\n", dir.c_str(), e);
            return 1;
        }
        reads.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        entries = listing->size();
        bytes = listing->bytes();
        if (round == 0) peak_kb = figures::status_field("/proc/self/status", "VmHWM");
        listing.reset();
        floors.push_back(bench::floor_ms(dir));
    }
    std::printf("| Entries | reading | floor (the reader's parts, one sort) | ÷ floor | listing holds | peak memory, first reading |\n"
                "|---|---|---|---|---|---|\n");
    std::printf("| %zu | %.1f ms | %.1f ms | ×%.2f | %.1f MB (%.0f bytes an entry) | %.1f MB (%.1f MB before) |\n", entries,
                median(reads), median(floors), median(reads) / median(floors), static_cast<double>(bytes) / 1048576.0,
                entries ? static_cast<double>(bytes) / static_cast<double>(entries) : 0.0, peak_kb / 1024.0,
                base_kb / 1024.0);
    return 0;
}
