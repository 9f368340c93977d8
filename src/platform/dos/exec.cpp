// Program launch (function 4B00h) in a pseudo-terminal.
//
// The launched program sees an 80 × 25 terminal of its own. Its output goes
// through the teletype onto the active page, and the PC's one keyboard buffer
// serves both programs: keys waiting in it when the program starts, and keys
// typed while it runs, go to the program as terminal input; what it leaves
// unread comes back into the buffer when it ends.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/bios.h"
#include "platform/dos/dos.h"
#include "platform/dos/internal.h"
#include "platform/dos/exec_keys.h"
#include "platform/dos/exec_output.h"
#include "platform/runtime.h"

extern char** environ;

namespace platform::dos {

namespace {

// After a hangup of the user's session the program gets this long to end by itself.
constexpr auto kHangupGrace = std::chrono::seconds(2);

// The loader answers a few host errors its own way; the rest follow the DOS
// layer's one table, which also offers device faults to the critical-error handler.
uint16_t dos_error_for(int err) {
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

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool same_without_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

// Finds the program in the current directory of the current drive, as DOS
// matches names: the exact name first, else one that differs only in case
// (the first in byte order when several do, so that the choice is stable).
uint16_t find_program(const char* program, std::string& path) {
    std::string_view name(program);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty() || name.find_first_of("\\/:") != std::string_view::npos) {
        // A path names its own directory: the drive map resolves it.
        if (name.empty()) return kFileNotFound;
        return resolve(std::string(name).c_str(), path);
    }
    const std::string wanted = detail::cp437_to_host(name);
    const std::string dir = current_host_directory();
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return errno == ENOENT ? kPathNotFound : dos_error_for(errno);
    std::string found;
    while (dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (entry == wanted) {
            found = entry;
            break;
        }
        if (same_without_case(entry, wanted) && (found.empty() || entry < found)) found = entry;
    }
    ::closedir(d);
    if (found.empty()) {
        // An 8.3 alias of a long host name is the drive map's to know.
        std::string aliased;
        if (resolve(std::string(name).c_str(), aliased) == 0) {
            path = aliased;
            return 0;
        }
        return kFileNotFound;
    }
    path = dir + "/" + found;
    return 0;
}

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// The name part of NAME=value, with its '='.
std::string_view variable_name(std::string_view entry) {
    const size_t eq = entry.find('=');
    return eq == std::string_view::npos ? entry : entry.substr(0, eq + 1);
}

// A program in our pseudo-terminal is told it is a dumb one; a program on the
// caller's own streams keeps the caller's TERM.
std::vector<std::string> environment_for_child(const Environment& added, bool dumb_terminal = true) {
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

// How the last launch went, for function 4Dh and for the user.
ExitStatus g_exit_status;
std::string g_failure;

bool starts_with_mz(const std::string& path) {
    char magic[2] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    const ssize_t n = ::read(fd, magic, sizeof magic);
    ::close(fd);
    return n == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

// The words for a host error that kept an existing program from starting.
std::string failure_words(int err, const std::string& path) {
    switch (err) {
    case EACCES:
    case EPERM: return "not executable";
    case EISDIR: return "a directory";
    case ENOEXEC:
    case EINVAL:
    case ELIBBAD:
        return starts_with_mz(path) ? "a DOS program, which this system cannot run"
                                    : "not a program for this system";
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

// The launch failed: the reason is kept for the user, the DOS error returned.
uint16_t failed(uint16_t dos_error, int err, const std::string& path) {
    g_failure = failure_words(err, path);
    return dos_error;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// What both ways of launching need before the fork, in the host's terms. The
// pointer arrays point into the strings, so a Launch is filled where it stays.
struct Launch {
    std::string path;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<char*> argv;
    std::vector<char*> envp;
    std::string cwd;
};

// Finds the program and checks it is a file; the exit status of the last
// launch and its failure words start afresh.
uint16_t prepare_launch(const char* program, const char* tail, std::vector<std::string> env, Launch& launch) {
    g_exit_status = {};
    g_failure.clear();
    if (const uint16_t err = find_program(program, launch.path)) {
        if (err != kFileNotFound) g_failure = err == kPathNotFound ? "the current directory has gone" : "it cannot be read";
        return err;
    }
    struct stat st{};
    if (::stat(launch.path.c_str(), &st) != 0) {
        const int e = errno;
        return failed(dos_error_for(e), e == ENOENT ? ENOTDIR : e, launch.path);
    }
    if (S_ISDIR(st.st_mode)) return failed(kAccessDenied, EISDIR, launch.path);

    // The tail is one argument holding exactly its characters, in UTF-8 as a Linux program reads text.
    launch.args = {launch.path, detail::cp437_to_host(tail)};
    launch.env = std::move(env);
    launch.argv = pointers_to(launch.args);
    launch.envp = pointers_to(launch.env);
    launch.cwd = current_host_directory();
    return 0;
}

// Forks with every signal held, so that none of our handlers runs in the child
// before it has put them back, and reads the child's report: the pipe closes
// unread when execve succeeds, or brings its errno. `child_errno` stays 0 once
// the program runs.
template <typename Become>
uint16_t fork_program(const std::string& path, const Become& become, pid_t& pid, int& child_errno) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return failed(dos_error_for(errno), errno, path);
    Fd report_read(report[0]);
    Fd report_write(report[1]);

    sigset_t all, saved;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, &saved);
    pid = ::fork();
    if (pid == 0) become(report[1]);
    const int fork_errno = errno;
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (pid < 0) return failed(dos_error_for(fork_errno), fork_errno, path);
    report_write.reset();

    int reported = 0;
    ssize_t got;
    do {
        got = ::read(report_read.get(), &reported, sizeof reported);
    } while (got < 0 && errno == EINTR);
    child_errno = got == static_cast<ssize_t>(sizeof reported) ? reported : 0;
    return 0;
}

// The program is there (it was found before the fork): a file missing now is
// the interpreter its first line names, a format fault, not a missing program.
uint16_t not_started(int child_errno, const std::string& path) {
    if (child_errno == ENOENT) return failed(kBadFormat, ENOENT, path);
    return failed(dos_error_for(child_errno), child_errno, path);
}

// Runs in the forked child: only async-signal-safe calls until execve.
[[noreturn]] void become_program(int slave, int error_pipe, const char* cwd, const char* path, char* const* argv,
                                 char* const* envp) {
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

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
        if (::chdir(cwd) < 0) {
            err = ENOTDIR;  // the current directory has gone: path not found
        } else {
            ::execve(path, argv, envp);
            err = errno;
        }
    }
    [[maybe_unused]] ssize_t n = ::write(out, &err, sizeof err);
    ::_exit(127);
}

// The user's terminal sends Ctrl+C to us as a key, not as a signal, while a
// program runs: the key goes through the pseudo-terminal to that program.
class TerminalSignalsOff {
public:
    TerminalSignalsOff() {
        if (!host().live_input()) return;
        fd_ = host().input_fd();
        if (fd_ < 0 || ::tcgetattr(fd_, &saved_) != 0) {
            fd_ = -1;
            return;
        }
        termios t = saved_;
        t.c_lflag &= ~static_cast<tcflag_t>(ISIG);
        ::tcsetattr(fd_, TCSANOW, &t);
    }
    ~TerminalSignalsOff() {
        if (fd_ >= 0) ::tcsetattr(fd_, TCSANOW, &saved_);
    }
    TerminalSignalsOff(const TerminalSignalsOff&) = delete;
    TerminalSignalsOff& operator=(const TerminalSignalsOff&) = delete;

private:
    int fd_ = -1;
    termios saved_{};
};

// DOS's console output expands a tab to the next eighth column of the cursor.
void show(uint8_t code) {
    if (code != 0x09) {
        bios::teletype(code);
        return;
    }
    do {
        bios::teletype(' ');
    } while (bios::cursor().col % 8 != 0);
}

// Puts keys back in front of what waits in the buffer; what does not fit
// waits in the paste queue, which refills the buffer in order.
void give_back_keys(const std::vector<KeyStroke>& unread) {
    if (unread.empty()) return;
    Keyboard& kb = pc().keyboard;
    std::vector<KeyStroke> all = unread;
    while (kb.available()) all.push_back(kb.pop());
    size_t i = 0;
    while (i < all.size() && kb.push(all[i])) ++i;
    auto& queue = kb.paste_queue();
    for (size_t back = all.size(); back > i; --back) queue.push_front({all[back - 1], false});
}

// One launched program: its pseudo-terminal, its output on the page, its input.
class Session {
public:
    Session(int master, int slave, pid_t pid) : master_(master), slave_(slave), pid_(pid) {
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        pidfd_.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    }

    void run() {
        TerminalSignalsOff signals_off;
        Host& h = host();
        const bool live = h.live_input();
        for (;;) {
            if (live) h.pump(pc(), Poll::Key);
            take_keys();
            send_keys();
            if (termination_requested()) hang_up();
            if (reap(false)) break;

            pollfd fds[3];
            fds[0] = {master_.get(), static_cast<short>(POLLIN | (to_child_.empty() ? 0 : POLLOUT)), 0};
            fds[1] = {live && !input_gone_ ? h.input_fd() : -1, POLLIN, 0};
            fds[2] = {pidfd_.get(), POLLIN, 0};
            const int r = ::poll(fds, 3, wait_ms());
            if (r < 0 && errno != EINTR) break;
            if (r == 0 && owed_) {
                // The picture waits for the next retrace; a virtual clock gets there here.
                h.sleep_until(pc(), picture_due_);
            }
            if (r > 0 && fds[1].revents) input_seen_ = std::chrono::steady_clock::now();
            // A terminal that has gone away reports so on every poll: watched
            // on, it would keep the loop spinning while the program is hung up.
            if (r > 0 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) input_gone_ = true;
            if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) read_output(kReadsPerPass);
            present();
        }
        // Everything the program wrote before it ended is in the terminal by now.
        read_output(kReadsAtEnd);
        filter_.finish([this](uint8_t code) { show_output(code); });
        if (owed_) {
            host().sleep_until(pc(), picture_due_);
            present();
        }
        return_unread_input();
    }

    ~Session() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            reap(true);
        }
    }

private:
    // A program that never stops printing must not shut out the keys (Ctrl+C
    // among them) nor the picture; and what it leaves behind when it ends,
    // another process still writing, is not waited for.
    static constexpr int kReadsPerPass = 16;
    static constexpr int kReadsAtEnd = 256;
    static constexpr auto kEscapeWatch = std::chrono::seconds(2);

    void take_keys() {
        Keyboard& kb = pc().keyboard;
        for (;;) {
            kb.feed_from_paste_queue();
            if (!kb.available()) break;
            to_child_ += exec_keys::to_bytes(kb.pop());
        }
    }

    void send_keys() {
        while (!to_child_.empty()) {
            const ssize_t n = ::write(master_.get(), to_child_.data(), to_child_.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            to_child_.erase(0, static_cast<size_t>(n));
        }
    }

    void show_output(uint8_t code) {
        if (code == 0x07 && !bell_.rings(host().now())) return;
        show(code);
        if (!owed_) {
            owed_ = true;
            // Output is shown by the first picture of a later retrace than the
            // one it came in: a picture taken earlier in that retrace (by the
            // caller, just before the launch) may not hold it.
            picture_due_ = next_retrace(host().now());
        }
    }

    void read_output(int reads) {
        char buf[4096];
        while (reads-- > 0) {
            const ssize_t n = ::read(master_.get(), buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // EAGAIN: all there is for now
            filter_.feed(std::string_view(buf, static_cast<size_t>(n)), [this](uint8_t code) { show_output(code); });
        }
    }


    void present() {
        if (!owed_ || host().now() < picture_due_) return;
        present_if_due();
        owed_ = false;
    }

    int wait_ms() const {
        int limit = -1;
        if (owed_) {
            const auto left = picture_due_ - host().now();
            limit = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
            if (limit < 0) limit = 0;
        }
        // Without a process descriptor the end of the program is looked for now and then.
        if (pidfd_.get() < 0 && (limit < 0 || limit > 10)) limit = 10;
        if (hung_up_ && (limit < 0 || limit > 50)) limit = 50;
        // A lone Esc waits in the host for the rest of a sequence that may
        // never come: the host is asked again soon after input, so the key gets out.
        if (std::chrono::steady_clock::now() - input_seen_ < kEscapeWatch && (limit < 0 || limit > 20)) limit = 20;
        return limit;
    }

    void hang_up() {
        const auto now = std::chrono::steady_clock::now();
        if (!hung_up_) {
            hung_up_ = true;
            hangup_deadline_ = now + kHangupGrace;
            ::kill(-pid_, SIGHUP);
            ::kill(pid_, SIGCONT);
        } else if (now >= hangup_deadline_) {
            ::kill(-pid_, SIGKILL);
        }
    }

    bool reap(bool wait) {
        if (pid_ <= 0) return true;
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) return false;
            pid_ = -1;  // ended (or reaped by someone else: ECHILD)
            if (r > 0 && WIFSIGNALED(status)) {
                g_exit_status = {kEndedBySignal, static_cast<uint8_t>(WTERMSIG(status))};
            } else if (r > 0 && WIFEXITED(status)) {
                g_exit_status = {kEndedNormally, static_cast<uint8_t>(WEXITSTATUS(status))};
            }
            return true;
        }
    }

    // What the program never read is still in the terminal's input queue:
    // taken without line editing, it goes back to the keyboard buffer.
    void return_unread_input() {
        std::string unread;
        termios t{};
        if (::tcgetattr(slave_.get(), &t) == 0) {
            t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
            t.c_cc[VMIN] = 0;
            t.c_cc[VTIME] = 0;
            if (::tcsetattr(slave_.get(), TCSANOW, &t) == 0) {
                char buf[4096];
                for (;;) {
                    const ssize_t n = ::read(slave_.get(), buf, sizeof buf);
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) break;
                    unread.append(buf, static_cast<size_t>(n));
                }
            }
        }
        unread += to_child_;  // never got into the terminal at all
        to_child_.clear();
        give_back_keys(exec_keys::from_bytes(unread));
    }

    Fd master_;
    Fd slave_;
    Fd pidfd_;
    pid_t pid_;
    std::string to_child_;
    exec_output::Filter filter_;
    exec_output::Bell bell_;
    bool owed_ = false;          // output that no picture holds yet
    Clock::time_point picture_due_{};  // the start of the retrace after the one it came in
    bool hung_up_ = false;
    bool input_gone_ = false;    // the user's terminal hung up
    std::chrono::steady_clock::time_point input_seen_{};
    std::chrono::steady_clock::time_point hangup_deadline_{};
};

}  // namespace

uint16_t exec(const char* program, const char* tail, const Environment& environment) {
    Launch launch;
    if (const uint16_t err = prepare_launch(program, tail, environment_for_child(environment), launch)) return err;
    const std::string& path = launch.path;

    termios tio{};
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_col = kCols;
    size.ws_row = kRows;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return failed(dos_error_for(errno), errno, path);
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
    if (const uint16_t err = fork_program(path, become, pid, child_errno)) return err;
    if (child_errno != 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return not_started(child_errno, path);
    }

    Session session(master_fd.release(), slave_fd.release(), pid);
    session.run();
    return 0;
}

namespace {

// Runs in the forked child of exec_attached: only async-signal-safe calls until execve.
[[noreturn]] void become_attached_program(int error_pipe, const char* cwd, const char* path, char* const* argv,
                                          char* const* envp) {
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The caller's three streams stay; nothing else of ours reaches the program.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    int err = ENOTDIR;  // the current directory has gone: path not found
    if (::chdir(cwd) == 0) {
        ::execve(path, argv, envp);
        err = errno;
    }
    [[maybe_unused]] ssize_t n = ::write(error_pipe, &err, sizeof err);
    ::_exit(127);
}

// Like system(3): while the program runs, the keyboard's interrupt and quit
// are its to answer, and Tolvane lives on to report how it ended.
class InterruptsIgnored {
public:
    InterruptsIgnored() {
        struct sigaction ignore;
        std::memset(&ignore, 0, sizeof ignore);
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &saved_int_);
        ::sigaction(SIGQUIT, &ignore, &saved_quit_);
    }
    ~InterruptsIgnored() {
        ::sigaction(SIGINT, &saved_int_, nullptr);
        ::sigaction(SIGQUIT, &saved_quit_, nullptr);
    }
    InterruptsIgnored(const InterruptsIgnored&) = delete;
    InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

private:
    struct sigaction saved_int_ {};
    struct sigaction saved_quit_ {};
};

}  // namespace

uint16_t exec_attached(const char* program, const char* tail, const Environment& environment) {
    Launch launch;
    if (const uint16_t err = prepare_launch(program, tail, environment_for_child(environment, false), launch)) {
        return err;
    }
    const std::string& path = launch.path;

    InterruptsIgnored interrupts_ignored;
    pid_t pid = -1;
    int child_errno = 0;
    const auto become = [&](int error_pipe) {
        become_attached_program(error_pipe, launch.cwd.c_str(), path.c_str(), launch.argv.data(), launch.envp.data());
    };
    if (const uint16_t err = fork_program(path, become, pid, child_errno)) return err;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (child_errno != 0) return not_started(child_errno, path);
    if (WIFSIGNALED(status)) g_exit_status = {kEndedBySignal, static_cast<uint8_t>(WTERMSIG(status))};
    else g_exit_status = {kEndedNormally, static_cast<uint8_t>(WEXITSTATUS(status))};
    return 0;
}

ExitStatus exit_status() { return g_exit_status; }

std::string exec_failure() { return g_failure; }

std::string signal_name(int number) {
    if (const char* abbrev = ::sigabbrev_np(number)) return std::string("SIG") + abbrev;
    return "unknown signal";
}

uint16_t tool_environment(const char* dos_file, const char* action, Environment& out) {
    out.clear();
    std::string host_path;
    const uint16_t found = resolve(dos_file, host_path);
    if (found != 0 && found != kFileNotFound) return found;
    out.push_back("TOLVANE_FILE=" + host_path);
    out.push_back(std::string("TOLVANE_ACTION=") + action);
    out.push_back("TOLVANE_DRIVES=" + drive_map_text());
    return 0;
}

}  // namespace platform::dos
