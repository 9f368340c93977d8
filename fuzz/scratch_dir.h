// A directory for the targets that need files, made once per fuzzing process
// and removed when it ends. In memory where the host offers it: a target
// writes files on every run, and a disk would set the pace.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline std::filesystem::path Make_Scratch_Dir(const char* purpose) {
    static std::vector<std::filesystem::path> made;
    struct stat st {};
    const std::string base = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/tolvane-fuzz-" + purpose + "-XXXXXX";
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
