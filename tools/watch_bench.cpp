// What tolvane watch costs: the time from a writer's close to the tool's
// start, for writes in place and renames over the file, and how often the
// watch wakes while nothing changes (its voluntary context switches).
//
//   watch_bench TOLVANE [writes, default 20] [idle seconds, default 5]
//
// Prints one Markdown table; no figure is judged here.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

double Now_Seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

long Voluntary_Switches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
    }
    return -1;
}

std::vector<double> Starts(const fs::path& log) {
    std::vector<double> starts;
    std::ifstream in(log);
    for (double t; in >> t;) starts.push_back(t);
    return starts;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Writes the file `writes` times, in place and renamed over it by turns, and
// notes the milliseconds from each writer's close to the tool's start.
void Time_Writes(const fs::path& dir, const fs::path& log, int writes, std::vector<double>& in_place,
                 std::vector<double>& renamed) {
    for (int i = 0; i < writes; ++i) {
        const std::string bytes(4096, static_cast<char>('a' + i % 26));
        const size_t before = Starts(log).size();
        double closed;
        if (i % 2 == 0) {
            std::ofstream(dir / "game.bin", std::ios::binary | std::ios::trunc) << bytes;
            closed = Now_Seconds();
        } else {
            std::ofstream(dir / "game.tmp", std::ios::binary) << bytes;
            fs::rename(dir / "game.tmp", dir / "game.bin");
            closed = Now_Seconds();
        }
        for (int wait = 0; wait < 300 && Starts(log).size() == before; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::vector<double> starts = Starts(log);
        if (starts.size() > before) (i % 2 == 0 ? in_place : renamed).push_back((starts.back() - closed) * 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: watch_bench TOLVANE [writes] [idle seconds]\n");
        return 2;
    }
    const std::string tolvane = fs::absolute(argv[1]).string();
    const int writes = argc > 2 ? std::atoi(argv[2]) : 20;
    const int idle = argc > 3 ? std::atoi(argv[3]) : 5;
    char pattern[] = "/tmp/tolvane-watch-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const fs::path dir = pattern;
    const fs::path log = dir / "starts.txt";
    std::ofstream(dir / "7800CTRL.EXE") << "#!/bin/sh\ndate +%s.%N >> '" << log.string() << "'\n";
    fs::permissions(dir / "7800CTRL.EXE", fs::perms::owner_all);
    std::ofstream(dir / "game.bin", std::ios::binary) << std::string(4096, 'x');

    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)) ::_exit(126);
        ::execl(tolvane.c_str(), tolvane.c_str(), "watch", "game.bin", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the first send

    std::vector<double> in_place, renamed;
    Time_Writes(dir, log, writes, in_place, renamed);

    const long before = Voluntary_Switches(pid);
    std::this_thread::sleep_for(std::chrono::seconds(idle));
    const long after = Voluntary_Switches(pid);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(dir, ignored);

    std::vector<double> all = in_place;
    all.insert(all.end(), renamed.begin(), renamed.end());
    std::printf("| figure | value |\n|---|---|\n");
    std::printf("| close to tool start, in place (median of %zu) | %.0f ms |\n", in_place.size(), Median(in_place));
    std::printf("| close to tool start, renamed over (median of %zu) | %.0f ms |\n", renamed.size(), Median(renamed));
    std::printf("| close to tool start, all (median of %zu) | %.0f ms |\n", all.size(), Median(all));
    std::printf("| wake-ups while idle for %d s | %ld |\n", idle, after - before);
    return 0;
}
