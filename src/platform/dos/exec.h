// Program launch, private to the DOS layer, in three parts: finding the
// program (exec_find.cpp), starting it (exec.cpp) and the pseudo-terminal
// session it runs in (exec_session.cpp). Host programs that are no DOS
// program (the emulator) start the same two ways (host_exec.cpp).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/fd.h"

namespace platform::dos::detail {

// The loader's DOS error for a host error: a few its own way, the rest by the
// DOS layer's one table.
uint16_t launch_error(int host_errno);

// Finds the program in the current directory of the current drive, as DOS
// matches names; a name with a drive or a directory goes by the drive map.
// Returns 0 with the host path, else the DOS error.
uint16_t find_program(const char* program, std::string& path);

// What a launch needs before the fork, in the host's terms. The pointer
// arrays point into the strings, so a Launch is filled where it stays and
// point() is called once the strings are in place.
struct Launch {
    std::string path;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::vector<char*> argv;
    std::vector<char*> envp;
    std::string cwd;
    // A host program on the caller's streams: with own_group in a process
    // group of its own (the emulator), so that it and whatever it starts end
    // together; `input` and `output`, when not -1, in place of the caller's
    // standard input, and output and error; `errors`, when not -1, its
    // standard error apart from its output (a listing read back whole).
    bool own_group = false;
    int input = -1;
    int output = -1;
    int errors = -1;
    // Not 0: the program is killed when this process, its parent, is gone,
    // however it went (SIGKILL included): it has nothing to do without us.
    pid_t ends_with = 0;
    void point();
};

// The environment a program gets: ours, with `added` in place of the
// variables of those names, and TERM=dumb for one in our pseudo-terminal.
std::vector<std::string> environment_for_child(const Environment& added, bool dumb_terminal);
// The launch failed: the DOS error with the host error `err` in the user's words.
Outcome launch_failed(uint16_t dos_error, int err);
// Runs the program in a pseudo-terminal until it ends, its output on the
// active page, as exec does; how it ended goes to exit_status().
Outcome run_in_pty(Launch& launch);
// Starts the program on the caller's standard streams (or the launch's own
// input and output) and returns at once; `pid` is the running child, to be
// waited for by the caller.
Outcome start_attached(Launch& launch, pid_t& pid);
// Runs the program on the caller's standard streams until it ends, the
// keyboard's interrupt and quit its to answer (InterruptsIgnored), as
// exec_attached does; how it ended goes to exit_status().
Outcome run_attached(Launch& launch);

// Like system(3): while the program runs, the keyboard's interrupt and quit
// are its to answer, and Tolvane lives on to report how it ended. A command
// that catches them as stop requests keeps its handlers: the first only notes
// the stop, which comes once the program has ended.
class InterruptsIgnored {
public:
    InterruptsIgnored();
    ~InterruptsIgnored();
    InterruptsIgnored(const InterruptsIgnored&) = delete;
    InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

private:
    bool active_;
    struct sigaction saved_int_ {};
    struct sigaction saved_quit_ {};
};

// How a child ended, from the status waitpid gave.
ExitStatus exit_status_of(int wait_status);

// Runs a started program in its pseudo-terminal until it ends: its output
// onto the active page, the keyboard's keys to it and to it alone. Returns how it ended ({} when it was reaped elsewhere).
ExitStatus run_session(Fd master, Fd slave, pid_t pid);

}  // namespace platform::dos::detail
