// What tolvane watch costs beside entr and an `inotifywait -m` loop: the time
// from a writer's close() to the tool's start, in place and renamed over the
// file, whether each tool got a whole image, and the watch's wake-ups while
// nothing changes (tools/bench/watch_latency.cpp; `make bench` prints the same).
//
//   watch_bench TOLVANE [writes a peer, default 40] [idle seconds, default 5]
//
// With WATCH_BENCH_LOG set it is instead the tool every peer runs, which
// notes when it started and what it got. Prints one Markdown table; no
// figure is judged here.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "bench/watch_latency.h"

int main(int argc, char** argv) {
    if (std::getenv("WATCH_BENCH_LOG") != nullptr) return bench::note_tool_start(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: watch_bench TOLVANE [writes] [idle seconds]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string tolvane = fs::absolute(argv[1]).string();
    const int writes = argc > 2 ? std::atoi(argv[2]) : 40;
    const int idle = argc > 3 ? std::atoi(argv[3]) : 5;
    char pattern[] = "/tmp/tolvane-watch-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    bench::watch_figures(tolvane, fs::canonical("/proc/self/exe").string(), pattern, writes, idle);
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return 0;
}
