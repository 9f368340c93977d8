// Host programs with arguments of their own: in the pseudo-terminal for the
// screen, or on the caller's streams for the command line.
#include "platform/dos/host_exec.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/dos/exec.h"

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

// The program and its arguments in the host's terms, for either way of starting it.
Outcome prepare(const std::string& program, const std::vector<std::string>& args, bool in_pty,
                detail::Launch& launch) {
    if (Outcome o = find_host_program(program, launch.path); !o.ok()) return o;
    launch.args = {launch.path};
    launch.args.insert(launch.args.end(), args.begin(), args.end());
    launch.env = detail::environment_for_child({}, in_pty);
    launch.point();
    launch.cwd = current_host_directory();
    return {};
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

Outcome exec_host(const std::string& program, const std::vector<std::string>& args) {
    detail::Launch launch;
    if (Outcome o = prepare(program, args, true, launch); !o.ok()) return o;
    return detail::run_in_pty(launch);
}

HostProgram::~HostProgram() { end(std::chrono::seconds(2)); }

Outcome HostProgram::start(const std::string& program, const std::vector<std::string>& args) {
    end(std::chrono::seconds(2));
    ended_ = {};
    detail::Launch launch;
    if (Outcome o = prepare(program, args, false, launch); !o.ok()) return o;
    if (Outcome o = detail::start_attached(launch, pid_); !o.ok()) return o;
    pidfd_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    return {};
}

Outcome HostProgram::start_quiet(const std::string& program, const std::vector<std::string>& args,
                                 const Environment& added, const std::string& cwd, int output) {
    end(std::chrono::seconds(2));
    ended_ = {};
    detail::Launch launch;
    if (Outcome o = find_host_program(program, launch.path); !o.ok()) return o;
    launch.args = {launch.path};
    launch.args.insert(launch.args.end(), args.begin(), args.end());
    launch.env = detail::environment_for_child(added, false);
    launch.point();
    launch.cwd = cwd;
    const Fd nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!nothing.valid()) return detail::launch_failed(detail::launch_error(errno), errno);
    const detail::QuietStreams quiet{nothing.get(), output};
    if (Outcome o = detail::start_attached(launch, pid_, &quiet); !o.ok()) return o;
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

void HostProgram::end(std::chrono::milliseconds grace) {
    if (!running()) return;
    ::kill(pid_, SIGTERM);
    ::kill(pid_, SIGCONT);  // a stopped program could not take it
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (!reap(false)) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid_, SIGKILL);
            reap(true);
            return;
        }
        pollfd fd = {pidfd_.get(), POLLIN, 0};
        const int wait_ms = pidfd_.valid() ? static_cast<int>(left.count()) : 20;
        ::poll(&fd, 1, wait_ms);
    }
}

}  // namespace platform::dos
