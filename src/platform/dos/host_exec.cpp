// Host programs with arguments of their own: in the pseudo-terminal for the
// screen, or on the caller's streams for the command line.
#include "platform/dos/host_exec.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/exec.h"
#include "platform/stop_signals.h"

namespace platform::dos {

namespace {

bool is_regular(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Without a slash the name goes along PATH, as a shell finds a command; a
// file there that may not be run is reported only when no other one may.
Outcome find_along_path(const std::string& program, std::string& path) {
    const char* list = std::getenv("PATH");
    const std::string dirs = list != nullptr ? list : "/usr/local/bin:/usr/bin:/bin";
    std::string refused;
    size_t from = 0;
    for (;;) {
        const size_t colon = dirs.find(':', from);
        const std::string dir = dirs.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        // An empty entry is the working directory, as for a shell.
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (is_regular(candidate)) {
            if (::access(candidate.c_str(), X_OK) == 0) {
                path = candidate;
                return {};
            }
            if (refused.empty()) refused = candidate;
        }
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    if (!refused.empty()) return detail::launch_failed(kAccessDenied, EACCES);
    return {kFileNotFound, {}};
}

// The program and its arguments in the host's terms, for either way of
// starting it: with `added` in its environment, in `cwd`.
Outcome prepare(const std::string& program, const std::vector<std::string>& args, bool in_pty, detail::Launch& launch,
                const Environment& added = {}, const std::string& cwd = current_host_directory()) {
    if (Outcome o = find_host_program(program, launch.path); !o.ok()) return o;
    launch.args = {launch.path};
    launch.args.insert(launch.args.end(), args.begin(), args.end());
    launch.env = detail::environment_for_child(added, in_pty);
    launch.point();
    launch.cwd = cwd;
    return {};
}

// Started on the caller's streams with nothing to read: a read of /dev/null
// ends at once, where one of the caller's terminal could stop it.
Outcome start_reading_nothing(detail::Launch& launch, pid_t& pid) {
    const Fd nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!nothing.valid()) return detail::launch_failed(detail::launch_error(errno), errno);
    launch.input = nothing.get();
    return detail::start_attached(launch, pid);
}

}  // namespace

Outcome find_host_program(const std::string& program, std::string& path) {
    if (program.empty()) return {kFileNotFound, {}};
    if (program.find('/') == std::string::npos) return find_along_path(program, path);
    struct stat st{};
    if (::stat(program.c_str(), &st) != 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) return {kFileNotFound, {}};
        return detail::launch_failed(detail::launch_error(e), e);
    }
    if (S_ISDIR(st.st_mode)) return detail::launch_failed(kAccessDenied, EISDIR);
    // The program starts in the current DOS directory: a relative path is the caller's, from where it was started.
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(program, ignored);
    path = absolute.empty() ? program : absolute.string();
    return {};
}

bool display_available() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != 0) return true;
    }
    return false;
}

Outcome exec_host(const std::string& program, const std::vector<std::string>& args) {
    detail::Launch launch;
    if (Outcome o = prepare(program, args, true, launch); !o.ok()) return o;
    return detail::run_in_pty(launch);
}

HostProgram::~HostProgram() { end(std::chrono::seconds(2)); }

Outcome HostProgram::start(const std::string& program, const std::vector<std::string>& args, Output output) {
    end(std::chrono::seconds(2));
    ended_ = {};
    output_.reset();
    detail::Launch launch;
    if (Outcome o = prepare(program, args, false, launch); !o.ok()) return o;
    if (output == Output::kept) output_.reset(::memfd_create("tolvane-program-output", MFD_CLOEXEC));
    // In a group of its own it may not read the terminal.
    launch.own_group = true;
    launch.output = output_.get();
    if (Outcome o = start_reading_nothing(launch, pid_); !o.ok()) return o;
    group_ = pid_;
    note_child_group(group_);
    pidfd_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    return {};
}

Outcome HostProgram::start_quiet(const std::string& program, const std::vector<std::string>& args,
                                 const Environment& added, const std::string& cwd, int output) {
    end(std::chrono::seconds(2));
    ended_ = {};
    output_.reset();
    detail::Launch launch;
    if (Outcome o = prepare(program, args, false, launch, added, cwd); !o.ok()) return o;
    launch.output = output;
    launch.ends_with = ::getpid();
    if (Outcome o = start_reading_nothing(launch, pid_); !o.ok()) return o;
    pidfd_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    return {};
}

bool HostProgram::reap(bool block) {
    if (pid_ <= 0) return true;
    int status = 0;
    const pid_t r = retry_on_signal([&] { return ::waitpid(pid_, &status, block ? 0 : WNOHANG); });
    if (r == 0) return false;
    if (r > 0) ended_ = detail::exit_status_of(status);
    pid_ = -1;
    pidfd_.reset();
    return true;
}

bool HostProgram::running() { return !reap(false); }

bool HostProgram::wait(int stop_fd) {
    while (!reap(false)) {
        pollfd fds[2] = {{pidfd_.get(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
        // Without a process descriptor its end is looked for now and then.
        const int r = ::poll(fds, 2, pidfd_.valid() ? -1 : 20);
        if (r > 0 && (fds[1].revents & POLLIN)) return !running();
    }
    return true;
}

namespace {

// Whether a process of the group still runs: an orphan that has ended stays
// a zombie until its new parent reaps it, which may take a while, and a
// zombie needs no ending.
bool runs_in_group(pid_t group) {
    if (::kill(-group, 0) != 0 && errno == ESRCH) return false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // "pid (name) state ppid pgrp ...": the name may hold anything but ends at the last ')'.
        const size_t paren = stat.rfind(')');
        if (paren == std::string::npos) continue;
        std::istringstream fields(stat.substr(paren + 1));
        char state = 0;
        long ppid = 0;
        long pgrp = 0;
        if (fields >> state >> ppid >> pgrp && pgrp == group && state != 'Z' && state != 'X') return true;
    }
    // Without /proc the kernel's word stands: something is there.
    return static_cast<bool>(error);
}

}  // namespace

// Its leader reaped (an unreaped one, even ended, is still in the group) and,
// for one started in a group of its own, no process of its group running.
bool HostProgram::group_gone() {
    reap(false);
    if (pid_ > 0) return false;
    if (group_ <= 0) return true;
    if (runs_in_group(group_)) return false;
    forget_child_group(group_);
    group_ = -1;
    return true;
}

bool HostProgram::wait_group_gone(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!group_gone()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // The leader's end wakes the wait; the others are looked for now and then.
        const bool leader_wakes = pid_ > 0 && pidfd_.valid();
        pollfd fd = {leader_wakes ? pidfd_.get() : -1, POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(leader_wakes ? left.count() : std::min<long long>(left.count(), 10)));
    }
    return true;
}

// To the group, and to the leader itself, which may have left it.
void HostProgram::signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
    if (group_ > 0) ::kill(-group_, sig);
}

void HostProgram::end(std::chrono::milliseconds grace) {
    if (group_gone()) return;
    signal(SIGTERM);
    signal(SIGCONT);  // a stopped program could not take it
    if (wait_group_gone(grace)) return;
    signal(SIGKILL);
    // A killed process ends at once; its last zombies go as they are reaped.
    if (!wait_group_gone(std::chrono::seconds(1))) {
        forget_child_group(group_);
        group_ = -1;
    }
    reap(true);
}

std::string HostProgram::kept_output(size_t most) const {
    struct stat st{};
    if (!output_.valid() || ::fstat(output_.get(), &st) != 0) return {};
    const size_t size = static_cast<size_t>(st.st_size);
    const size_t from = size > most ? size - most : 0;
    std::string text(size - from, '\0');
    const ssize_t n = ::pread(output_.get(), text.data(), text.size(), static_cast<off_t>(from));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

}  // namespace platform::dos
