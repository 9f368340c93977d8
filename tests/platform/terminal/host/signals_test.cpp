// The crash handler gives the terminal back and then hands the crash to the
// handler that was there before it, as a sanitizer's or a debugger's must see it.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime.h"
#include "platform/terminal/terminal_signals.h"

namespace signals = platform::terminal::signals;

namespace {

constexpr int kEarlierHandlerExit = 42;

// What the earlier handler does with the crash.
enum class Earlier { none, ends, returns };

// The earlier handler notes whether the kernel raised the signal for a fault (K)
// or a process sent it (U).
void earlier_ending(int, siginfo_t* info, void*) {
    const char mark[] = {'<', info->si_code > 0 ? 'K' : 'U', '>'};
    [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, mark, sizeof mark);
    _exit(kEarlierHandlerExit);
}

void earlier_returning(int) {
    [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, "<r>", 3);
}

void set_earlier(int sig, Earlier earlier) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    if (earlier == Earlier::ends) {
        sa.sa_sigaction = earlier_ending;
        sa.sa_flags = SA_SIGINFO;
    } else {
        sa.sa_handler = earlier == Earlier::returns ? earlier_returning : SIG_DFL;
    }
    ::sigaction(sig, &sa, nullptr);
}

struct Outcome {
    int status = 0;
    std::string output;  // what the child wrote to its standard output
};

// Runs `body` in a child whose standard output comes back, with the
// terminal's handlers installed after `before`; the child ends with 3 if
// `body` returns (a crash or an ending did not end it).
template <typename Before, typename Body>
Outcome run_child(Before before, Body body) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        // The saved settings go back to stdin: keep them away from a real terminal.
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        before();
        termios saved{};
        if (!signals::install("<restore>", saved)) _exit(2);
        body();
        _exit(3);
    }
    ::close(out[1]);
    Outcome outcome;
    char buf[256];
    ssize_t n = 0;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) outcome.output.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    ::waitpid(pid, &outcome.status, 0);
    return outcome;
}

// Runs a child that installs the earlier handler and then the terminal's
// handlers, and crashes: by a real fault when `fault`, else by raising `sig`.
Outcome crash_child(int sig, Earlier earlier, bool fault) {
    return run_child([&] { set_earlier(sig, earlier); },
                     [&] {
                         if (fault) {
                             void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                             *static_cast<volatile char*>(page) = 1;
                         } else {
                             ::raise(sig);
                         }
                     });
}

class CrashSignal : public ::testing::TestWithParam<int> {};

TEST_P(CrashSignal, ReachesTheEarlierHandlerAfterTheTerminalIsGivenBack) {
    const Outcome outcome = crash_child(GetParam(), Earlier::ends, false);
    ASSERT_TRUE(WIFEXITED(outcome.status)) << outcome.status;
    EXPECT_EQ(WEXITSTATUS(outcome.status), kEarlierHandlerExit);
    EXPECT_EQ(outcome.output, "<restore><U>");
}

TEST_P(CrashSignal, EndsByTheSignalWithoutAnEarlierHandler) {
    const Outcome outcome = crash_child(GetParam(), Earlier::none, false);
    ASSERT_TRUE(WIFSIGNALED(outcome.status)) << outcome.status;
    EXPECT_EQ(WTERMSIG(outcome.status), GetParam());
    EXPECT_EQ(outcome.output, "<restore>");
}

TEST_P(CrashSignal, EndsByTheSignalWhenTheEarlierHandlerReturns) {
    const Outcome outcome = crash_child(GetParam(), Earlier::returns, false);
    ASSERT_TRUE(WIFSIGNALED(outcome.status)) << outcome.status;
    EXPECT_EQ(WTERMSIG(outcome.status), GetParam());
    EXPECT_EQ(outcome.output, "<restore><r>");
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignal, ::testing::Values(SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

TEST(CrashFault, ReachesTheEarlierHandlerAsTheKernelRaisedIt) {
    const Outcome outcome = crash_child(SIGSEGV, Earlier::ends, true);
    ASSERT_TRUE(WIFEXITED(outcome.status)) << outcome.status;
    EXPECT_EQ(WEXITSTATUS(outcome.status), kEarlierHandlerExit);
    EXPECT_EQ(outcome.output, "<restore><K>");
}

TEST(CrashFault, EndsByTheSignalWithoutAnEarlierHandler) {
    const Outcome outcome = crash_child(SIGSEGV, Earlier::none, true);
    ASSERT_TRUE(WIFSIGNALED(outcome.status)) << outcome.status;
    EXPECT_EQ(WTERMSIG(outcome.status), SIGSEGV);
    EXPECT_EQ(outcome.output, "<restore>");
}

// A second request to end that comes while the endings are held (a save in
// hand) waits for the hold's end, and then ends the program at once.
TEST(EndingsHeld, ASecondRequestWaitsForTheWorkInHand) {
    const int pairs[][2] = {{SIGTERM, SIGTERM}, {SIGTERM, SIGHUP}, {SIGHUP, SIGINT}, {SIGINT, SIGQUIT}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(sigabbrev_np(pair[0])) + " then " + sigabbrev_np(pair[1]));
        const Outcome outcome = run_child([] {}, [&] {
            ::raise(pair[0]);  // the first: the program is asked to end
            if (!platform::termination_requested()) _exit(4);
            {
                const platform::EndingsHeld held;
                ::raise(pair[1]);
                [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, "<saved>", 7);
            }
            [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, "<after>", 7);
        });
        ASSERT_TRUE(WIFSIGNALED(outcome.status)) << outcome.status << " " << outcome.output;
        EXPECT_EQ(WTERMSIG(outcome.status), pair[1]);
        EXPECT_EQ(outcome.output, "<saved><restore>") << "the save was made whole, then the end came";
    }
}

}  // namespace
