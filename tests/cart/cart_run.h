// Runs the virtual cartridge as Tolvane would start it, without a terminal:
// in a directory of the test's choosing, with the TOLVANE_ variables given and
// no others, its output kept apart per stream.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace cart_test {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

using Env = std::map<std::string, std::string>;

// What the run may not pass: a file size limit (RLIMIT_FSIZE) and seconds
// after which SIGALRM ends it (none when 0), for a run that must not block;
// `unprivileged` runs it as nobody when the test runs as root, so that
// permission bits hold for it.
struct Limits {
    rlim_t file_size = RLIM_INFINITY;
    unsigned seconds = 0;
    bool unprivileged = false;
};

inline constexpr uid_t kNobody = 65534;

inline std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_all(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Bytes that differ at every place, so that a shifted or cut copy shows.
inline std::string pattern(size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    return bytes;
}

// `program` with `arguments`, started as `name` (argv[0]) in `cwd`. The
// caller's TOLVANE_ variables are dropped so that only `env` steers the run;
// TOLVANE_CART_SPEED is 0 unless `env` says otherwise.
inline ToolRun run(const std::vector<std::string>& arguments, const fs::path& cwd, Env env = {},
                   const std::string& program = TOLVANE_CART_BINARY, const std::string& name = "7800CTRL.EXE",
                   const Limits& limits = {}) {
    env.emplace("TOLVANE_CART_SPEED", "0");
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name.rfind("TOLVANE_", 0) != 0 && env.count(name) == 0) environment.push_back(entry);
    }
    for (const auto& [key, value] : env) environment.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{name};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    char out_name[] = "/tmp/tolvane-cart-out-XXXXXX";
    char err_name[] = "/tmp/tolvane-cart-err-XXXXXX";
    const int out_fd = ::mkstemp(out_name);
    const int err_fd = ::mkstemp(err_name);
    ToolRun result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out_fd, STDOUT_FILENO);
        ::dup2(err_fd, STDERR_FILENO);
        const int null_fd = ::open("/dev/null", O_RDONLY);
        ::dup2(null_fd, STDIN_FILENO);
        if (limits.unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(125);
        }
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        if (limits.file_size != RLIM_INFINITY) {
            const rlimit limit{limits.file_size, limits.file_size};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // A pending alarm stays through execve.
        if (limits.seconds != 0) ::alarm(limits.seconds);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ::close(out_fd);
    ::close(err_fd);
    result.out = read_all(out_name);
    result.err = read_all(err_name);
    ::unlink(out_name);
    ::unlink(err_name);
    return result;
}

// Every file under `dir` with its bytes, to show what a run changed.
inline std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).string();
        files[name] = entry.is_regular_file() ? read_all(entry.path()) : std::string("<dir>");
    }
    return files;
}

}  // namespace cart_test
