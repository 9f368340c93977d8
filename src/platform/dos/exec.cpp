// Starting a program (function 4B00h): in a pseudo-terminal for the screen,
// or on the caller's own streams for the command line.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_emulator.h"
#include "platform/dos/exec.h"
#include "platform/dos/internal.h"
#include "platform/dos/state.h"
#include "platform/machine.h"
#include "platform/signal_action.h"
#include "platform/stop_signals.h"

extern char** environ;

namespace platform::dos {

// The table offers device faults to the critical-error handler too.
uint16_t detail::launch_error(int err) {
    switch (err) {
    case ELOOP:
    case ENAMETOOLONG: return kFileNotFound;
    case ETXTBSY: return kAccessDenied;
    case EINVAL:
    case ELIBBAD: return kBadFormat;
    case E2BIG: return kBadEnvironment;
    case ENOMEM:
    case EAGAIN: return kInsufficientMemory;  // the program does not fit
    default: return detail::dos_error(err, detail::Direction::read);
    }
}

namespace {

using detail::launch_error;

// The name part of NAME=value, with its '='.
std::string_view variable_name(std::string_view entry) {
    const size_t eq = entry.find('=');
    return eq == std::string_view::npos ? entry : entry.substr(0, eq + 1);
}

}  // namespace

// A program in our pseudo-terminal is told it is a dumb one; a program on the
// caller's own streams keeps the caller's TERM.
std::vector<std::string> detail::environment_for_child(const Environment& added, bool dumb_terminal) {
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view name = variable_name(*e);
        bool replaced = dumb_terminal && name == "TERM=";
        for (const std::string& a : added) replaced = replaced || variable_name(a) == name;
        if (!replaced) env.emplace_back(*e);
    }
    if (dumb_terminal) env.emplace_back("TERM=dumb");
    for (const std::string& a : added) env.push_back(a);
    return env;
}

namespace {

// The words for a host error that kept an existing program from starting.
std::string failure_words(int err) {
    switch (err) {
    case EACCES:
    case EPERM: return "not executable";
    case EISDIR: return "a directory";
    case ENOEXEC:
    case EINVAL:
    case ELIBBAD: return "not a program for this system";
    case ENOENT: return "the interpreter it names is missing";
    case ENOTDIR: return "the current directory has gone";
    case ETXTBSY: return "it is being written";
    case E2BIG: return "the environment is too large";
    case ENOMEM:
    case EAGAIN: return "not enough memory";
    default: {
        std::string words = std::strerror(err);
        if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') words[0] = static_cast<char>(words[0] + 32);
        return words;
    }
    }
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

Outcome detail::launch_failed(uint16_t dos_error, int err) {
    return {dos_error, failure_words(err)};
}

void detail::Launch::point() {
    argv = pointers_to(args);
    envp = pointers_to(env);
}

namespace {

using detail::Launch;
using detail::launch_failed;

Outcome failed(uint16_t dos_error, int err) { return launch_failed(dos_error, err); }

// Finds the program and checks it is a file; the exit status of the last
// launch starts afresh.
Outcome prepare_launch(const char* program, const char* tail, std::vector<std::string> env, Launch& launch) {
    detail::state().last_exit = {};
    if (const uint16_t err = detail::find_program(program, launch.path)) {
        if (err == kFileNotFound) return {err, {}};  // the error says it all
        return {err, err == kPathNotFound ? "the current directory has gone" : "it cannot be read"};
    }
    struct stat st{};
    if (::stat(launch.path.c_str(), &st) != 0) {
        const int e = errno;
        return failed(launch_error(e), e == ENOENT ? ENOTDIR : e);
    }
    if (S_ISDIR(st.st_mode)) return failed(kAccessDenied, EISDIR);

    // The tail is one argument holding exactly its characters, in UTF-8 as a Linux program reads text.
    launch.args = {launch.path, detail::cp437_to_host(tail)};
    launch.env = std::move(env);
    launch.point();
    launch.cwd = current_host_directory();
    return {};
}

// Forks with every signal held, so that none of our handlers runs in the child
// before it has put them back, and reads the child's report: the pipe closes
// unread when execve succeeds, or brings its errno. `child_errno` stays 0 once
// the program runs.
template <typename Become>
Outcome fork_program(const Become& become, pid_t& pid, int& child_errno) {
    Fd report_read;
    Fd report_write;
    if (!make_pipe(report_read, report_write, O_CLOEXEC)) return failed(launch_error(errno), errno);

    sigset_t all, saved;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, &saved);
    pid = ::fork();
    if (pid == 0) become(report_write.get());
    const int fork_errno = errno;
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (pid < 0) return failed(launch_error(fork_errno), fork_errno);
    report_write.reset();

    int reported = 0;
    const ssize_t got = retry_on_signal([&] { return ::read(report_read.get(), &reported, sizeof reported); });
    child_errno = got == static_cast<ssize_t>(sizeof reported) ? reported : 0;
    return {};
}

// The program is there (it was found before the fork): a file missing now is
// the interpreter its first line names, a format fault, not a missing program.
Outcome not_started(int child_errno) {
    if (child_errno == ENOENT) return failed(kBadFormat, ENOENT);
    return failed(launch_error(child_errno), child_errno);
}

// Waits for the child to end; its wait status (0 when someone else reaped it).
int wait_for(pid_t pid) {
    int status = 0;
    retry_on_signal([&] { return ::waitpid(pid, &status, 0); });
    return status;
}

// In the forked child: every signal back to its default and none held, as a
// program expects them when it starts.
void signals_as_for_a_new_program() {
    const struct sigaction dfl = signal_action(SIG_DFL);
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the forked child: enters the directory and becomes the program; returns
// the errno that stopped it.
int run_in(const char* cwd, const char* path, char* const* argv, char* const* envp) {
    if (::chdir(cwd) != 0) return ENOTDIR;  // the current directory has gone: path not found
    ::execve(path, argv, envp);
    return errno;
}

// Runs in the forked child: only async-signal-safe calls until execve.
[[noreturn]] void become_program(int slave, int error_pipe, const char* cwd, const char* path, char* const* argv,
                                 char* const* envp) {
    signals_as_for_a_new_program();

    int err = 0;
    int out = error_pipe;
    // Out of the way of 0 to 3 before they are dealt out.
    const int tty = ::fcntl(slave, F_DUPFD_CLOEXEC, 10);
    const int report = ::fcntl(error_pipe, F_DUPFD_CLOEXEC, 10);
    if (tty < 0 || report < 0) {
        err = errno;
    } else if (::setsid() < 0 || ::ioctl(tty, TIOCSCTTY, 0) < 0) {
        err = errno;
    } else if (::dup2(tty, 0) < 0 || ::dup2(tty, 1) < 0 || ::dup2(tty, 2) < 0 || ::dup2(report, 3) < 0 ||
               ::fcntl(3, F_SETFD, FD_CLOEXEC) < 0) {
        err = errno;
    } else {
        out = 3;
        // Nothing of ours (files, the terminal's pipes) leaks into the program.
        ::close_range(4, ~0U, 0);
        err = run_in(cwd, path, argv, envp);
    }
    [[maybe_unused]] ssize_t n = ::write(out, &err, sizeof err);
    ::_exit(127);
}

}  // namespace

Outcome detail::run_in_pty(Launch& launch) {
    detail::state().last_exit = {};
    const std::string& path = launch.path;

    termios tio{};
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_col = kCols;
    size.ws_row = kRows;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return failed(launch_error(errno), errno);
    Fd master_fd(master);
    Fd slave_fd(slave);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    if (::tcgetattr(slave, &tio) == 0) {
        tio.c_iflag |= IUTF8;  // line editing erases whole characters of what we send
        ::tcsetattr(slave, TCSANOW, &tio);
    }

    pid_t pid = -1;
    int child_errno = 0;
    const auto become = [&](int error_pipe) {
        become_program(slave, error_pipe, launch.cwd.c_str(), path.c_str(), launch.argv.data(), launch.envp.data());
    };
    if (Outcome o = fork_program(become, pid, child_errno); !o.ok()) return o;
    if (child_errno != 0) {
        wait_for(pid);
        return not_started(child_errno);
    }
    detail::state().last_exit = detail::run_session(std::move(master_fd), std::move(slave_fd), pid);
    return {};
}

Outcome exec(const char* program, const char* tail, const Environment& environment, const DosRun& dos) {
    Launch launch;
    if (Outcome o = prepare_launch(program, tail, detail::environment_for_child(environment, true), launch); !o.ok()) {
        return o;
    }
    if (detail::is_dos_program(launch.path)) return detail::run_dos_program(launch.path, program, tail, dos, false);
    return detail::run_in_pty(launch);
}

namespace {

// Runs in the forked child of exec_attached: only async-signal-safe calls until execve.
[[noreturn]] void become_attached_program(int error_pipe, const Launch& launch) {
    signals_as_for_a_new_program();
    int err = 0;
    if (launch.ends_with != 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have gone before the death signal was asked for.
        if (::getppid() != launch.ends_with) ::_exit(127);
    }
    if (launch.own_group && ::setpgid(0, 0) != 0) err = errno;
    const int given[3] = {launch.input, launch.output, launch.errors >= 0 ? launch.errors : launch.output};
    for (int stream = 0; stream < 3 && err == 0; ++stream) {
        if (given[stream] >= 0 && ::dup2(given[stream], stream) < 0) err = errno;
    }
    // A stream given as the very descriptor it replaces keeps its close-on-exec: it goes now.
    for (int stream = 0; stream < 3 && err == 0; ++stream) {
        if (given[stream] >= 0) ::fcntl(stream, F_SETFD, 0);
    }
    if (err == 0) {
        // The caller's three streams stay (or those given); nothing else of ours reaches the program.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        err = run_in(launch.cwd.c_str(), launch.path.c_str(), launch.argv.data(), launch.envp.data());
    }
    [[maybe_unused]] ssize_t n = ::write(error_pipe, &err, sizeof err);
    ::_exit(127);
}

}  // namespace

detail::InterruptsIgnored::InterruptsIgnored() : active_(!stop_signals_caught()) {
    if (!active_) return;
    const struct sigaction ignore = signal_action(SIG_IGN);
    ::sigaction(SIGINT, &ignore, &saved_int_);
    ::sigaction(SIGQUIT, &ignore, &saved_quit_);
}

detail::InterruptsIgnored::~InterruptsIgnored() {
    if (!active_) return;
    ::sigaction(SIGINT, &saved_int_, nullptr);
    ::sigaction(SIGQUIT, &saved_quit_, nullptr);
}

Outcome detail::start_attached(Launch& launch, pid_t& pid) {
    int child_errno = 0;
    const auto become = [&](int error_pipe) { become_attached_program(error_pipe, launch); };
    if (Outcome o = fork_program(become, pid, child_errno); !o.ok()) return o;
    if (child_errno != 0) {
        wait_for(pid);
        pid = -1;
        return not_started(child_errno);
    }
    return {};
}

Outcome detail::run_attached(Launch& launch) {
    detail::state().last_exit = {};
    InterruptsIgnored interrupts_ignored;
    pid_t pid = -1;
    if (Outcome o = start_attached(launch, pid); !o.ok()) return o;
    detail::state().last_exit = exit_status_of(wait_for(pid));
    return {};
}

Outcome exec_attached(const char* program, const char* tail, const Environment& environment, const DosRun& dos) {
    Launch launch;
    if (Outcome o = prepare_launch(program, tail, detail::environment_for_child(environment, false), launch); !o.ok()) {
        return o;
    }
    if (detail::is_dos_program(launch.path)) return detail::run_dos_program(launch.path, program, tail, dos, true);
    return detail::run_attached(launch);
}

ExitStatus detail::exit_status_of(int wait_status) {
    if (WIFSIGNALED(wait_status)) return {kEndedBySignal, static_cast<uint8_t>(WTERMSIG(wait_status))};
    return {kEndedNormally, static_cast<uint8_t>(WEXITSTATUS(wait_status))};
}

ExitStatus exit_status() { return detail::state().last_exit; }

std::string exit_words() {
    const detail::DosState& layer = detail::state();
    return layer.last_exit.how == kEndedInEmulator ? layer.last_exit_words : std::string();
}

std::string signal_name(int number) {
    if (const char* abbrev = ::sigabbrev_np(number)) return std::string("SIG") + abbrev;
    return "unknown signal";
}

uint16_t tool_file(const char* dos_file, bool written, NamedFile& out) {
    out = NamedFile{};
    out.dos_path = dos_file;
    out.written = written;
    const uint16_t found = resolve(dos_file, out.host_path);
    return found == kFileNotFound ? 0 : found;
}

Environment tool_environment(const NamedFile& file, const char* action) {
    return {"TOLVANE_FILE=" + file.host_path, std::string("TOLVANE_ACTION=") + action,
            "TOLVANE_DRIVES=" + drive_map_text()};
}

}  // namespace platform::dos
