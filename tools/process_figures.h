// What /proc tells about a running process: processor time, context switches
// (each a wake-up of a sleeping thread, or a preemption), resident memory.
// Shared by the measuring tools.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace figures {

// Processor time in clock ticks (utime + stime), or -1 when the process is gone.
inline long ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
}

// Processor time in nanoseconds, finer than ticks where the kernel keeps it.
inline long long cpu_ns(pid_t pid) {
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = 0;
    if (sched >> ns) return ns;
    return static_cast<long long>(ticks(pid)) * (1'000'000'000LL / ::sysconf(_SC_CLK_TCK));
}

// A field of /proc/PID[/task/TID]/status, in its own unit (kB for memory).
inline long status_field(const std::string& status_path, const std::string& name) {
    std::ifstream f(status_path);
    std::string line;
    while (std::getline(f, line)) {
        if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() && line[name.size()] == ':') {
            return std::atol(line.c_str() + name.size() + 1);
        }
    }
    return 0;
}

// Context switches of all the process's threads.
inline long switches(pid_t pid) {
    long total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const std::string status = (task.path() / "status").string();
        total += status_field(status, "voluntary_ctxt_switches") + status_field(status, "nonvoluntary_ctxt_switches");
    }
    return total;
}

inline long rss_kb(pid_t pid) { return status_field("/proc/" + std::to_string(pid) + "/status", "VmRSS"); }

struct Sample {
    long switches = 0;
    long ticks = 0;
};
inline Sample sample(pid_t pid) { return {switches(pid), ticks(pid)}; }

}  // namespace figures
