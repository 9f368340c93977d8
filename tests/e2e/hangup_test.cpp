// The user's terminal goes away while the transfer tool runs: Tolvane hangs
// the tool up, waits for it without spinning, and ends as a quit does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/spawned.h"

namespace {

using namespace std::chrono;

// The child's user and system time, in seconds, while it runs.
double Cpu_Seconds(pid_t pid) {
    const ProcStat stat = Proc_Stat(pid);
    if (stat.gone()) return -1;
    return static_cast<double>(stat.number(14) + stat.number(15)) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Reads what the program writes for a while, so that it never blocks on the terminal.
void Drain(int master, milliseconds how_long) {
    const auto end = steady_clock::now() + how_long;
    char buf[4096];
    while (steady_clock::now() < end) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0 && ::read(master, buf, sizeof buf) <= 0) return;
    }
}

TEST(Hangup, TheTerminalGoneDuringATransferEndsTheProgramWithoutSpinning) {
    char pattern[] = "/tmp/tolvane-hangup-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    {
        // A tool that ignores the hangup and would run on for a long time.
        std::ofstream(dir / "7800CTRL.EXE") << "#!/bin/sh\ntrap '' HUP\nsleep 30\n";
        std::ofstream(dir / "GAME.BIN") << "x";
    }
    ::chmod((dir / "7800CTRL.EXE").c_str(), 0755);

    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("TOLVANE_DRIVES", ("C=" + dir.string()).c_str(), 1);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::execl(TOLVANE_BINARY, TOLVANE_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Drain(master, milliseconds(800));
    // Send File, the list, its first entry, Enter: the tool starts.
    for (const char* keys : {"s", "\t", "\x1b[B", "\r"}) {
        ASSERT_EQ(::write(master, keys, std::strlen(keys)), static_cast<ssize_t>(std::strlen(keys)));
        Drain(master, milliseconds(300));
    }
    Drain(master, milliseconds(500));

    const double cpu_before = Cpu_Seconds(pid);
    ASSERT_GE(cpu_before, 0);
    double cpu_after = cpu_before;
    ::close(master);  // the terminal window is closed
    int status = 0;
    pid_t ended = 0;
    const auto start = steady_clock::now();
    while (steady_clock::now() - start < seconds(10)) {
        ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        const double now = Cpu_Seconds(pid);
        if (now >= 0) cpu_after = now;
        std::this_thread::sleep_for(milliseconds(50));
    }
    if (ended != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_EQ(ended, pid) << "the program is still running";
    EXPECT_LT(cpu_after - cpu_before, 0.5) << "seconds of processor time while the tool was hung up";
    EXPECT_TRUE(std::filesystem::exists(dir / "TOLVANE.CFG")) << "the settings are saved";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
