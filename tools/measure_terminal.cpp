// Measures the terminal backend on the console demo in a pseudo-terminal:
// the bytes of the first full frame, the bytes one changed 6-cell field
// costs, and the processor time of the demo's idle loop (Get_Key,
// DOS_Get_Mouse, Wait_Retrace with nothing changing).
//
//   measure_terminal [idle seconds, default 10] [program, default console_demo beside it]
//
// Another program (build/tolvane, started in an empty directory) gets the
// first-frame and idle figures; it is ended with F10 or, failing that, killed.
// Prints the figures against their limits; exits 1 when one is missed.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "process_figures.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Child {
    pid_t pid = -1;
    int master = -1;
    size_t bytes = 0;  // read from the child since the last reset
};

// Reads for `duration` and returns the number of bytes the child wrote.
size_t drain(Child& c, milliseconds duration) {
    const auto end = Clock::now() + duration;
    size_t got = 0;
    char buf[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{c.master, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = ::read(c.master, buf, sizeof buf);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    c.bytes += got;
    return got;
}

// Reads until the child has been silent for `quiet`; returns the bytes.
size_t settle(Child& c, milliseconds quiet = milliseconds(300)) {
    size_t total = 0;
    for (;;) {
        const size_t got = drain(c, quiet);
        total += got;
        if (got == 0) return total;
    }
}

bool start(Child& c, const std::string& program, int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
    if (c.pid < 0) return false;
    if (c.pid == 0) {
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return true;
}

void stop(Child& c) {
    const char f10[] = "\x1b[21~";
    [[maybe_unused]] ssize_t n = ::write(c.master, f10, sizeof f10 - 1);
    settle(c, milliseconds(200));
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, nullptr, 0);
    ::close(c.master);
}

bool report(const char* what, double value, double limit, const char* unit) {
    const bool ok = value < limit;
    std::printf("%-46s %10.3f %-6s (limit < %g)  %s\n", what, value, unit, limit, ok ? "ok" : "MISSED");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int idle_seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    std::string program;
    if (argc > 2) {
        program = argv[2];
    } else {
        const std::string self = argv[0];
        const size_t slash = self.rfind('/');
        program = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/console_demo";
    }
    bool ok = true;

    Child c;
    if (!start(c, program, 80, 25)) {
        std::perror("forkpty");
        return 1;
    }
    const size_t first = settle(c);
    ok &= report("first full frame, 80 x 25", static_cast<double>(first), 20000, "bytes");

    // The space key flips the demo's 6-cell field between "......" and "######"
    // in other colours. The first press also changes the key field; the ones
    // after it do not. Another program gets the first frame and idle figures only.
    const bool demo = program.size() >= 12 && program.compare(program.size() - 12, 12, "console_demo") == 0;
    if (demo) {
        [[maybe_unused]] ssize_t n = ::write(c.master, " ", 1);
        settle(c);
        size_t worst = 0, sum = 0;
        const int flips = 6;
        for (int i = 0; i < flips; ++i) {
            n = ::write(c.master, " ", 1);
            const size_t b = settle(c);
            worst = std::max(worst, b);
            sum += b;
        }
        std::printf("%-46s %10.1f bytes\n", "one 6-cell field changed, average", static_cast<double>(sum) / flips);
        ok &= report("one 6-cell field changed, worst of 6", static_cast<double>(worst), 200, "bytes");
    }

    // Nothing changes: the loop should sleep between retraces and send nothing.
    const long long before = figures::cpu_ns(c.pid);
    const auto t0 = Clock::now();
    const size_t idle_bytes = drain(c, milliseconds(idle_seconds * 1000));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const long long used = figures::cpu_ns(c.pid) - before;
    const double percent = 100.0 * static_cast<double>(used) / (wall * 1e9);
    std::printf("%-46s %10zu bytes over %.1f s\n", "sent while idle", idle_bytes, wall);
    ok &= report("idle loop, share of one core", percent, 0.5, "%");
    stop(c);

    Child wide;
    if (start(wide, program, 100, 30)) {
        std::printf("%-46s %10zu bytes\n", "first full frame, 100 x 30 (centred)", settle(wide));
        stop(wide);
    }
    return ok ? 0 : 1;
}
