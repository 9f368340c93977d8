// A directory for the targets that need files, made once per fuzzing process
// and removed when it ends. In memory where the host offers it: a target
// writes files on every run, and a disk would set the pace. The fuzzer may
// end a process without its exit handlers (at the end of its time, or on a
// crash), so each directory carries its process's id, and one whose process
// is gone is removed by the next target that starts.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline void Remove_Scratch_Dirs_Of_Ended_Processes(const std::string& base) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("tolvane-fuzz-", 0) != 0) continue;
        // tolvane-fuzz-PURPOSE-PID-XXXXXX
        const size_t end = name.rfind('-');
        const size_t start = end == std::string::npos ? end : name.rfind('-', end - 1);
        if (start == std::string::npos) continue;
        const long pid = std::strtol(name.c_str() + start + 1, nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

inline std::filesystem::path Make_Scratch_Dir(const char* purpose) {
    static std::vector<std::filesystem::path> made;
    struct stat st {};
    const std::string base = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    Remove_Scratch_Dirs_Of_Ended_Processes(base);
    std::string pattern = base + "/tolvane-fuzz-" + purpose + "-" + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    if (made.empty()) {
        std::atexit([] {
            std::error_code ignored;
            for (const auto& dir : made) std::filesystem::remove_all(dir, ignored);
        });
    }
    made.push_back(pattern);
    return pattern;
}
