// A program of ours run as a second terminal runs it, in a process group of
// its own with its output in a file, and the waits its tests share.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Whether `done` came true before `limit`, looked at every 10 ms.
inline bool Wait_Until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The file's lines, without their line feeds; none when it cannot be read.
inline std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs `args` (the program first) with exactly `env`, in `cwd`, its standard
// output and error into `out`, as the leader of a process group of its own.
inline pid_t Spawn(std::vector<std::string> args, std::vector<std::string> env, const std::filesystem::path& cwd,
                   const std::filesystem::path& out) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        for (std::string& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid > 0) ::setpgid(pid, pid);
    return pid;
}

// Its status once it has ended, as a shell gives it (128 and the signal's
// number for a signal), and `pid` is forgotten; -1 when it goes on past `limit`.
inline int Wait_Ended(pid_t& pid, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    int status = 0;
    if (!Wait_Until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit)) return -1;
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline bool Still_Running(pid_t pid) { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }

// A process as /proc/PID/stat tells it, its fields numbered from 1 as proc(5)
// numbers them: 3 its state, 4 its parent, 14 and 15 its user and system
// time in clock ticks. No fields once it is gone.
struct ProcStat {
    std::vector<std::string> fields;
    bool gone() const { return fields.empty(); }
    std::string field(size_t number) const { return number - 1 < fields.size() ? fields[number - 1] : std::string(); }
    long number(size_t number) const {
        const std::string text = field(number);
        return text.empty() ? 0 : std::stol(text);
    }
};

inline ProcStat Proc_Stat(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "PID (COMMAND) STATE PPID ...": the command may hold blanks and parentheses, and ends at the last ')'.
    const size_t open = text.find('('), close = text.rfind(')');
    ProcStat stat;
    if (open == std::string::npos || close == std::string::npos || close < open) return stat;
    stat.fields = {text.substr(0, open - 1), text.substr(open + 1, close - open - 1)};
    std::istringstream rest(text.substr(close + 1));
    for (std::string field; rest >> field;) stat.fields.push_back(field);
    return stat;
}

// Whether the process is there and not only waiting to be reaped: an orphan
// that has ended stays a zombie until its new parent reaps it.
inline bool Process_Running(pid_t pid) {
    const ProcStat stat = Proc_Stat(pid);
    return !stat.gone() && stat.field(3) != "Z" && stat.field(3) != "X";
}

// The processes whose parent is `parent`, as /proc tells them.
inline std::vector<pid_t> Children_Of(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code ignored;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (Proc_Stat(pid).number(4) == parent) children.push_back(pid);
    }
    return children;
}

// Whatever is left of it and its group goes, for a test's end.
inline void Kill_Group(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}
