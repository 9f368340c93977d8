#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/fd.h"
#include "platform/runtime.h"
#include "platform/signal_action.h"

namespace platform::terminal::signals {

namespace {

// Everything a handler touches is fixed before the handlers are installed.
char g_restore[1024];
size_t g_restore_len = 0;
termios g_saved{};
// The handlers write a byte to wake the program's wait; it polls the read end.
Fd g_pipe_read;
Fd g_pipe_write;
std::atomic<unsigned> g_pending{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "handlers set it");
volatile sig_atomic_t g_endings = 0;

constexpr unsigned kEnding = 8;

constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kNoteSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
// Signals nobody here uses whose default action ends the process: the
// terminal is given back first, then they end it as they would have.
constexpr int kFatalSignals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};
// A write to a closed pipe or past the file size limit fails with an error
// the writer handles (a save cut short keeps the old settings) instead of
// ending the program there.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

struct sigaction g_previous[NSIG];

void wake() {
    const int saved_errno = errno;
    const char byte = 1;
    if (g_pipe_write.valid()) {
        [[maybe_unused]] ssize_t n = ::write(g_pipe_write.get(), &byte, 1);
    }
    errno = saved_errno;
}

// Delivers `sig` again, now to `action`.
void raise_to(int sig, const struct sigaction& action) {
    ::sigaction(sig, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

void raise_to_default(int sig) {
    raise_to(sig, signal_action(SIG_DFL));
}

void die_by(int sig) {
    restore_terminal();
    raise_to_default(sig);
}

void on_ending(int sig) {
    // The first request lets the program quit in its own way (it saves its
    // settings); a second one means now.
    const bool again = g_endings != 0;
    g_endings = 1;
    if (again) {
        die_by(sig);
        _exit(128 + sig);
    }
    request_termination();
    g_pending.fetch_or(kEnding);  // so that the wake-up byte is read away
    wake();
}

void on_fatal(int sig) {
    die_by(sig);
    _exit(128 + sig);
}

void on_crash(int sig, siginfo_t* info, void*) {
    // The handler that was there before (a sanitizer's, a debugger's) gets the
    // crash as if this one had never been installed.
    restore_terminal();
    if (info != nullptr && info->si_code > 0) {
        // A fault of the program itself: the faulting instruction runs again on
        // return and the earlier handler sees it with its true address.
        ::sigaction(sig, &g_previous[sig], nullptr);
        return;
    }
    raise_to(sig, g_previous[sig]);
    // Still here: the earlier handler returned or ignored it; a crash ends all the same.
    raise_to_default(sig);
    _exit(128 + sig);
}

void on_note(int sig) {
    if (sig == SIGWINCH) g_pending.fetch_or(kResized);
    else if (sig == SIGTSTP) g_pending.fetch_or(kSuspend);
    else if (sig == SIGCONT) g_pending.fetch_or(kResumed | kResized);
    wake();
}

void set_handler(int sig, void (*handler)(int), int flags) {
    const struct sigaction sa = signal_action(handler, flags);
    ::sigaction(sig, &sa, &g_previous[sig]);
}

// Only where the signal still has its default action: one that the parent
// ignored, or that a profiler or sanitizer handles, stays theirs.
void set_fatal_handler(int sig) {
    struct sigaction current;
    if (::sigaction(sig, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
        (current.sa_flags & SA_SIGINFO) != 0) {
        g_previous[sig] = current;
        return;
    }
    set_handler(sig, on_fatal, 0);
}

void set_crash_handler(int sig) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = on_crash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
    ::sigaction(sig, &sa, &g_previous[sig]);
}

}  // namespace

bool install(const std::string& restore, const termios& saved) {
    if (restore.size() > sizeof g_restore) return false;
    std::memcpy(g_restore, restore.data(), restore.size());
    g_restore_len = restore.size();
    g_saved = saved;
    g_pending = 0;
    g_endings = 0;
    if (!make_pipe(g_pipe_read, g_pipe_write, O_NONBLOCK | O_CLOEXEC)) return false;
    for (int sig : ending_signals()) set_handler(sig, on_ending, SA_RESTART);
    for (int sig : kCrashSignals) set_crash_handler(sig);
    for (int sig : kNoteSignals) set_handler(sig, on_note, SA_RESTART);
    for (int sig : kFatalSignals) set_fatal_handler(sig);
    for (int sig : kIgnoredSignals) set_handler(sig, SIG_IGN, 0);
    return true;
}

void uninstall() {
    for (int sig : ending_signals()) ::sigaction(sig, &g_previous[sig], nullptr);
    for (int sig : kCrashSignals) ::sigaction(sig, &g_previous[sig], nullptr);
    for (int sig : kNoteSignals) ::sigaction(sig, &g_previous[sig], nullptr);
    for (int sig : kFatalSignals) ::sigaction(sig, &g_previous[sig], nullptr);
    for (int sig : kIgnoredSignals) ::sigaction(sig, &g_previous[sig], nullptr);
    g_pipe_read.reset();
    g_pipe_write.reset();
    g_restore_len = 0;
}

int wake_fd() { return g_pipe_read.get(); }

unsigned take_pending() {
    // Called on every poll of the program: no system call unless a handler ran.
    if (g_pending.load(std::memory_order_relaxed) == 0) return 0;
    char buf[64];
    while (g_pipe_read.valid() && ::read(g_pipe_read.get(), buf, sizeof buf) > 0) {
    }
    return g_pending.exchange(0) & ~kEnding;
}

void restore_terminal() {
    const char* p = g_restore;
    size_t left = g_restore_len;
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved);
}

void stop_self() {
    const struct sigaction stop = signal_action(SIG_DFL);
    struct sigaction ours;
    ::sigaction(SIGTSTP, &stop, &ours);
    ::raise(SIGTSTP);  // stops here until continued
    ::sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace platform::terminal::signals
